/*
 * Carries raw bytes over a terminal device through a non-blocking descriptor. A read blocks its
 * caller in poll() until enough bytes, a silence or a hang-up ends it, and runs no Qt event loop
 * meanwhile. The descriptor lasts from open() to close() or destruction.
 */
#include "HostLine.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

HostLine::~HostLine()
{
    close();
}

bool HostLine::open(const QString& name)
{
    m_fd = ::open(name.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios tio;
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    // Without raw mode the terminal driver could echo, translate or hold back bytes of a binary
    // telegram.
    cfmakeraw(&tio);
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

void HostLine::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool HostLine::write(const QByteArray& bytes)
{
    return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray HostLine::read(int expected, int idleMs, int firstMs)
{
    QByteArray got;
    m_pieces.clear();
    QElapsedTimer quiet;
    quiet.start();
    while (got.size() < expected) {
        const int limit = got.isEmpty() ? firstMs : idleMs;
        // The limit runs from the last piece, not from the call, so a steady stream is read on
        // until `expected` is reached.
        const int left = int(limit - quiet.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, int(n));
            m_pieces.append(QByteArray(buf, int(n)));
            quiet.restart();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            m_hungUp = true;
            break;
        }
    }
    return got;
}

QByteArray HostLine::exchange(const QByteArray& request, int expected, int idleMs)
{
    if (!write(request))
        return QByteArray();
    return read(expected, idleMs);
}

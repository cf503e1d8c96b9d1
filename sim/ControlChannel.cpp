#include "ControlChannel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

ControlChannel::ControlChannel(int fd, Handler handler, QObject* parent)
    : QObject(parent), m_fd(fd), m_handler(std::move(handler)),
      m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::slotReadable);
}

void ControlChannel::writeLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void ControlChannel::slotReadable()
{
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        m_notifier->setEnabled(false);
        emit signalQuit();
        return;
    }
    m_pending.append(buf, int(n));
    int eol;
    while ((eol = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(eol)).trimmed();
        m_pending.remove(0, eol + 1);
        if (line.isEmpty())
            continue;
        bool quit = false;
        writeLine(m_handler(line, &quit));
        if (quit) {
            m_notifier->setEnabled(false);
            emit signalQuit();
            return;
        }
    }
}

/*
 * Plays the far end of a serial line: a thread reads the master side of a pseudo-terminal, cuts
 * requests out of the bytes and writes back what the current reply function returns. The test
 * reaches that thread through the reply and the two logs, which m_lock guards, and through atomic
 * flags that run() looks at on its next pass. The descriptors have no lock, so once the thread
 * runs they are closed only after joining it, or by the thread itself.
 */
#include "ScriptedLine.h"

#include "LineLock.h"
#include "LineSpeed.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

ScriptedLine::ScriptedLine()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        return;
    }
    m_name = QString::fromLocal8Bit(ptsname(m_master));
    LineLock::waitUntilFree(m_name, 10000);
    // keep one slave descriptor so the master never sees a hang-up between opens
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    // Raw mode switches off echo, which would otherwise send each answer back to the master as if
    // it were a request.
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    // The thread starts last because run() uses both descriptors; after a failed open there is no
    // thread, hence the joinable() checks.
    m_thread = std::thread([this] { run(); });
}

ScriptedLine::~ScriptedLine()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void ScriptedLine::setReply(Reply reply)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_reply = std::move(reply);
}

void ScriptedLine::answerAlways(const QByteArray& answer)
{
    setReply([answer](const QByteArray&) { return QList<Piece>{{answer, 0}}; });
}

unsigned ScriptedLine::speed() const { return m_slave >= 0 ? lineSpeed(m_slave) : 0; }

void ScriptedLine::babble(bool on) { m_babble = on; }

QList<QByteArray> ScriptedLine::takeRequests()
{
    std::lock_guard<std::mutex> g(m_lock);
    QList<QByteArray> out;
    out.swap(m_requests);
    return out;
}

QList<qint64> ScriptedLine::takeQuietBeforeRequests()
{
    std::lock_guard<std::mutex> g(m_lock);
    QList<qint64> out;
    out.swap(m_quiet);
    return out;
}

// A reply runs on the line's own thread, where hangup() would try to join itself; the flag lets
// run() close the descriptors after the reply is written.
void ScriptedLine::hangupSoon() { m_hangupSoon = true; }

void ScriptedLine::hangup()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

QByteArray ScriptedLine::sd2(const QByteArray& payload)
{
    QByteArray t;
    // LE counts DA, SA and the payload, so a payload may have at most 253 bytes. D2 00 00 00 07
    // gives LE 7, the checksum 3E and 13 bytes in all.
    const char le = char(payload.size() + 2);
    t.append(char(0x68)).append(le).append(le).append(char(0x68)).append(char(1)).append(char(100));
    t.append(payload);
    unsigned sum = 0;
    for (int i = 4; i < t.size(); ++i)
        sum += quint8(t[i]);
    t.append(char(sum & 0xFF)).append(char(0x16));
    return t;
}

QByteArray ScriptedLine::fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

void ScriptedLine::run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastWrite{};
    bool wrote = false;
    QByteArray pending;
    while (!m_stop) {
        if (m_hangupSoon) {
            ::close(m_master);
            ::close(m_slave);
            m_master = m_slave = -1;
            return;
        }
        if (m_babble) {
            static const char noise[64] = {0x16, 0x01, 0x55, 0x16, 0x33, 0x16};
            if (::write(m_master, noise, sizeof noise) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lastWrite = Clock::now();
            wrote = true;
        }
        pollfd p{m_master, POLLIN, 0};
        // The 10 ms limit lets the loop notice its flags on a silent line; while babbling it must
        // not wait at all.
        if (::poll(&p, 1, m_babble ? 0 : 10) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, int(n));
        // Taken once per read, so requests that arrive together share one value, and a request in
        // pieces counts up to its last piece.
        const qint64 quietUs =
            wrote ? std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - lastWrite).count() : -1;
        // requests are SD2 telegrams: 68 LE LE 68 ... of LE + 6 bytes
        while (!pending.isEmpty()) {
            const int start = pending.indexOf(char(0x68));
            if (start < 0) {
                pending.clear();
                break;
            }
            pending.remove(0, start);
            // An incomplete request stays in pending until the next read adds to it; the size is
            // checked first because pending[1] may not be there yet.
            if (pending.size() < 2 || pending.size() < quint8(pending[1]) + 6)
                break;
            const QByteArray request = pending.left(quint8(pending[1]) + 6);
            pending.remove(0, request.size());
            Reply reply;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.append(request);
                m_quiet.append(quietUs);
                // The copy lets the reply run without the lock, so it may sleep or call setReply()
                // itself.
                reply = m_reply;
            }
            if (!reply)
                continue;
            for (const Piece& piece : reply(request)) {
                if (piece.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(piece.delayMs));
                if (!piece.bytes.isEmpty() && ::write(m_master, piece.bytes.constData(), size_t(piece.bytes.size())) < 0)
                    break;
                lastWrite = Clock::now();
                wrote = true;
            }
        }
    }
}

/*
 * Runs a pseudo-terminal whose slave side the host opens as its serial line. Bytes from the host
 * are passed on by signalReceived; pieces given to send wait in a queue that pump writes out with
 * their pauses and, if a rate applies, at line speed. Pump never blocks: it returns when it has to
 * wait, and the timer or the write notifier calls it again. A babble source fills the line
 * whenever the queue is empty.
 */
#include "PtyLine.h"

#include "LineLock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyLine::PtyLine(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PtyLine::pump);
}

PtyLine::~PtyLine()
{
    hangUp();
}

// Returns an empty string on success, else the reason. Descriptors opened before a failure stay in
// the members until hangUp closes them.
QString PtyLine::open()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return QStringLiteral("posix_openpt: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return QStringLiteral("grantpt/unlockpt: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    m_slaveName = QString::fromLocal8Bit(name);
    // Offered only once the host can open it (see LineLock); a holder that
    // never goes leaves the host's own "cannot open" to tell.
    LineLock::waitUntilFree(m_slaveName, 10000);
    // Keeping a slave descriptor here as well spares the master the EIO it would read whenever the
    // host closes its side.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return QStringLiteral("open %1: %2").arg(m_slaveName, QString::fromLocal8Bit(std::strerror(errno)));
    termios tio;
    if (tcgetattr(m_slave, &tio) == 0) {
        // Without raw mode the terminal would echo the module's own answers back to the master as
        // if the host had sent them, and would translate control characters.
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    // slotReadable reads until nothing is left and pump writes until the buffer is full; on a
    // blocking descriptor both would stall the event loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLine::slotReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A line with room in its buffer counts as writable all the time, so this notifier is enabled
    // only after a write met EAGAIN.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLine::slotWritable);
    return QString();
}

void PtyLine::hangUp()
{
    // The notifiers go before the descriptors they watch are closed. Null pointers and -1
    // afterwards make a second call harmless, such as the one from the destructor.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_timer->stop();
    m_babble = nullptr;
    m_queue.clear();
    m_current.clear();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

void PtyLine::setBabble(Babble source)
{
    m_babble = std::move(source);
    // Pump is started only when idle; with bytes pending or the timer running, it will be called
    // anyway.
    if (m_babble && m_current.isEmpty() && !m_timer->isActive())
        pump();
}

void PtyLine::slotReadable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            // Chunks follow the reads, not the telegrams: one telegram may arrive in several
            // signals, or several in one.
            emit signalReceived(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN, or EIO while no one holds the slave
    }
}

void PtyLine::send(const QList<FaultPlan::Piece>& pieces)
{
    if (m_master < 0)
        return;
    m_queue.append(pieces);
    if (m_current.isEmpty() && !m_timer->isActive())
        pump();
}

void PtyLine::scheduleWrite(int ms)
{
    m_timer->start(std::max(0, ms));
}

void PtyLine::slotWritable()
{
    m_writeNotifier->setEnabled(false);
    pump();
}

void PtyLine::pump()
{
    while (m_master >= 0) {
        if (m_current.isEmpty()) {
            // The source must return at least one byte, as an empty piece leads straight back
            // here.
            if (m_queue.isEmpty() && m_babble)
                m_queue.append(FaultPlan::Piece{0, m_babble()});
            if (m_queue.isEmpty())
                return;
            // The flag marks the pause of the first piece as served, so the call after the timeout
            // takes the piece instead of waiting again.
            if (!m_pauseDone && m_queue.first().pauseMs > 0) {
                m_pauseDone = true;
                scheduleWrite(m_queue.first().pauseMs);
                return;
            }
            m_pauseDone = false;
            m_current = m_queue.takeFirst().bytes;
            // The clock starts after the pause, so waiting earns no bytes.
            m_paceClock.start();
            m_pacedBytes = 0;
            continue;
        }
        qint64 allowed = m_current.size();
        // Babble needs a rate even when none is set, since its endless supply would otherwise keep
        // this loop busy until the buffer filled.
        const quint32 rate = m_lineRate > 0 ? m_lineRate : m_babble ? babbleRate : 0;
        if (rate > 0) {
            // Bytes the line could have carried since this piece began, 10 bits each.
            const qint64 due = m_paceClock.nsecsElapsed() * qint64(rate) / 10 / 1000000000 + 1;
            allowed = std::min<qint64>(allowed, due - m_pacedBytes);
            if (allowed <= 0) {
                scheduleWrite(1);
                return;
            }
        }
        const ssize_t n = ::write(m_master, m_current.constData(), size_t(allowed));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                m_writeNotifier->setEnabled(true);
                return;
            }
            m_current.clear();  // the line is gone; what was not written is lost, as on a wire
            continue;
        }
        // A write may take only part of the bytes; the rest stays in front for the next round.
        m_current.remove(0, int(n));
        m_pacedBytes += n;
    }
}

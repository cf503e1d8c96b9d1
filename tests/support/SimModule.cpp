/*
 * Runs the simulator as a child process and exchanges lines of text with it: a command goes to its
 * standard input and one reply line is read from its standard output. start() has to come first,
 * as it consumes the PORT line that command() would otherwise take for a reply. Failures are
 * reported as text starting with ERR, or as an empty value or list.
 */
#include "SimModule.h"

#include <QDeadlineTimer>

namespace {
constexpr int replyTimeoutMs = 10000;
}

SimModule::SimModule(QStringList extraArgs)
    : m_args(std::move(extraArgs))
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimModule::~SimModule()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SimModule::start(int timeoutMs)
{
    m_process.start(QStringLiteral(VRD5300SIM_PATH), m_args);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    const QString line = readLine(timeoutMs);
    if (!line.startsWith(QLatin1String("PORT ")))
        return false;
    // Skips the five characters of "PORT ", so "PORT /dev/pts/4" gives "/dev/pts/4".
    m_port = line.mid(5);
    return !m_port.isEmpty();
}

QString SimModule::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString();
        // The floor of 1 ms matters because a negative timeout would make waitForReadyRead() block
        // without limit.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString SimModule::command(const QString& line)
{
    if (m_process.state() != QProcess::Running)
        return QStringLiteral("ERR simulator not running");
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(replyTimeoutMs);
    const QString reply = readLine(replyTimeoutMs);
    if (!reply.isEmpty())
        return reply;
    return m_process.state() == QProcess::Running ? QStringLiteral("ERR no reply from simulator")
                                                  : QStringLiteral("ERR simulator ended");
}

QString SimModule::value(const QString& key)
{
    const QString reply = command(QStringLiteral("get ") + key);
    return reply.startsWith(QLatin1String("OK ")) ? reply.mid(3) : QString();
}

QStringList SimModule::takeRequests()
{
    const QString reply = command(QStringLiteral("requests"));
    if (!reply.startsWith(QLatin1String("OK")))
        return {};
    // The space left after OK yields an empty first part, which is skipped: "OK 5A01 5A02" gives
    // two entries and a bare "OK" gives none.
    return reply.mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString SimModule::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

#include "LineLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// Where the host's serial port layer may keep its locks: the first of these
// that exists and is writable there, so every one is looked at.
QStringList lockFolders()
{
    return {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"), QDir::tempPath()};
}

bool living(qint64 pid)
{
    // A process that has ended but is not yet reaped still counts: the
    // host's lock does not pass as stale before it is gone.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
}  // namespace

qint64 LineLock::holder(const QString& devicePath)
{
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    const QString lockName = QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& folder : lockFolders()) {
        QFile lock(folder + QLatin1Char('/') + lockName);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = lock.readLine(32).trimmed().toLongLong();
        if (pid != ::getpid() && living(pid))
            return pid;
    }
    return 0;
}

bool LineLock::waitUntilFree(const QString& devicePath, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (holder(devicePath) != 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

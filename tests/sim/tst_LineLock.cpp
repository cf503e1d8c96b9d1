// A new line's name may still carry the lock of a program that is ending:
// the line is offered once that program is gone, not before.
#include "LineLock.h"
#include "TempFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

class tst_LineLock : public QObject
{
    Q_OBJECT

    QTemporaryDir locks;
    std::optional<TempFolder> inLocks;
    int master = -1;
    QString line;

    void writeLock(qint64 pid)
    {
        QFile lock(locks.filePath(QStringLiteral("LCK..") + line.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'))));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(pid) + "\nsleep\nlocalhost\n");
    }

private slots:
    void init()
    {
        QVERIFY(locks.isValid());
        // The last place the host's serial port layer keeps its locks.
        inLocks.emplace(locks.path());
        master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        line = QString::fromLocal8Bit(ptsname(master));
    }
    void cleanup()
    {
        ::close(master);
        for (const QString& name : QDir(locks.path()).entryList(QDir::Files))
            QFile::remove(locks.filePath(name));
    }

    void freeLines()
    {
        QCOMPARE(LineLock::holder(line), 0);
        writeLock(::getpid());  // this program's own lock is no obstacle
        QCOMPARE(LineLock::holder(line), 0);
        // left behind by a program that has ended and been reaped
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted(10000));
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished(10000));
        writeLock(pid);
        QVERIFY(LineLock::waitUntilFree(line, 0));
    }

    void heldUntilItsHolderIsGone()
    {
        QProcess holder;
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted(10000));
        writeLock(holder.processId());
        QCOMPARE(LineLock::holder(line), holder.processId());
        QVERIFY(!LineLock::waitUntilFree(line, 50));
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(LineLock::waitUntilFree(line, 10000));
    }
};

QTEST_GUILESS_MAIN(tst_LineLock)
#include "tst_LineLock.moc"

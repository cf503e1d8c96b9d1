// A disk that is full for real: a file system of a few kilobytes (a tmpfs)
// that refuses what does not fit with "No space left on device" from the
// system itself, for a write of any size at any point of a file. It is
// mounted in a private mount namespace (inside a user namespace when not
// root), where this test program runs one of its own test functions again;
// inside, folder() names it.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmallDisk
{
public:
    // The folder of the small disk, in the run inside; empty elsewhere.
    static QString folder() { return qEnvironmentVariable("VISTREL_SMALL_DISK"); }

    struct Run {
        bool started = false;  // false: this machine permits no private mount
        int exitCode = -1;     // the inner run's failures, 0 when it passed, -1 when it crashed
        QString output;
    };

    // Runs `testFunction` (with ":" and its data tag, if any) of this
    // program again, on a small disk of `bytes`.
    static Run runInside(const QString& testFunction, qint64 bytes)
    {
        Run run;
        QTemporaryDir mountPoint;
        if (!mountPoint.isValid())
            return run;
        // Exit 77 before the program runs: no namespace, or no mount in it.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=\"$1\" vistrel-small-disk \"$2\" || exit 77; shift 2; exec \"$@\"");
        for (const char* flags : {"-m", "-rm"}) {
            QProcess inner;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VISTREL_SMALL_DISK"), mountPoint.path());
            inner.setProcessEnvironment(env);
            inner.setProcessChannelMode(QProcess::MergedChannels);
            inner.start(QStringLiteral("unshare"),
                        {QLatin1String(flags), QStringLiteral("sh"), QStringLiteral("-c"), script,
                         QStringLiteral("sh"), QString::number(bytes), mountPoint.path(),
                         QCoreApplication::applicationFilePath(), testFunction});
            if (!inner.waitForStarted(30000))
                return run;
            inner.waitForFinished(240000);
            run.output = QString::fromLocal8Bit(inner.readAll());
            // unshare itself says why it could not (and exits 1) before the
            // program ran; the program always starts with its banner.
            if (!run.output.contains(QLatin1String("Start testing of")))
                continue;
            run.started = true;
            run.exitCode = inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : -1;
            return run;
        }
        return run;
    }
};

// Starts one of the stand-ins of peers/rtsp on the tests' Python (it needs
// GObject introspection), waits for its "READY <port>" line within a bound
// and ends it with the test: closing its stdin stops it, a kill follows.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

class PeerProcess
{
public:
    // script: file name in peers/rtsp
    bool start(const QString& script, const QStringList& arguments = {}, int readyWithinMs = 20000)
    {
        process.setProgram(QStringLiteral(PEER_PYTHON));
        process.setArguments(QStringList {QStringLiteral(VISTREL_PEERS_DIR "/") + script} + arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(readyWithinMs);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("READY ")) {
                    port = line.mid(6).toInt();
                    return port > 0;
                }
            }
            if (process.state() != QProcess::Running)
                break;
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        qWarning() << script << "did not get ready:" << process.readAllStandardError();
        return false;
    }

    // A command line on its stdin; waits for its "OK <command>" answer.
    bool command(const QByteArray& line, int withinMs = 10000)
    {
        process.write(line + '\n');
        const QDeadlineTimer deadline(withinMs);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed().startsWith("OK"))
                    return true;
            }
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return false;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    ~PeerProcess() { stop(); }

    QString url(const QString& credentials = {}, const QString& path = QStringLiteral("/test")) const
    {
        return QStringLiteral("rtsp://") + (credentials.isEmpty() ? QString() : credentials + QLatin1Char('@'))
               + QStringLiteral("127.0.0.1:") + QString::number(port) + path;
    }

    int port = 0;
    QProcess process;
};

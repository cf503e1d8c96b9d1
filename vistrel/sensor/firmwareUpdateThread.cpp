#include "firmwareUpdateThread.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

// The loop wakes at least this often to look at both output channels, the
// silence clock and an interruption request.
constexpr int pollMs = 200;

void openLog(QFile& log)
{
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write("\n");
    log.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss:zzz")).toLatin1());
    log.write("\r\n");
    log.flush();
}

void appendLog(QFile& log, const QByteArray& bytes)
{
    if (!log.isOpen())
        return;
    log.write(bytes);
    log.write("\n");
    log.flush();
}

} // namespace

firmwareUpdateThread::firmwareUpdateThread(const QString& programPath, const QStringList& argumentList)
    : QThread(nullptr)
    , program(programPath)
    , arguments(argumentList)
{
}

firmwareUpdateThread::~firmwareUpdateThread()
{
    if (isRunning()) {
        // run() ends the flasher when it sees the request, so the wait
        // normally returns; forced termination stays the very last resort.
        requestInterruption();
        quit();
        if (!wait(1000 + pollMs * 5)) {
            terminate();
            wait(100);
        }
    }
    m_runEnded.load(std::memory_order_acquire);
}

QStringList firmwareUpdateThread::splitOutput(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    return QString::fromLatin1(text).split(QStringLiteral("\r\n"));
}

int firmwareUpdateThread::progressSteps(const QByteArray& bytes)
{
    int steps = 0;
    for (const QString& part : splitOutput(bytes)) {
        if (part.isEmpty() || part.startsWith(QLatin1String("Done")))
            continue;
        // "... block" lines and every other line each stand for one step.
        ++steps;
    }
    return steps;
}

void firmwareUpdateThread::run()
{
    // Declared first, so that it goes last, after every other local of the run.
    struct EndOfRun {
        std::atomic<bool>& ended;
        ~EndOfRun() { ended.store(true, std::memory_order_release); }
    } endOfRun {m_runEnded};

    QFile log(QStringLiteral("Firmwareupdate.log"));
    openLog(log);

    QProcess flasher;
    flasher.setProcessChannelMode(QProcess::SeparateChannels);
    // An argument list, never a shell: the port and the file name stay single words.
    flasher.start(program, arguments, QIODevice::ReadOnly);
    if (!flasher.waitForStarted(startTimeoutMs)) {
        flasher.close();
        emit signalFirmwareUpdateSuccess(false, QStringLiteral("program is not starting"));
        return;
    }

    // Error output marks the run as failed, but the flasher is left to finish:
    // ending it while it writes the module could leave the module unbootable.
    QByteArray errorOutput;
    bool silenceExceeded = false;
    bool interrupted = false;
    QElapsedTimer silence;
    silence.start();
    qint64 nextNotice = m_silenceNoticeMs;

    auto drain = [&]() {
        const QByteArray err = flasher.readAllStandardError();
        const QByteArray out = flasher.readAllStandardOutput();
        if (!err.isEmpty())
            errorOutput += err;
        if (!out.isEmpty()) {
            appendLog(log, out);
            const int steps = progressSteps(out);
            for (int i = 0; i < steps; ++i)
                emit signalSetProgessBar(1);
        }
        if (!err.isEmpty() || !out.isEmpty()) {
            silence.restart();
            nextNotice = m_silenceNoticeMs;
        }
    };

    for (;;) {
        // Returns early on standard output or on the end of the flasher;
        // standard error is collected into its buffer meanwhile.
        flasher.waitForReadyRead(pollMs);
        drain();
        if (flasher.state() == QProcess::NotRunning) {
            drain();
            break;
        }
        if (isInterruptionRequested()) {
            interrupted = true;
            break;
        }
        const qint64 silent = silence.elapsed();
        if (silent >= m_silenceLimitMs) {
            silenceExceeded = true;
            break;
        }
        if (silent >= nextNotice) {
            emit signalFlasherSilent(int(silent), m_silenceLimitMs);
            nextNotice += m_silenceNoticeMs;
        }
    }

    const bool ended = flasher.state() == QProcess::NotRunning;
    if (!ended)
        flasher.close(); // kills the flasher
    const bool exitOk = ended && flasher.exitStatus() == QProcess::NormalExit && flasher.exitCode() == 0;
    log.close();

    if (!errorOutput.isEmpty()) {
        emit signalFirmwareUpdateSuccess(false, splitOutput(errorOutput).constLast());
    } else if (silenceExceeded) {
        emit signalFirmwareUpdateSuccess(false,
            QStringLiteral("flashing firmware failed: no output from the flasher for %1 s, flasher ended")
                .arg(m_silenceLimitMs / 1000.0));
    } else if (interrupted) {
        emit signalFirmwareUpdateSuccess(false, QStringLiteral("flashing firmware failed: flasher ended"));
    } else if (!exitOk) {
        emit signalFirmwareUpdateSuccess(false, QStringLiteral("flashing firmware failed"));
    } else {
        emit signalFirmwareUpdateSuccess(true, QStringLiteral("firmware successfully flashed"));
    }
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QFile;

// Runs the external flasher for one flash run and follows its output.
// Progress and the result reach the window only through the two signals.
class firmwareUpdateThread : public QThread
{
    Q_OBJECT

public:
    // How long the flasher may stay silent before it is taken as hung and
    // ended. Writing a module's flash has long quiet phases, so this is
    // minutes rather than seconds.
    static constexpr int defaultSilenceLimitMs = 5 * 60 * 1000;
    static constexpr int startTimeoutMs = 2000;
    // After this much silence, and again after each further stretch of it,
    // the window is told that the flasher is quiet and how long it is waited for.
    static constexpr int defaultSilenceNoticeMs = 20000;

    firmwareUpdateThread(const QString& program, const QStringList& arguments);
    ~firmwareUpdateThread() override;

    // Set before start(); tests use a short limit.
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    int silenceLimitMs() const { return m_silenceLimitMs; }
    void setSilenceNoticeMs(int ms) { m_silenceNoticeMs = ms; }

    // Splits flasher output the way the flasher ends its lines: Latin-1 text
    // up to the first NUL byte, cut at every CR LF, empty parts kept.
    static QStringList splitOutput(const QByteArray& bytes);
    // Progress steps a piece of standard output stands for.
    static int progressSteps(const QByteArray& bytes);

signals:
    void signalSetProgessBar(quint32 percent);
    void signalFirmwareUpdateSuccess(bool success, QString message);
    // The flasher has written nothing for `silentMs`; it is ended after `limitMs`.
    void signalFlasherSilent(int silentMs, int limitMs);

protected:
    void run() override;

private:
    QString program;
    QStringList arguments;
    int m_silenceLimitMs = defaultSilenceLimitMs;
    int m_silenceNoticeMs = defaultSilenceNoticeMs;
    // Set as run()'s very last act and read by the destructor: it hands what
    // run() touched back to the thread that frees the object. wait() gives
    // the same guarantee, but through Qt's own futexes, which the thread
    // checker cannot see; this keeps the worker checkable without
    // suppressing it.
    std::atomic<bool> m_runEnded {false};
};

// SIGTERM, SIGINT and SIGHUP (log-out, shut-down, Ctrl+C, a closed terminal)
// end the viewer in order instead of at once. The handler does only what is
// safe in a signal handler, writing a byte to a socket pair; the GUI thread,
// woken by that, emits the signal and the program ends from there.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // One at a time: it takes the three signals for itself.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the signals their handlers from before back.
    ~TerminationSignals() override;

    bool isInstalled() const { return installed; }

signals:
    void signalTerminationRequested(int signalNumber);

private slots:
    void slotSignalArrived();

private:
    QSocketNotifier* notifier = nullptr;
    bool installed = false;
};

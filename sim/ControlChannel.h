#pragma once
// Reads control commands line by line from a file descriptor (stdin) and
// writes one reply line for each to stdout.
#include <QByteArray>
#include <QObject>
#include <functional>

class QSocketNotifier;

class ControlChannel : public QObject
{
    Q_OBJECT
public:
    // `handler` answers one line; it sets its bool to end the program.
    using Handler = std::function<QString(const QString&, bool*)>;

    ControlChannel(int fd, Handler handler, QObject* parent = nullptr);

    static void writeLine(const QString& line);

signals:
    void signalQuit();

private slots:
    void slotReadable();

private:
    int m_fd;
    Handler m_handler;
    QSocketNotifier* m_notifier;
    QByteArray m_pending;
};

#pragma once
// Test fixture: one simulated module (the vrd5300sim program) on its own
// pseudo-terminal, driven through its control channel.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimModule
{
public:
    explicit SimModule(QStringList extraArgs = {});
    ~SimModule();  // sends quit, waits, kills if needed

    SimModule(const SimModule&) = delete;
    SimModule& operator=(const SimModule&) = delete;

    bool start(int timeoutMs = 5000);  // starts the program and reads its PORT line
    QString portName() const { return m_port; }
    QString command(const QString& line);  // one line out, its reply line back (no newline)
    bool ok(const QString& line) { return command(line).startsWith(QLatin1String("OK")); }
    QString value(const QString& key);     // "get key" -> the value part
    QStringList takeRequests();            // "requests" -> list of hex telegrams
    static QString hex(const QByteArray& bytes);

private:
    QString readLine(int timeoutMs);

    QStringList m_args;
    QProcess m_process;
    QString m_port;
};

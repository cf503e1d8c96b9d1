#pragma once
// A pseudo-terminal whose far end answers each request with bytes the test
// chooses, so that the library can be fed exact (and broken) answers.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ScriptedLine
{
public:
    struct Piece {
        QByteArray bytes;
        int delayMs = 0;  // before this piece
    };
    using Reply = std::function<QList<Piece>(const QByteArray& request)>;

    ScriptedLine();
    ~ScriptedLine();
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString portName() const { return m_name; }
    void setReply(Reply reply);
    void answerAlways(const QByteArray& answer);  // the same bytes for every request
    void babble(bool on);                         // write garbage without pause
    QList<QByteArray> takeRequests();
    // for each request since the last call: microseconds from the line's
    // last write before it to its arrival (-1 when nothing was written yet)
    QList<qint64> takeQuietBeforeRequests();
    void hangup();                                // close the master: the line goes away
    void hangupSoon();                            // the same from inside a reply, once it is written
    unsigned speed() const;                       // bit/s the far end set the line to

    // complete SD2 telegram of a payload, DA 1 and SA 100 as the module answers
    static QByteArray sd2(const QByteArray& payload);
    static QByteArray fromHex(const char* hex);

private:
    void run();

    int m_master = -1;
    int m_slave = -1;
    QString m_name;
    std::mutex m_lock;
    Reply m_reply;
    QList<QByteArray> m_requests;
    QList<qint64> m_quiet;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_babble{false};
    std::atomic<bool> m_hangupSoon{false};
    std::thread m_thread;
};

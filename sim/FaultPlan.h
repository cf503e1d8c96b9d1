#pragma once
// How the next answers misbehave, on request of the test that drives the module.
#include <QByteArray>
#include <QList>
#include <QString>
#include <random>

class FaultPlan
{
public:
    enum class Kind { None, Silent, Delay, Refuse, Checksum, Noise, Stray, Chunks, Split, Truncate, Garbage };

    // One write to the line, after a pause of `pauseMs`.
    struct Piece {
        int pauseMs = 0;
        QByteArray bytes;
    };

    explicit FaultPlan(quint32 seed);

    // Parses the arguments of `fault ...` (without the word itself, and not
    // `hangup`, which is no answer fault). Returns an error text or "".
    QString configure(const QStringList& args);
    void clear() { m_kind = Kind::None; m_remaining = -1; }
    QString describe() const;

    // Turns one answer into what actually goes on the line. `refusal` is the
    // module's negative answer for this request.
    QList<Piece> apply(const QByteArray& answer, const QByteArray& refusal);

    // Endless junk for a babbling line: random bytes, about a third of them
    // start or end delimiters, so that candidates start and seem to end often.
    QByteArray babble(int n);

private:
    QByteArray randomBytes(int n, bool avoidDelimiters);

    Kind m_kind = Kind::None;
    int m_delayMs = 0;
    int m_splitAt = 0;
    int m_remaining = -1;  // -1: until cleared
    int m_strayIndex = 0;
    std::mt19937 m_random;
};

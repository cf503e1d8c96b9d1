#include "FaultPlan.h"

#include "KeyTable.h"
#include "Wire.h"

#include <QStringList>
#include <algorithm>

namespace {

struct KindName {
    FaultPlan::Kind kind;
    const char* name;
};

const KindName kindNames[] = {
    {FaultPlan::Kind::Silent, "silent"},     {FaultPlan::Kind::Delay, "delay"},
    {FaultPlan::Kind::Refuse, "refuse"},     {FaultPlan::Kind::Checksum, "checksum"},
    {FaultPlan::Kind::Noise, "noise"},       {FaultPlan::Kind::Stray, "stray"},
    {FaultPlan::Kind::Chunks, "chunks"},     {FaultPlan::Kind::Split, "split"},
    {FaultPlan::Kind::Truncate, "truncate"},
    {FaultPlan::Kind::Garbage, "garbage"},
};

constexpr int splitPauseMs = 20;

}  // namespace

FaultPlan::FaultPlan(quint32 seed)
    : m_random(seed ^ 0x5EEDu)
{
}

QString FaultPlan::configure(const QStringList& args)
{
    if (args.isEmpty())
        return QStringLiteral("missing fault kind");
    Kind kind = Kind::None;
    for (const KindName& k : kindNames)
        if (args[0] == QLatin1String(k.name))
            kind = k.kind;
    if (kind == Kind::None)
        return QStringLiteral("unknown fault kind %1").arg(args[0]);
    int next = 1;
    qint64 delay = 0, splitAt = 0;
    if (kind == Kind::Delay) {
        if (args.size() < 2 || !KeyTable::parseInt(args[1], 0, 600000, &delay))
            return QStringLiteral("fault delay needs milliseconds 0..600000");
        next = 2;
    }
    if (kind == Kind::Split) {
        if (args.size() < 2 || !KeyTable::parseInt(args[1], 1, 65535, &splitAt))
            return QStringLiteral("fault split needs a byte count 1..65535");
        next = 2;
    }
    qint64 count = -1;
    if (args.size() > next + 1)
        return QStringLiteral("too many arguments");
    if (args.size() == next + 1 && !KeyTable::parseInt(args[next], 1, 1000000000, &count))
        return QStringLiteral("count must be a positive integer");
    m_kind = kind;
    m_delayMs = int(delay);
    m_splitAt = int(splitAt);
    m_remaining = int(count);
    return QString();
}

QString FaultPlan::describe() const
{
    for (const KindName& k : kindNames)
        if (k.kind == m_kind) {
            QString s = QLatin1String(k.name);
            if (m_kind == Kind::Delay)
                s += QLatin1Char(' ') + QString::number(m_delayMs);
            if (m_kind == Kind::Split)
                s += QLatin1Char(' ') + QString::number(m_splitAt);
            if (m_remaining >= 0)
                s += QLatin1Char(' ') + QString::number(m_remaining);
            return s;
        }
    return QStringLiteral("none");
}

QByteArray FaultPlan::randomBytes(int n, bool avoidDelimiters)
{
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    while (out.size() < n) {
        const quint8 b = quint8(byte(m_random));
        if (avoidDelimiters && (b == Wire::SD1 || b == Wire::SD2 || b == Wire::SD3 || b == Wire::ED))
            continue;
        out.append(char(b));
    }
    return out;
}

QByteArray FaultPlan::babble(int n)
{
    static const quint8 delimiters[] = {Wire::SD1, Wire::SD2, Wire::SD3, Wire::ED, Wire::ED};
    std::uniform_int_distribution<int> pick(0, 14);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    out.reserve(n);
    while (out.size() < n) {
        const int p = pick(m_random);
        out.append(char(p < 5 ? delimiters[p] : quint8(byte(m_random))));
    }
    return out;
}

QList<FaultPlan::Piece> FaultPlan::apply(const QByteArray& answer, const QByteArray& refusal)
{
    const Kind kind = m_kind;
    if (kind != Kind::None && m_remaining > 0 && --m_remaining == 0)
        clear();

    QByteArray bytes = answer;
    switch (kind) {
    case Kind::None:
        return {Piece{0, bytes}};
    case Kind::Silent:
        return {};
    case Kind::Delay:
        return {Piece{m_delayMs, bytes}};
    case Kind::Refuse:
        return {Piece{0, refusal}};
    case Kind::Checksum:
        if (bytes.size() < 2)
            return {Piece{0, bytes}};
        bytes[Wire::checksumPos(bytes)] = char(quint8(bytes[Wire::checksumPos(bytes)]) ^ 0x5A);
        return {Piece{0, bytes}};
    case Kind::Noise: {
        std::uniform_int_distribution<int> len(2, 6);
        return {Piece{0, randomBytes(len(m_random), true) + bytes}};
    }
    case Kind::Stray: {
        // A lone start delimiter that cannot complete, right before the answer.
        static const quint8 starts[] = {Wire::SD1, Wire::SD3, Wire::SD2};
        const quint8 s = starts[m_strayIndex++ % 3];
        return {Piece{0, QByteArray(1, char(s)) + bytes}};
    }
    case Kind::Chunks: {
        QList<Piece> pieces;
        const int most = std::max(4, int(bytes.size()) / 24);
        std::uniform_int_distribution<int> len(1, most);
        for (int pos = 0; pos < bytes.size();) {
            const int n = std::min(len(m_random), int(bytes.size()) - pos);
            pieces.append(Piece{pos == 0 ? 0 : 2, bytes.mid(pos, n)});
            pos += n;
        }
        return pieces;
    }
    case Kind::Split:
        // Two pieces, the second after a pause well inside any answer time-out.
        if (m_splitAt >= bytes.size())
            return {Piece{0, bytes}};
        return {Piece{0, bytes.left(m_splitAt)}, Piece{splitPauseMs, bytes.mid(m_splitAt)}};
    case Kind::Truncate:
        return {Piece{0, bytes.left(std::max(1, int(bytes.size()) / 2))}};
    case Kind::Garbage:
        return {Piece{0, randomBytes(int(bytes.size()), false)}};
    }
    return {};
}

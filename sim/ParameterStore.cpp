/*
 * Holds each parameter as a 32-bit pattern in two arrays, working and flash, with typeOf deciding
 * how a pattern is read, printed and parsed. Requests go through write, where a replacement set by
 * setAlter wins over the value sent. The named keys edit either array directly and so pass by the
 * replacements.
 */
#include "ParameterStore.h"

#include "KeyTable.h"
#include "Wire.h"

ParameterStore::ParameterStore()
    : m_runtime(defaults()), m_flash(defaults())
{
}

ParameterStore::Type ParameterStore::typeOf(quint32 id)
{
    return (id <= 6 || id == 19) ? Type::UI16 : Type::F32;
}

std::array<quint32, ParameterStore::count> ParameterStore::defaults()
{
    // Both tables are indexed by id, and typeOf picks which one counts; the zeros in the other are
    // placeholders. Id 0 becomes 2048, while id 8 becomes 0x41400000, the bit pattern of 12.0f.
    const float f[count] = {0, 0, 0, 0, 0, 0, 0,
                            0.0f,   // range offset
                            12.0f,  // detection threshold alpha
                            10.0f, 40.0f,  // linear threshold min / max
                            0.5f, 0.5f,    // filtering noise speed / range
                            1.0f, 0.0f, 1.0f, 0.0f,  // IQ corrections E/P for Fa, Fb
                            12.0f,  // detection threshold min
                            50.0f,  // max range
                            0};
    const quint16 u[count] = {2048, 5, 3, 10, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<quint32, count> d{};
    for (int id = 0; id < count; ++id)
        d[id] = typeOf(id) == Type::UI16 ? u[id] : Wire::floatBits(f[id]);
    return d;
}

// The id must be below count, which known() tells; it indexes the array unchecked.
void ParameterStore::write(quint32 id, quint32 pattern)
{
    if (typeOf(id) == Type::UI16)
        pattern &= 0xFFFF;
    // A replacement stays in force for every later write of the id until clearAlter. It needs no
    // masking here, as parse already did that.
    m_runtime[id] = m_alter.value(id, pattern);
}

bool ParameterStore::parse(quint32 id, const QString& text, quint32* pattern) const
{
    if (typeOf(id) == Type::UI16) {
        qint64 v;
        // Signed and unsigned spellings of 16 bits are both accepted: -1 is stored as 0xFFFF and
        // reads back as 65535.
        if (!KeyTable::parseInt(text, -32768, 65535, &v))
            return false;
        *pattern = quint32(v) & 0xFFFF;
        return true;
    }
    float f;
    if (!KeyTable::parseFloat(text, &f))
        return false;
    *pattern = Wire::floatBits(f);
    return true;
}

QString ParameterStore::format(quint32 pattern, quint32 id) const
{
    return typeOf(id) == Type::UI16 ? QString::number(pattern & 0xFFFF)
                                    : KeyTable::formatFloat(Wire::bitsFloat(pattern));
}

bool ParameterStore::setAlter(quint32 id, const QString& value)
{
    quint32 p;
    // The id is checked first because typeOf gives a type for ids out of range as well. A refusal
    // keeps an earlier replacement.
    if (id >= count || !parse(id, value, &p))
        return false;
    m_alter.insert(id, p);
    return true;
}

void ParameterStore::registerKeys(KeyTable& keys)
{
    for (quint32 id = 0; id < count; ++id) {
        for (auto* copy : {&m_runtime, &m_flash}) {
            const QString key = (copy == &m_runtime ? QStringLiteral("param.") : QStringLiteral("flash.")) +
                                QString::number(id);
            // The lambdas keep this and a pointer to one of its arrays, so the store must neither
            // move nor go before the table.
            keys.add(key, [this, copy, id] { return format((*copy)[id], id); },
                     [this, copy, id](const QString& text) {
                         quint32 p;
                         if (!parse(id, text, &p))
                             return typeOf(id) == Type::UI16 ? QStringLiteral("expected an integer -32768..65535")
                                                             : QStringLiteral("expected a number");
                         (*copy)[id] = p;
                         return QString();
                     });
        }
    }
}

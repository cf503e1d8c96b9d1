/*
 * Maps key texts to pairs of functions, one printing a value and one parsing and storing it. The
 * typed add functions build such a pair around a pointer to the caller's variable, which therefore
 * has to outlive the table and stay at its address. Their setters store only after parseInt or
 * parseFloat has accepted the text, so a refused value leaves the old one in place.
 */
#include "KeyTable.h"

#include <cmath>

// Adding a key that already exists replaces both of its functions.
void KeyTable::add(const QString& key, Getter get, Setter set)
{
    m_fields.insert(key, Field{std::move(get), std::move(set)});
}

void KeyTable::addUInt(const QString& key, quint32* value, quint32 max)
{
    add(key, [value] { return QString::number(*value); },
        [value, max](const QString& text) {
            // A 64-bit intermediate spans the whole quint32 range, so 4294967296 fails the range
            // check instead of wrapping to 0.
            qint64 v;
            if (!parseInt(text, 0, max, &v))
                return QStringLiteral("expected an integer 0..%1").arg(max);
            *value = quint32(v);
            return QString();
        });
}

void KeyTable::addInt(const QString& key, qint32* value, qint32 min, qint32 max)
{
    add(key, [value] { return QString::number(*value); },
        [value, min, max](const QString& text) {
            qint64 v;
            if (!parseInt(text, min, max, &v))
                return QStringLiteral("expected an integer %1..%2").arg(min).arg(max);
            *value = qint32(v);
            return QString();
        });
}

void KeyTable::addFloat(const QString& key, float* value)
{
    add(key, [value] { return formatFloat(*value); },
        [value](const QString& text) {
            float v;
            if (!parseFloat(text, &v))
                return QStringLiteral("expected a number");
            *value = v;
            return QString();
        });
}

void KeyTable::addFlag(const QString& key, bool* value)
{
    add(key, [value] { return QString::number(*value ? 1 : 0); },
        [value](const QString& text) {
            qint64 v;
            if (!parseInt(text, 0, 1, &v))
                return QStringLiteral("expected 0 or 1");
            *value = v != 0;
            return QString();
        });
}

QString KeyTable::get(const QString& key, bool* ok) const
{
    const auto it = m_fields.constFind(key);
    *ok = it != m_fields.constEnd();
    return *ok ? it->get() : QString();
}

QString KeyTable::set(const QString& key, const QString& value)
{
    const auto it = m_fields.constFind(key);
    if (it == m_fields.constEnd())
        return QStringLiteral("unknown key %1").arg(key);
    return it->set(value);
}

// Both limits are inclusive, and *out stays untouched on failure. "0x1F" gives 31; empty text is
// refused because the conversion clears ok.
bool KeyTable::parseInt(const QString& text, qint64 min, qint64 max, qint64* out)
{
    bool ok = false;
    qint64 v;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

bool KeyTable::parseFloat(const QString& text, float* out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The bound lies just below the largest float, so the narrowing that follows cannot overflow
    // to infinity.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.4e38)
        return false;
    *out = float(v);
    return true;
}

QString KeyTable::formatFloat(float v)
{
    // Nine significant digits let a float survive printing and parsing unchanged.
    return QString::number(double(v), 'g', 9);
}

/*
 * Computes raw I/Q records from tone settings that the control keys change in m_current. A push
 * copies those settings to the back of a queue; nextRecord uses up the queue from the front and
 * falls back to m_current once it is empty. Samples are computed when a record is asked for, not
 * when its settings are pushed, so the noise depends on how much the shared generator has already
 * given out.
 */
#include "RawSignal.h"

#include "KeyTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

qint16 toSample(double v)
{
    // The clamp comes before the narrowing, so an overdriven tone saturates as a converter does:
    // 40000 becomes 32767, where the bare cast would wrap to -25536.
    return qint16(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

}  // namespace

RawSignal::RawSignal(quint32 seed)
    : m_random(seed)
{
}

RawRecord RawSignal::nextRecord()
{
    if (m_queue.isEmpty())
        return generate(m_current);
    return generate(m_queue.takeFirst());
}

RawRecord RawSignal::currentRecord()
{
    return generate(m_current);
}

RawRecord RawSignal::generate(const RawSettings& s)
{
    RawRecord r;
    r.samples = quint16(s.samples);
    r.header = quint16(s.header);
    // The counts must be set first, because held() reads r.samples. An announced 300 fills 256 I/Q
    // pairs; with fewer than 256 the rest of the block stays zero.
    fill(r.fa, s.fa, r.held());
    fill(r.fb, s.fb, r.held());
    return r;
}

void RawSignal::fill(std::array<qint16, 512>& block, const ToneSettings& t, int n)
{
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double error = t.phaseDeg * pi / 180.0;
    const double start = t.startDeg * pi / 180.0;
    // A ratio of 0 gives a flat quadrature part instead of a division by zero; amplitude 1000 with
    // ratio 2 gives 500.
    const double qAmplitude = t.ratio != 0.0f ? t.amplitude / t.ratio : 0.0;
    for (int i = 0; i < n; ++i) {
        // The bin counts turns per 256 samples whatever n is: bin 10 repeats every 25.6 samples.
        const double arg = 2.0 * pi * t.bin * i / 256.0 + start;
        double iv = t.offsetI + t.amplitude * std::cos(arg);
        double qv = t.offsetQ + qAmplitude * std::sin(arg + error);
        if (t.noise > 0.0f) {
            iv += t.noise * gauss(m_random);
            qv += t.noise * gauss(m_random);
        }
        block[2 * i] = toSample(iv);
        block[2 * i + 1] = toSample(qv);
    }
}

void RawSignal::registerKeys(KeyTable& keys)
{
    struct Member {
        const char* name;
        float ToneSettings::*field;
    };
    static const Member members[] = {
        {"amp", &ToneSettings::amplitude},   {"bin", &ToneSettings::bin},
        {"ratio", &ToneSettings::ratio},     {"phase", &ToneSettings::phaseDeg},
        {"start", &ToneSettings::startDeg},  {"noise", &ToneSettings::noise},
        {"offseti", &ToneSettings::offsetI}, {"offsetq", &ToneSettings::offsetQ},
    };
    for (const Member& m : members) {
        const QString name = QLatin1String(m.name);
        keys.addFloat(QStringLiteral("raw.fa.") + name, &(m_current.fa.*m.field));
        keys.addFloat(QStringLiteral("raw.fb.") + name, &(m_current.fb.*m.field));
        // Both blocks at once; reads give block Fa.
        keys.add(QStringLiteral("raw") + name,
                 [this, m] { return KeyTable::formatFloat(m_current.fa.*m.field); },
                 [this, m](const QString& text) {
                     float v;
                     if (!KeyTable::parseFloat(text, &v))
                         return QStringLiteral("expected a number");
                     m_current.fa.*m.field = v;
                     m_current.fb.*m.field = v;
                     return QString();
                 });
    }
    keys.addUInt(QStringLiteral("rawsamples"), &m_current.samples, 0xFFFF);
    keys.addUInt(QStringLiteral("rawheader"), &m_current.header, 0xFFFF);
    keys.add(QStringLiteral("rawqueue"), [this] { return QString::number(m_queue.size()); },
             [](const QString&) { return QStringLiteral("read-only; use raw push / raw clear"); });
}

#include "Firmware.h"

#include "ModuleState.h"
#include "RawSignal.h"
#include "TargetScene.h"
#include "Wire.h"

#include <cmath>
#include <complex>

namespace {

// Payload byte i, or 0 past its end.
quint8 at(const QByteArray& p, int i)
{
    return Wire::u8(p, i);
}

constexpr double pi = 3.14159265358979323846;

// Function code and both sub-codes as one number (D6 01 04 -> 0xD60104).
quint32 codeOf(const QByteArray& p)
{
    return quint32(at(p, 0)) << 16 | quint32(at(p, 1)) << 8 | at(p, 2);
}

// The keys of a parameter request (location, module, id from byte 3 on) and
// whether the module knows that parameter with the type the sub-code names.
bool parameterKey(const QByteArray& p, quint32* id)
{
    const quint8 location = at(p, 3);
    const quint32 module = Wire::u32(p, 4);
    *id = Wire::u32(p, 8);
    const auto type = at(p, 2) == 0xB0 ? ParameterStore::Type::UI16 : ParameterStore::Type::F32;
    return location <= 1 && ParameterStore::known(module, *id) && ParameterStore::typeOf(*id) == type;
}

}  // namespace

Firmware::Firmware(ModuleState& state, RawSignal& raw, TargetScene& scene)
    : m_state(state), m_raw(raw), m_scene(scene)
{
}

QByteArray Firmware::sd2(quint8 host, const QByteArray& payload) const
{
    return Wire::frameSd2(host, quint8(m_state.address), payload);
}

QByteArray Firmware::ack(quint8 host, const QByteArray& payload) const
{
    return sd2(host, payload.left(3));
}

QByteArray Firmware::refusal(quint8 host) const
{
    QByteArray p;
    Wire::putU8(p, Wire::NEGATIVE);
    return sd2(host, p);
}

std::optional<QByteArray> Firmware::answer(const QByteArray& request)
{
    if (request.size() < 9 || Wire::u8(request, 4) != m_state.address || m_state.bootMode)
        return std::nullopt;
    const quint8 host = Wire::u8(request, 5);
    const QByteArray payload = request.mid(6, request.size() - 8);
    QByteArray out;
    switch (at(payload, 0)) {
    case 0xBC:
        if (payload.size() != 3 || at(payload, 1) != 0x00 || at(payload, 2) != 0x01)
            break;
        out = ack(host, payload);
        m_state.reset();
        break;
    case 0xD1: out = acquisitionAndRf(payload, host); break;
    case 0xD2:
    case 0xD3: out = identity(payload, host); break;
    case 0xD4: out = readSetting(payload, host); break;
    case 0xD5: out = writeSetting(payload, host); break;
    case 0xD6:
    case 0xD7: out = versions(payload, host); break;
    case 0xDA:
        if (payload.size() == 1)
            out = targetList(host);
        break;
    case 0xDC:
    case 0xE0: out = rawData(payload, host); break;
    case 0xDE:
    case 0xDF: out = maintenance(payload, host); break;
    default: break;
    }
    if (out.isEmpty())
        out = refusal(host);
    return out;
}

QByteArray Firmware::acquisitionAndRf(const QByteArray& p, quint8 host)
{
    const quint16 sub = quint16(at(p, 1) << 8 | at(p, 2));
    const int args = p.size() - 3;
    QByteArray a;
    switch (sub) {
    case 0x0000:
    case 0x0001:
        if (args != 0)
            return {};
        m_state.acquisition = sub == 0x0000;
        return ack(host, p);
    case 0x0109:
    case 0xED90: {
        if (args != 0)
            return {};
        const bool dsp = sub == 0x0109;
        Wire::putU8(a, 0xD1);
        Wire::putU16(a, quint16(dsp ? m_state.dspTemperature : m_state.mmicTemperature));
        Wire::putU16(a, quint16(dsp ? m_state.dspTemperature2 : m_state.mmicTemperature2));
        return sd2(host, a);
    }
    case 0xED22:
        if (args != 0)
            return {};
        a = p.left(3);
        Wire::putU8(a, quint8(m_state.txAntenna));
        return sd2(host, a);
    case 0xED23:
        if (args != 1)
            return {};
        m_state.txAntenna = at(p, 3);
        return ack(host, p);
    case 0xED3B:
        if (args != 2)
            return {};
        return measurement(quint16(at(p, 3) << 8 | at(p, 4)), host);
    case 0xED8D:
        if (args != 0)
            return {};
        a = p.left(3);
        Wire::putU32(a, m_state.cwFrequencyKHz);
        Wire::putU16(a, quint16(m_state.frequencyWord1));
        Wire::putU16(a, quint16(m_state.frequencyWord2));
        Wire::putU16(a, quint16(m_state.frequencyUInt1));
        Wire::putU16(a, quint16(m_state.frequencyUInt2));
        Wire::putU8(a, m_state.frequencyRegulation ? 1 : 0);
        return sd2(host, a);
    case 0xED91:
        if (args != 1)
            return {};
        m_state.frequencyRegulation = at(p, 3) != 0;
        return ack(host, p);
    case 0xED92:
        if (args != 4)
            return {};
        m_state.cwFrequencyKHz = Wire::u32(p, 3);
        return ack(host, p);
    case 0xED93:
        if (args != 0)
            return {};
        Wire::putU8(a, 0xD1);
        Wire::putU32(a, quint32(m_state.blockageLevel));
        return sd2(host, a);
    default:
        return {};
    }
}

QByteArray Firmware::measurement(quint16 bin, quint8 host)
{
    // The module measures block Fa at the bin: mean removed, DFT scaled by 1/N,
    // the level in dB, the noise as the mean level of the bins away from it.
    const quint16 k = bin > 255 ? 255 : bin;
    const RawRecord r = m_raw.currentRecord();
    const int n = r.held();
    double level = -200.0, noiseLevel = -200.0, phase = 0.0;
    if (n > 0) {
        std::complex<double> mean;
        for (int i = 0; i < n; ++i)
            mean += std::complex<double>(r.fa[2 * i], r.fa[2 * i + 1]);
        mean /= double(n);
        double noisePower = 0.0;
        int noiseBins = 0;
        std::complex<double> atBin;
        for (int b = 0; b < 256; ++b) {
            std::complex<double> x;
            for (int i = 0; i < n; ++i)
                x += (std::complex<double>(r.fa[2 * i], r.fa[2 * i + 1]) - mean) *
                     std::polar(1.0, -2.0 * pi * b * i / 256.0);
            x /= 256.0;
            if (b == k)
                atBin = x;
            else if (std::abs(b - int(k)) > 2) {
                noisePower += std::norm(x);
                ++noiseBins;
            }
        }
        if (std::norm(atBin) > 0)
            level = 10.0 * std::log10(std::norm(atBin));
        if (noiseBins > 0 && noisePower > 0)
            noiseLevel = 10.0 * std::log10(noisePower / noiseBins);
        phase = std::arg(atBin);
    }
    QByteArray a;
    Wire::putU8(a, 0xD1);
    Wire::putU16(a, k);
    Wire::putF32(a, float(level));
    Wire::putF32(a, float(noiseLevel));
    Wire::putF32(a, float(phase));
    return sd2(host, a);
}

QByteArray Firmware::identity(const QByteArray& p, quint8 host)
{
    const int args = p.size() - 3;
    const quint32 code = codeOf(p);
    QByteArray a;
    switch (code) {
    case 0xD20000:
        if (args != 0)
            return {};
        Wire::putU8(a, 0xD2);
        Wire::putU32(a, m_state.settings.serial);
        return sd2(host, a);
    case 0xD30000:
        if (args != 4)
            return {};
        m_state.settings.serial = Wire::u32(p, 3);
        return ack(host, p);
    case 0xD30015:
        if (args != 4)
            return {};
        m_state.hardwareSerial = Wire::u32(p, 3);
        return ack(host, p);
    case 0xD30001:
        if (args != 2 || at(p, 3) != 0x00)
            return {};
        // The acknowledgement still comes from the old address.
        a = ack(host, p);
        m_state.address = at(p, 4);
        return a;
    default:
        return {};
    }
}

QByteArray Firmware::readSetting(const QByteArray& p, quint8 host)
{
    QByteArray a;
    Wire::putU8(a, 0xD4);
    const PersistentSettings& s = m_state.settings;
    if (at(p, 1) == 0x00 && p.size() == 3) {
        const quint8 sub = at(p, 2);
        if (sub <= 6)
            Wire::putF32(a, s.bounds[sub]);
        else if (sub == 7)
            Wire::putU16(a, quint16(s.falseAlarmSuppression));
        else if (sub == 8)
            Wire::putU16(a, quint16(s.frequencyChannel));
        else
            return {};
        return sd2(host, a);
    }
    if (at(p, 1) == 0x08 && (at(p, 2) == 0xB0 || at(p, 2) == 0xB1) && p.size() == 12) {
        quint32 id;
        if (!parameterKey(p, &id))
            return {};
        if (at(p, 2) == 0xB0)
            Wire::putU16(a, quint16(m_state.params.value(id)));
        else
            Wire::putU32(a, m_state.params.value(id));
        return sd2(host, a);
    }
    return {};
}

QByteArray Firmware::writeSetting(const QByteArray& p, quint8 host)
{
    PersistentSettings& s = m_state.settings;
    if (at(p, 1) == 0x00) {
        const quint8 sub = at(p, 2);
        if (sub <= 6 && p.size() == 7)
            s.bounds[sub] = Wire::f32(p, 3);
        else if (sub == 7 && p.size() == 5)
            s.falseAlarmSuppression = Wire::u16(p, 3);
        else if (sub == 8 && p.size() == 5)
            s.frequencyChannel = Wire::u16(p, 3);
        else
            return {};
        return ack(host, p);
    }
    if (at(p, 1) == 0x08 && (at(p, 2) == 0xB0 || at(p, 2) == 0xB1)) {
        const bool ui16 = at(p, 2) == 0xB0;
        if (p.size() != (ui16 ? 14 : 16))
            return {};
        quint32 id;
        if (!parameterKey(p, &id))
            return {};
        m_state.params.write(id, ui16 ? Wire::u16(p, 12) : Wire::u32(p, 12));
        return ack(host, p);
    }
    return {};
}

QByteArray Firmware::versions(const QByteArray& p, quint8 host)
{
    const quint32 code = codeOf(p);
    QByteArray a;
    Wire::putU8(a, 0xD6);
    auto putVersion = [&a](const Version& v) {
        Wire::putU16(a, v.first);
        Wire::putU16(a, v.second);
        Wire::putU16(a, v.third);
    };
    switch (code) {
    case 0xD60101:
        if (p.size() != 3)
            return {};
        putVersion(m_state.firmware);
        return sd2(host, a);
    case 0xD60103:
        if (p.size() != 3)
            return {};
        putVersion(m_state.hardware);
        return sd2(host, a);
    case 0xD60104:
        if (p.size() != 3)
            return {};
        Wire::putU16(a, quint16(m_state.productCode));
        return sd2(host, a);
    case 0xD70103:
        if (p.size() != 9)
            return {};
        m_state.hardware = Version{Wire::u16(p, 3), Wire::u16(p, 5), Wire::u16(p, 7)};
        return ack(host, p);
    default:
        return {};
    }
}

QByteArray Firmware::maintenance(const QByteArray& p, quint8 host)
{
    if (p.size() != 3)
        return {};
    const quint32 code = codeOf(p);
    QByteArray a;
    switch (code) {
    case 0xDEFFFF:
        a = ack(host, p);
        m_state.bootMode = true;  // the application stops answering until a reset
        return a;
    case 0xDF000B:
        m_state.storeToFlash();
        Wire::putU8(a, 0xDF);
        Wire::putU8(a, quint8(m_state.flashStatus));
        return sd2(host, a);
    case 0xDF0000:
    case 0xDF00E7:
        m_state.loadDefaultSettings();
        return ack(host, p);
    default:
        return {};
    }
}

QByteArray Firmware::targetList(quint8 host)
{
    QVector<TargetScene::Target> targets;
    if (m_state.acquisition)
        targets = m_scene.nextFrame();
    QByteArray a;
    Wire::putU8(a, 0xDA);
    Wire::putU16(a, quint16(targets.size()));
    Wire::putU16(a, quint16(m_state.statusWord1));
    Wire::putU16(a, m_state.blockage ? 1 : 0);
    Wire::putU16(a, quint16(m_state.statusWord3));
    for (int i = 0; i < TargetScene::maxTargets; ++i) {
        const TargetScene::Target t = i < targets.size() ? targets[i] : TargetScene::Target{0, 0, 0, 0};
        Wire::putF32(a, t.range);
        Wire::putF32(a, t.velocity);
        Wire::putF32(a, t.signal);
        Wire::putF32(a, t.timeOfArrival);
    }
    return Wire::frameSd3(host, quint8(m_state.address), a);
}

QByteArray Firmware::rawData(const QByteArray& p, quint8 host)
{
    const bool current = p.size() == 3 && at(p, 0) == 0xE0 && at(p, 1) == 0x00 && at(p, 2) == 0x02;
    const bool legacy = p.size() == 1 && at(p, 0) == 0xDC;
    if (!current && !legacy)
        return {};
    const RawRecord r = m_raw.nextRecord();
    QByteArray a;
    a.append(p.leftJustified(3, '\0', true));  // bytes 3..5 echo the request
    Wire::putU16(a, r.samples);
    Wire::putU16(a, r.header);
    Wire::putU32(a, 0);
    for (const auto* block : {&r.fa, &r.fb})
        for (int i = 0; i < 2 * r.held(); ++i)
            Wire::putU16(a, quint16((*block)[i]));
    a.append(QByteArray(2064 - 5 - a.size(), '\0'));
    return Wire::frameSd3(host, quint8(m_state.address), a);
}

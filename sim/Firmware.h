#pragma once
// The module's command interpreter: one request telegram in, its answer out.
#include <QByteArray>
#include <optional>

class ModuleState;
class RawSignal;
class TargetScene;

class Firmware
{
public:
    Firmware(ModuleState& state, RawSignal& raw, TargetScene& scene);

    // The answer to a checked request telegram; nothing when the module stays
    // quiet (another address on the bus, or in boot mode).
    std::optional<QByteArray> answer(const QByteArray& request);

    // The refusal the module sends to a request from host `host`.
    QByteArray refusal(quint8 host) const;

private:
    QByteArray acquisitionAndRf(const QByteArray& payload, quint8 host);
    QByteArray identity(const QByteArray& payload, quint8 host);
    QByteArray readSetting(const QByteArray& payload, quint8 host);
    QByteArray writeSetting(const QByteArray& payload, quint8 host);
    QByteArray versions(const QByteArray& payload, quint8 host);
    QByteArray maintenance(const QByteArray& payload, quint8 host);
    QByteArray targetList(quint8 host);
    QByteArray rawData(const QByteArray& payload, quint8 host);
    QByteArray measurement(quint16 bin, quint8 host);

    // SD2 answer from the module to `host`.
    QByteArray sd2(quint8 host, const QByteArray& payload) const;
    // Acknowledgement: the function code and sub-codes echoed.
    QByteArray ack(quint8 host, const QByteArray& payload) const;

    ModuleState& m_state;
    RawSignal& m_raw;
    TargetScene& m_scene;
};

#pragma once
// The module's raw I/Q samples: per block a test tone with adjustable
// amplitude, bin, I/Q imbalance, offset and noise floor.
#include <QList>
#include <QString>
#include <array>
#include <random>

class KeyTable;

struct ToneSettings {
    float amplitude = 1000.0f;  // of the in-phase part, in LSB
    float bin = 10.0f;
    float ratio = 1.0f;          // in-phase amplitude / quadrature amplitude
    float phaseDeg = 0.0f;       // quadrature phase error
    float startDeg = 0.0f;       // phase of the tone at sample 0
    float noise = 0.0f;          // standard deviation of added noise, LSB
    float offsetI = 0.0f;
    float offsetQ = 0.0f;
};

struct RawSettings {
    ToneSettings fa, fb;
    quint32 samples = 256;
    quint32 header = 0;
};

struct RawRecord {
    quint16 samples = 0;
    quint16 header = 0;
    std::array<qint16, 512> fa{};  // I, Q, I, Q ...
    std::array<qint16, 512> fb{};

    // The announced count may exceed what a block can hold.
    int held() const { return samples > 256 ? 256 : samples; }
};

class RawSignal
{
public:
    explicit RawSignal(quint32 seed);

    // The record of the next raw-data request: the front of the queue, or the current settings.
    RawRecord nextRecord();
    // A record from the current settings, leaving the queue alone.
    RawRecord currentRecord();

    void push() { m_queue.append(m_current); }
    void clearQueue() { m_queue.clear(); }
    int queued() const { return m_queue.size(); }

    void registerKeys(KeyTable& keys);

private:
    RawRecord generate(const RawSettings& s);
    void fill(std::array<qint16, 512>& block, const ToneSettings& t, int n);

    RawSettings m_current;
    QList<RawSettings> m_queue;
    std::mt19937 m_random;
};

// The four raw-data algorithms through their exported entry points, over the
// fake of the library's other functions. Expected values come from an exact DFT
// computed here or from the tone's construction.
#include "FakeRadarlink.h"
#include "IQImbalance.h"
#include "ToneRecord.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using tonerecord::ToneBlock;
using tonerecord::toneRecord;

namespace {

int g_handleStorage = 0;
// The tests need a handle that is not null and otherwise only pass it on, so the address of a
// plain int serves.
VRD5300Handle* const kHandle = reinterpret_cast<VRD5300Handle*>(&g_handleStorage);
constexpr double kPi = 3.14159265358979323846;

using Spectrum = std::vector<std::complex<double>>;

// Exact DFT of 256 values, divided by 256.
Spectrum dft(const std::vector<std::complex<double>>& x)
{
    Spectrum out(256);
    for (int k = 0; k < 256; ++k) {
        std::complex<double> sum = 0.0;
        // The product is reduced modulo 256 before it becomes an angle, which keeps the argument
        // within one turn and the reference accurate.
        for (int n = 0; n < 256; ++n)
            sum += x[n] * std::polar(1.0, -2.0 * kPi * ((k * n) % 256) / 256.0);
        // With the division by 256, a complex tone of amplitude A that sits on a bin shows the
        // value A there, so its level is 20 * log10(A).
        out[k] = sum / 256.0;
    }
    return out;
}

double levelDb(std::complex<double> c)
{
    // std::norm is the squared magnitude, hence the factor 10 and not 20. A value of zero gives
    // minus infinity, which the flat-block test expects as its noise level.
    return 10.0 * std::log10(std::norm(c));
}

// Runs over the full 256 samples of one channel; the flag picks Q (imag) instead of I (real). Used
// to take the constant offset out before a transform.
double mean(const VRD5300_RawSample_t* b, bool imag)
{
    double s = 0.0;
    for (int n = 0; n < 256; ++n)
        s += imag ? b[n].imag : b[n].real;
    return s / 256.0;
}

// The measurement as an independent reference: spectrum, noise rank and peak.
struct Reference {
    // Bin of the strongest level in the search window, or the fallback if no level there exceeds 0
    // dB.
    int peakBin;
    double amplitude;
    // Level at index 205 of the 256 sorted levels, so about 80 percent of the bins lie at or below
    // it. It is taken over the whole spectrum, not over the search window.
    double noise;
    double phase;
};

// first and last are inclusive. The fallback must be below 256, because the phase is read at that
// bin when nothing is found.
Reference referenceMeasurement(const Spectrum& s, int first, int last, int fallback)
{
    std::vector<double> level(256);
    for (int k = 0; k < 256; ++k)
        level[k] = levelDb(s[k]);
    std::vector<double> sorted = level;
    std::sort(sorted.begin(), sorted.end());
    // The amplitude starts at 0, so a bin counts only if it is above 0 dB; otherwise the fallback
    // bin and an amplitude of 0 remain.
    Reference r{fallback, 0.0, sorted[205], 0.0};
    // A window that begins past bin 255 runs zero times, which is how an empty window reaches the
    // fallback.
    for (int m = first; m <= last && m < 256; ++m) {
        if (level[m] > r.amplitude) {
            r.amplitude = level[m];
            r.peakBin = m;
        }
    }
    r.phase = std::arg(s[r.peakBin]);
    return r;
}

void compareRecord(const VRD5300_FskAmpNoisePhase& got, const Reference& want)
{
    QCOMPARE(int(got.peakBin), want.peakBin);
    QVERIFY2(std::abs(got.amplitude - want.amplitude) < 1e-3, qPrintable(QString::number(got.amplitude)));
    // Infinity minus infinity is NaN and would fail the tolerance check, so an infinite noise
    // level is compared directly.
    if (std::isinf(want.noise))
        QCOMPARE(got.noise, float(want.noise));
    else
        QVERIFY2(std::abs(got.noise - want.noise) < 1e-2, qPrintable(QString("%1 vs %2").arg(got.noise).arg(want.noise)));
    QVERIFY2(std::abs(got.phase - want.phase) < 1e-3, qPrintable(QString("%1 vs %2").arg(got.phase).arg(want.phase)));
}

// Marker content for results that must not be written. Bin 777 lies outside the spectrum, so no
// real measurement can produce it.
const VRD5300_FskAmpNoisePhase kUntouched{777, 1.0f, 2.0f, 3.0f};

bool untouched(const VRD5300_FskAmpNoisePhase& r)
{
    return r.peakBin == kUntouched.peakBin && r.amplitude == kUntouched.amplitude && r.noise == kUntouched.noise
        && r.phase == kUntouched.phase;
}

// The full command sequence of a successful calibration, nine entries: parameters 13 to 16
// written, the same four read back, then 19 set to 1. The order matters, as 19 marks the values as
// valid. The parameter commands use a timeout of 1000 whatever timeout the caller gave for the raw
// reads.
QStringList expectedCorrectionWrites(const float v[4], int address)
{
    QStringList calls;
    for (int i = 0; i < 4; ++i)
        calls << QString("setF32 %1 %2 %3 1000").arg(13 + i).arg(double(v[i]), 0, 'g', 9).arg(address);
    for (int i = 0; i < 4; ++i)
        calls << QString("getF32 %1 %2 1000").arg(13 + i).arg(address);
    calls << QString("setUI16 19 1 %1 1000").arg(address);
    return calls;
}

ToneBlock tone(double amplitude, double bin, double ratio = 1.0, double phaseError = 0.0, double floorAmplitude = 0.0)
{
    ToneBlock b;
    b.amplitude = amplitude;
    b.bin = bin;
    b.ratio = ratio;
    b.phaseError = phaseError;
    b.floorAmplitude = floorAmplitude;
    return b;
}

// The floor amplitude that puts a tone of amplitude a the given level above it.
double floorFor(double amplitude, double snrDb)
{
    // Amplitudes take 20 dB per decade: for 8000 and 27 dB the floor is 8000 / 22.39, about 357,
    // and for 29 dB about 284.
    return amplitude / std::pow(10.0, snrDb / 20.0);
}

} // namespace

// The exchanges the fake saw, in the form the assertions use: "raw <address>
// <timeout>", "setF32 <id> <value> <address> <timeout>", "getF32 <id>
// <address> <timeout>", "setUI16 ..." and "getUI16 ..."; a parameter
// command outside the flash-backed engineering keys says so at its end.
QStringList rawCalls()
{
    QStringList calls;
    for (const FakeRadarlink::Call& c : FakeRadarlink::instance().callLog()) {
        if (c.function == QLatin1String("getRawData"))
            calls << QString("raw %1 %2").arg(c.args.at(0).toInt()).arg(c.timeoutMs);
    }
    return calls;
}

QStringList parameterCalls()
{
    // Calls that are not in this table, the raw reads among them, are skipped, so the list holds
    // parameter traffic alone in the order it was made.
    static const QHash<QString, QString> names{{"setParameterF32", "setF32"}, {"getParameterF32", "getF32"},
                                               {"setParameterUI16", "setUI16"}, {"getParameterUI16", "getUI16"}};
    QStringList calls;
    for (const FakeRadarlink::Call& c : FakeRadarlink::instance().callLog()) {
        const auto name = names.constFind(c.function);
        if (name == names.constEnd())
            continue;
        // location, module, parameter, the value of a write, device address
        QString call = *name + QString(" %1").arg(c.args.at(2).toInt());
        // Writes carry one argument more than reads. The 16-bit values appear unsigned, so a
        // reference of -5 is listed as 65531.
        if (c.function.startsWith(QLatin1String("set")))
            call += c.function.endsWith(QLatin1String("F32")) ? QString(" %1").arg(c.args.at(3).toDouble(), 0, 'g', 9)
                                                             : QString(" %1").arg(uint(c.args.at(3).toDouble()));
        // The address is taken from the end of the arguments, which works for reads and writes
        // alike although their lengths differ.
        call += QString(" %1 %2").arg(c.args.last().toInt()).arg(c.timeoutMs);
        // The expected strings have no such ending, so a command to another location or module
        // makes the comparison fail with a readable text.
        if (c.args.at(0).toInt() != VRD5300_SAVE_LOCATION_EEPROM || c.args.at(1).toInt() != MODULE_ENGINEERING)
            call += QString(" at location %1 of module %2").arg(c.args.at(0).toInt()).arg(c.args.at(1).toInt());
        calls << call;
    }
    return calls;
}

QString key(int parameter)
{
    return FakeRadarlink::parameterKey(parameter);
}

class TestRawAlgorithms : public QObject {
    Q_OBJECT

    FakeRadarlink& fake = FakeRadarlink::instance();

    // The four results are the pair for Fa followed by the pair for Fb. In each pair the first is
    // cos(error) / ratio and the second -sin(error) / ratio, stored as parameters 13 to 16 in this
    // order.
    VRD5300_Result_t calibrate(uint16_t bin, float out[4], uint8_t address = 100)
    {
        return VRD5300_calibrateIQImbalance(kHandle, bin, &out[0], &out[1], &out[2], &out[3], address, 500);
    }

private slots:
    // Qt Test calls this before each test function and each data row. The fake is one shared
    // instance, so without the reset its call log, queued records and pending failures would leak
    // into the next row.
    void init() { fake.reset(); }

    // --- offline measurement ------------------------------------------------

    void measurementKnownTone()
    {
        // The combined signal shows the full 1000 in bin 10, which is 60 dB.
        fake.setRawDataQueue({toneRecord(tone(1000, 10))});
        VRD5300_FskAmpNoisePhase i = kUntouched, q = kUntouched, c = kUntouched;
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, &i, &q, &c, 100, 500), VRD5300_OK);
        QCOMPARE(int(c.peakBin), 10);
        QVERIFY(std::abs(c.amplitude - 60.0f) < 0.01f);
        QCOMPARE(int(i.peakBin), 10);
        QCOMPARE(int(q.peakBin), 10);
        // One channel alone is a real cosine, and its amplitude of 1000 splits into 500 at bin 10
        // and 500 at the mirrored bin 246. That is about 53.98 dB, 6 dB below the combined signal.
        // The window 9 to 11 keeps the mirrored peak out.
        const double sixDbLower = 20.0 * std::log10(500.0);
        QVERIFY(std::abs(i.amplitude - sixDbLower) < 0.01);
        QVERIFY(std::abs(q.amplitude - sixDbLower) < 0.01);
        QCOMPARE(rawCalls(), QStringList{"raw 100 500"});
        QVERIFY(parameterCalls().isEmpty());
    }

    void measurementMatchesExactDft_data()
    {
        QTest::addColumn<double>("toneBin");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("floorAmplitude");
        QTest::addColumn<int>("bin");
        QTest::newRow("bin 10, window 9-11") << 10.0 << 1000.0 << 5.0 << 10;
        QTest::newRow("automatic search") << 10.0 << 1000.0 << 30.0 << 0;
        // A tone at -20 appears in bin 236, so the automatic search has to cover the upper half as
        // well.
        QTest::newRow("negative frequency, automatic") << -20.0 << 1200.0 << 30.0 << 0;
        QTest::newRow("bin 1 searches 1 and 2") << 2.0 << 500.0 << 10.0 << 1;
        QTest::newRow("bin 255 searches 254 and 255") << 255.0 << 800.0 << 10.0 << 255;
        QTest::newRow("bin 256 searches 255") << 255.0 << 800.0 << 10.0 << 256;
        QTest::newRow("tone off the window") << 40.0 << 2000.0 << 10.0 << 100;
        QTest::newRow("between bins") << 60.4 << 3000.0 << 10.0 << 60;
        // Bin 300 would search 299 to 301, beyond the last bin, so nothing is found and the
        // fallback applies.
        QTest::newRow("empty window") << 30.0 << 3000.0 << 10.0 << 300;
    }
    void measurementMatchesExactDft()
    {
        QFETCH(double, toneBin);
        QFETCH(double, amplitude);
        QFETCH(double, floorAmplitude);
        QFETCH(int, bin);
        const VRD5300_RawData_t record = toneRecord(tone(amplitude, toneBin, 1.0, 0.0, floorAmplitude));
        fake.setRawDataQueue({record});
        VRD5300_FskAmpNoisePhase got[3] = {kUntouched, kUntouched, kUntouched};
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, uint16_t(bin), &got[0], &got[1], &got[2], 100, 500),
                 VRD5300_OK);

        // Each channel loses its own mean, as otherwise a constant offset would show up in bin 0
        // and could win the automatic search.
        const double mi = mean(record.fa, false), mq = mean(record.fa, true);
        std::vector<std::complex<double>> xi(256), xq(256), xc(256);
        for (int n = 0; n < 256; ++n) {
            xi[n] = record.fa[n].real - mi;
            xq[n] = record.fa[n].imag - mq;
            xc[n] = std::complex<double>(xi[n].real(), xq[n].real());
        }
        // Bin 0 means search everywhere. Bin 1 starts at itself, so that the window does not
        // include bin 0, and the upper end is cut at 255: bin 255 searches 254 and 255, bin 256
        // only 255.
        const int first = bin == 0 ? 0 : bin == 1 ? 1 : bin - 1;
        const int last = bin == 0 ? 255 : bin == 1 ? 2 : std::min(bin + 1, 255);
        // For bin 300 the window starts at 299, and the limit moves the reading to 255.
        const int fallback = std::min(first, 255);
        compareRecord(got[0], referenceMeasurement(dft(xi), first, last, fallback));
        compareRecord(got[1], referenceMeasurement(dft(xq), first, last, fallback));
        compareRecord(got[2], referenceMeasurement(dft(xc), first, last, fallback));
    }

    void measurementOfFlatBlock_data()
    {
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("peakBin");
        QTest::newRow("automatic") << 0 << 0;
        QTest::newRow("bin 10") << 10 << 9;
        QTest::newRow("bin 1") << 1 << 1;
        QTest::newRow("empty window") << 400 << 255;
        // The upper neighbour of 65535 does not fit in 16 bits; the expected bin 255 shows that it
        // must not wrap round to a window near 0.
        QTest::newRow("largest bin") << 65535 << 255;
    }
    void measurementOfFlatBlock()
    {
        // No level exceeds 0 dB: the result reads at the window's first bin,
        // kept inside the spectrum.
        QFETCH(int, bin);
        QFETCH(int, peakBin);
        // A tone of amplitude 0 leaves just the two offsets. Once the means are removed the block
        // is all zeros, so each level is minus infinity and none can exceed the 0 dB start value.
        ToneBlock flat = tone(0, 10);
        flat.offsetI = 123;
        flat.offsetQ = -45;
        fake.setRawDataQueue({toneRecord(flat)});
        VRD5300_FskAmpNoisePhase r[3] = {kUntouched, kUntouched, kUntouched};
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, uint16_t(bin), &r[0], &r[1], &r[2], 100, 500),
                 VRD5300_OK);
        for (const auto& x : r) {
            QCOMPARE(int(x.peakBin), peakBin);
            QCOMPARE(x.amplitude, 0.0f);
            QVERIFY(std::isinf(x.noise) && x.noise < 0);
            // The argument of a zero spectrum value is 0, so the phase has a defined result too.
            QCOMPARE(x.phase, 0.0f);
        }
    }

    void measurementRefusals()
    {
        VRD5300_FskAmpNoisePhase i = kUntouched, q = kUntouched, c = kUntouched;
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(nullptr, 10, &i, &q, &c, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, nullptr, &q, &c, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, &i, nullptr, &c, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, &i, &q, nullptr, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        // The arguments are checked before the radar is asked for data.
        QCOMPARE(fake.count("getRawData"), 0);

        // The second argument shortens the record to 100 samples; it is refused, since the
        // transform needs 256.
        fake.setRawDataQueue({toneRecord(tone(1000, 10), 100)});
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, &i, &q, &c, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);

        // A failed read is returned as it is, without a retry.
        fake.setRawDataQueue({toneRecord(tone(1000, 10))});
        // Just one failure is set up and a good record is waiting, so a retry would succeed. That
        // the error comes back proves there is none.
        fake.failNext("getRawData", VRD5300_ERR_NEGATIVE_ANSWER, 1);
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(kHandle, 10, &i, &q, &c, 100, 500), VRD5300_ERR_NEGATIVE_ANSWER);
        // One read for the short record and one for the failed one; the log has not been reset in
        // between.
        QCOMPARE(fake.count("getRawData"), 2);
        QVERIFY(untouched(i) && untouched(q) && untouched(c));
    }

    // --- IQ-imbalance calibration ---------------------------------------------

    void calibrationKnownImbalance_data()
    {
        QTest::addColumn<double>("ratioFa");
        QTest::addColumn<double>("errorFa");
        QTest::addColumn<double>("ratioFb");
        QTest::addColumn<double>("errorFb");
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("address");
        QTest::newRow("ideal") << 1.0 << 0.0 << 1.0 << 0.0 << 10 << 100;
        QTest::newRow("imbalanced, bin 10") << 1.2 << 0.1 << 0.9 << -0.15 << 10 << 100;
        QTest::newRow("imbalanced, automatic") << 0.8 << -0.2 << 1.1 << 0.05 << 0 << 100;
        QTest::newRow("other device address") << 1.05 << 0.12 << 0.95 << 0.02 << 10 << 7;
        // 19 degrees is close to the limit of 20 that calibrationPhaseLimits probes, with opposite
        // signs for the two blocks.
        QTest::newRow("19 degrees") << 1.0 << 19.0 * kPi / 180 << 1.0 << -19.0 * kPi / 180 << 10 << 100;
    }
    void calibrationKnownImbalance()
    {
        QFETCH(double, ratioFa);
        QFETCH(double, errorFa);
        QFETCH(double, ratioFb);
        QFETCH(double, errorFb);
        QFETCH(int, bin);
        QFETCH(int, address);
        // One queued record serves the ten reads of a calibration, so the averages equal the
        // values of a single round.
        fake.setRawDataQueue({toneRecord(tone(8000, 10, ratioFa, errorFa), tone(8000, 10, ratioFb, errorFb))});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(calibrate(uint16_t(bin), out, uint8_t(address)), VRD5300_OK);
        // For a ratio of 1.2 and an error of 0.1 rad this gives 0.995 / 1.2 = 0.8292 and -0.0998 /
        // 1.2 = -0.0832.
        const double expected[4] = {std::cos(errorFa) / ratioFa, -std::sin(errorFa) / ratioFa,
                                    std::cos(errorFb) / ratioFb, -std::sin(errorFb) / ratioFb};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(out[i] - expected[i]) < 1e-3, qPrintable(QString("%1: %2 vs %3").arg(i).arg(out[i]).arg(expected[i])));
        QCOMPARE(fake.count("getRawData"), 10);
        QCOMPARE(rawCalls().first(), QString("raw %1 500").arg(address));
        // The log is compared with the values returned to the caller, so what is stored in the
        // device and what is reported must agree to the last float digit.
        QCOMPARE(parameterCalls(), expectedCorrectionWrites(out, address));
        QCOMPARE(fake.value(key(PARAM_IQ_IMBALANCE_CALIBRATED)), 1.0);
    }

    void calibrationMirrorRule_data()
    {
        QTest::addColumn<double>("toneBin");
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("result");
        // A tone at -10 lies in bin 246. The automatic search has to end up there, while an
        // explicit bin is taken literally: 246 works and 10 is refused.
        QTest::newRow("negative tone, automatic: follows the mirror") << -10.0 << 0 << 0;
        QTest::newRow("negative tone, bin = k") << -10.0 << 10 << 36;
        QTest::newRow("negative tone, bin = 256 - k") << -10.0 << 246 << 0;
        QTest::newRow("positive tone, automatic") << 10.0 << 0 << 0;
        // Bin 200 lies in the upper half, with its mirror at 56.
        QTest::newRow("positive tone beyond the automatic half") << 200.0 << 0 << 0;
    }
    void calibrationMirrorRule()
    {
        QFETCH(double, toneBin);
        QFETCH(int, bin);
        QFETCH(int, result);
        fake.setRawDataQueue({toneRecord(tone(8000, toneBin, 1.1, 0.1))});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(calibrate(uint16_t(bin), out)), result);
        if (result == 0) {
            // The corrections are the same for tones on either side of zero: cos(0.1) / 1.1 =
            // 0.9046 and -sin(0.1) / 1.1 = -0.0908. The sign of the frequency must not leak into
            // the phase error.
            QVERIFY(std::abs(out[0] - std::cos(0.1) / 1.1) < 1e-3);
            QVERIFY(std::abs(out[1] + std::sin(0.1) / 1.1) < 1e-3);
        } else {
            QVERIFY(parameterCalls().isEmpty());
            // On refusal the outputs keep their markers and no parameter has been written.
            QCOMPARE(out[0], -9.0f);
        }
    }

    void calibrationSignalToNoise_data()
    {
        // Level of the tone above the noise in Fa I, Fa Q, Fb I, Fb Q.
        QTest::addColumn<double>("faI");
        QTest::addColumn<double>("faQ");
        QTest::addColumn<double>("fbI");
        QTest::addColumn<double>("fbQ");
        QTest::addColumn<int>("result");
        // The accepted minimum lies between 27 and 29 dB. The rows after the first two lower one
        // channel at a time, so leaving any of the four out of the check makes a row fail.
        QTest::newRow("all 29 dB") << 29.0 << 29.0 << 29.0 << 29.0 << 0;
        QTest::newRow("all 27 dB") << 27.0 << 27.0 << 27.0 << 27.0 << 36;
        QTest::newRow("Fa I at 27 dB") << 27.0 << 29.0 << 29.0 << 29.0 << 36;
        QTest::newRow("Fa Q at 27 dB") << 29.0 << 27.0 << 29.0 << 29.0 << 36;
        QTest::newRow("Fb I at 27 dB") << 35.0 << 35.0 << 27.0 << 29.0 << 36;
        QTest::newRow("Fb Q at 27 dB") << 35.0 << 35.0 << 29.0 << 27.0 << 36;
    }
    void calibrationSignalToNoise()
    {
        QFETCH(double, faI);
        QFETCH(double, faQ);
        QFETCH(double, fbI);
        QFETCH(double, fbQ);
        QFETCH(int, result);
        // Q has amplitude A, I has r A: the floor sets Q's level, the ratio I's.
        const double a = 8000;
        const ToneBlock fa = tone(a, 10, std::pow(10.0, (faI - faQ) / 20.0), 0.0, floorFor(a, faQ));
        const ToneBlock fb = tone(a, 10, std::pow(10.0, (fbI - fbQ) / 20.0), 0.0, floorFor(a, fbQ));
        fake.setRawDataQueue({toneRecord(fa, fb)});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(calibrate(10, out)), result);
        QCOMPARE(parameterCalls().isEmpty(), result != 0);
    }

    void calibrationPhaseLimits_data()
    {
        QTest::addColumn<double>("errorFa");
        QTest::addColumn<double>("errorFb");
        QTest::addColumn<int>("result");
        // The limit is 20 degrees on either side, and exceeding it in one block alone is enough
        // for a refusal.
        QTest::newRow("19.5 degrees") << 19.5 << 19.5 << 0;
        QTest::newRow("-19.5 degrees") << -19.5 << -19.5 << 0;
        QTest::newRow("Fa 20.5 degrees") << 20.5 << 0.0 << 36;
        QTest::newRow("Fb -20.5 degrees") << 0.0 << -20.5 << 36;
    }
    void calibrationPhaseLimits()
    {
        QFETCH(double, errorFa);
        QFETCH(double, errorFb);
        QFETCH(int, result);
        fake.setRawDataQueue({toneRecord(tone(8000, 10, 1.0, errorFa * kPi / 180), tone(8000, 10, 1.0, errorFb * kPi / 180))});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(calibrate(10, out)), result);
    }

    void calibrationMixedSigns()
    {
        // Fb carries its tone at the negative frequency: its phase difference
        // has the other sign.
        fake.setRawDataQueue({toneRecord(tone(8000, 10), tone(8000, -10))});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(calibrate(10, out), VRD5300_ERR_CALIBRATION_FAILED);
        QVERIFY(parameterCalls().isEmpty());
        // The signs are judged on the result of the rounds, so the refusal comes after the ten
        // reads, and still before the first write.
        QCOMPARE(fake.count("getRawData"), 10);
    }

    void correctionsFromMeanDifferences_data()
    {
        QTest::addColumn<double>("fa");
        QTest::addColumn<double>("fb");
        QTest::addColumn<int>("result");
        QTest::newRow("+1.2 and -1.2: mixed signs") << 1.2 << -1.2 << 36;
        QTest::newRow("-1.2 and +1.2: mixed signs") << -1.2 << 1.2 << 36;
        // The magnitude is used when both signs agree: 1.4 is 0.171 rad, or 9.8 degrees, away from
        // a right angle and passes.
        QTest::newRow("both -1.4: taken as +1.4") << -1.4 << -1.4 << 0;
        QTest::newRow("both 1.1: 0.47 rad off") << 1.1 << 1.1 << 36;
        QTest::newRow("zero") << 0.0 << 1.5 << 36;
        // 20 degrees is 0.34907 rad, so 0.349 lies just inside and 0.3492 just outside.
        QTest::newRow("just inside 20 degrees below") << kPi / 2 - 0.349 << kPi / 2 - 0.349 << 0;
        QTest::newRow("just outside 20 degrees below") << kPi / 2 - 0.3492 << kPi / 2 << 36;
        QTest::newRow("just inside 20 degrees above") << kPi / 2 + 0.349 << kPi / 2 + 0.349 << 0;
        QTest::newRow("just outside 20 degrees above") << kPi / 2 << kPi / 2 + 0.3492 << 36;
    }
    void correctionsFromMeanDifferences()
    {
        QFETCH(double, fa);
        QFETCH(double, fb);
        QFETCH(int, result);
        // Ten rounds scattered around the mean.
        std::vector<radarlink::IQRound> rounds(10);
        for (int i = 0; i < 10; ++i) {
            // Five rounds go up and five go down, so the scatter cancels in the mean. In the row
            // just inside the limit, single rounds lie 0.01 rad further out and thus past 20
            // degrees, which shows that the limit applies to the mean and not to each round.
            const double jitter = (i % 2 ? 0.01 : -0.01);
            rounds[i] = radarlink::IQRound{{1.25 + jitter, 0.8 - jitter}, {fa + jitter, fb - jitter}};
        }
        radarlink::IQCorrections c{{-9, -9}, {-9, -9}};
        QCOMPARE(int(radarlink::iqCorrectionsFromRounds(rounds, &c)), result);
        if (result == 0) {
            // The phase error is the distance of the mean difference from a right angle; it is
            // negative when the difference is larger than 90 degrees, and the second correction
            // then becomes positive.
            const double ea = kPi / 2 - std::abs(fa), eb = kPi / 2 - std::abs(fb);
            QVERIFY(std::abs(c.e[0] - std::cos(ea) / 1.25) < 1e-6);
            QVERIFY(std::abs(c.p[0] + std::sin(ea) / 1.25) < 1e-6);
            QVERIFY(std::abs(c.e[1] - std::cos(eb) / 0.8) < 1e-6);
            QVERIFY(std::abs(c.p[1] + std::sin(eb) / 0.8) < 1e-6);
        } else {
            QCOMPARE(c.e[0], -9.0f);
        }
    }

    void calibrationDifferentPeakBins()
    {
        fake.setRawDataQueue({toneRecord(tone(8000, 10), tone(8000, 11))});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(calibrate(10, out), VRD5300_ERR_CALIBRATION_FAILED);
        // Both tones are within the window 9 to 11, yet the peaks differ. This is noticed in the
        // first round and ends the calibration without further reads.
        QCOMPARE(fake.count("getRawData"), 1);
        QVERIFY(parameterCalls().isEmpty());
    }

    void calibrationReadBack_data()
    {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<float>("change");
        QTest::addColumn<int>("result");
        // The permitted deviation lies between 0.00005 and 0.001. Parameter 14 belongs to Fa and
        // 16 to Fb, so both pairs are covered.
        QTest::newRow("changed by 0.00005: accepted") << 14 << 0.00005f << 0;
        QTest::newRow("changed by 0.001") << 14 << 0.001f << 36;
        QTest::newRow("changed by -0.01") << 16 << -0.01f << 36;
    }
    void calibrationReadBack()
    {
        QFETCH(int, parameter);
        QFETCH(float, change);
        QFETCH(int, result);
        fake.setRawDataQueue({toneRecord(tone(8000, 10, 1.2, 0.1))});
        // The fake stores something other than what was written, so the write itself succeeds and
        // the difference shows only when the value is read back.
        fake.keepOnWrite(key(parameter), [change](double v) { return double(float(v) + change); });
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(calibrate(10, out)), result);
        // All four are written and read back in any case; 19 only after a good read-back.
        QCOMPARE(parameterCalls().size(), result == 0 ? 9 : 8);
        // Parameter 19 must stay unset after a bad read-back, as it would otherwise declare wrong
        // corrections to be calibrated.
        QCOMPARE(fake.hasValue(key(PARAM_IQ_IMBALANCE_CALIBRATED)), result == 0);
        if (result != 0)
            QCOMPARE(out[0], -9.0f);
    }

    void calibrationFailingParameterCommand_data()
    {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("calls");
        // Parameter 15 is the third write, and the sequence stops right there with no read-back.
        QTest::newRow("write of 15 refused") << 15 << 3;
        // Here four writes and four reads have succeeded before the ninth command fails. The
        // caller's outputs still stay as they were: they are filled in after the last command has
        // gone through.
        QTest::newRow("write of 19 refused") << 19 << 9;
    }
    void calibrationFailingParameterCommand()
    {
        QFETCH(int, parameter);
        QFETCH(int, calls);
        fake.setRawDataQueue({toneRecord(tone(8000, 10))});
        fake.refuseWrite(key(parameter), VRD5300_ERR_NEGATIVE_ANSWER);
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(calibrate(10, out), VRD5300_ERR_NEGATIVE_ANSWER);
        QCOMPARE(parameterCalls().size(), calls);
        QCOMPARE(out[0], -9.0f);
    }

    void rawReadRetries_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("reads");
        // The first attempt and up to 100 retries are allowed. After 100 failures the 101st read
        // delivers, and nine more rounds make 110 reads; with 101 failures the call gives up and
        // returns the read error.
        QTest::newRow("100 failures, then data") << 100 << 0 << 110;
        QTest::newRow("101 failures") << 101 << 27 << 101;
    }
    void rawReadRetries()
    {
        QFETCH(int, failing);
        QFETCH(int, result);
        QFETCH(int, reads);
        fake.setRawDataQueue({toneRecord(tone(8000, 10))});
        fake.failNext("getRawData", VRD5300_ERR_NO_VALID_ANSWER, failing);
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(calibrate(10, out)), result);
        QCOMPARE(fake.count("getRawData"), reads);
        QCOMPARE(parameterCalls().isEmpty(), result != 0);

        // Clears the call count and any failures left over, so the evaluation starts from the same
        // conditions as the calibration did.
        fake.reset();
        fake.setRawDataQueue({toneRecord(tone(8000, 10))});
        fake.failNext("getRawData", VRD5300_ERR_NO_VALID_ANSWER, failing);
        VRD5300_IQImbalanceEvaluation_t eval;
        QCOMPARE(int(VRD5300_evaluateIQImbalance(kHandle, 10, 1, 0, 1, 0, &eval, 100, 500)), result);
        // An evaluation needs one good record and not ten, so 100 failures and one success make
        // 101 reads, the same number as when it gives up.
        QCOMPARE(fake.count("getRawData"), std::min(reads, 101));
    }

    void shortRecordsAndNullPointers()
    {
        fake.setRawDataQueue({toneRecord(tone(8000, 10), 100)});
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(calibrate(10, out), VRD5300_ERR_CALIBRATION_FAILED);
        VRD5300_IQImbalanceEvaluation_t eval;
        // A recognisable byte pattern lets the comparison below detect a write to any field of the
        // structure.
        std::memset(&eval, 0x5a, sizeof eval);
        const VRD5300_IQImbalanceEvaluation_t before = eval;
        QCOMPARE(VRD5300_evaluateIQImbalance(kHandle, 10, 1, 0, 1, 0, &eval, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        QVERIFY(std::memcmp(&eval, &before, sizeof eval) == 0);
        // One read per call: a record that arrives but is too short is an immediate failure and
        // does not count as a read to be retried.
        QCOMPARE(fake.count("getRawData"), 2);
        QVERIFY(parameterCalls().isEmpty());
        QCOMPARE(out[0], -9.0f);

        fake.reset();
        QCOMPARE(VRD5300_calibrateIQImbalance(nullptr, 10, &out[0], &out[1], &out[2], &out[3], 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        // One pointer at a time is null, so each of the four needs its own check.
        for (int i = 0; i < 4; ++i) {
            float* p[4] = {&out[0], &out[1], &out[2], &out[3]};
            p[i] = nullptr;
            QCOMPARE(VRD5300_calibrateIQImbalance(kHandle, 10, p[0], p[1], p[2], p[3], 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        }
        QCOMPARE(VRD5300_evaluateIQImbalance(nullptr, 10, 1, 0, 1, 0, &eval, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_evaluateIQImbalance(kHandle, 10, 1, 0, 1, 0, nullptr, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(fake.count("getRawData"), 0);
    }

    // --- IQ-imbalance evaluation ----------------------------------------------

    void evaluationWithoutCorrectionChangesNothing()
    {
        // Corrections of 1 and 0 leave the samples as they are, so the corrected figures must
        // equal the uncorrected ones.
        fake.setRawDataQueue({toneRecord(tone(8000, 10, 1.2, 0.1, 40), tone(6000, 10, 0.9, -0.2, 20))});
        VRD5300_IQImbalanceEvaluation_t e;
        QCOMPARE(VRD5300_evaluateIQImbalance(kHandle, 0, 1, 0, 1, 0, &e, 100, 500), VRD5300_OK);
        QCOMPARE(e.peakBin, 10u);
        // Each array has four places: Fa uncorrected, Fa corrected, Fb uncorrected, Fb corrected.
        const float* groups[6] = {e.amplitudeRatio, e.phaseError, e.imageLevel, e.signalToNoise, e.peakLevel, e.noiseLevel};
        for (const float* g : groups) {
            QCOMPARE(g[1], g[0]);
            QCOMPARE(g[3], g[2]);
        }
        QVERIFY(std::abs(e.amplitudeRatio[0] - 1.2f) < 1e-3f);
        QVERIFY(std::abs(e.amplitudeRatio[2] - 0.9f) < 1e-3f);
        // The evaluation reports the phase error in degrees: 0.1 rad is 5.73 and -0.2 rad is
        // -11.46.
        QVERIFY(std::abs(e.phaseError[0] - float(0.1 * 180 / kPi)) < 0.05f);
        QVERIFY(std::abs(e.phaseError[2] - float(-0.2 * 180 / kPi)) < 0.05f);
    }

    void evaluationKnownAnswers()
    {
        const double r = 1.2, err = 0.1;
        const VRD5300_RawData_t record = toneRecord(tone(8000, 20, r, err, 40), tone(8000, 20));
        fake.setRawDataQueue({record});
        // The corrections a calibration would find for this imbalance, the same formulas as in
        // calibrationKnownImbalance.
        const float e1 = float(std::cos(err) / r), p1 = float(-std::sin(err) / r);
        VRD5300_IQImbalanceEvaluation_t e;
        QCOMPARE(VRD5300_evaluateIQImbalance(kHandle, 20, e1, p1, 1, 0, &e, 100, 500), VRD5300_OK);
        QCOMPARE(e.peakBin, 20u);

        // Uncorrected and corrected Fa against the windowed exact DFT.
        const double mi = mean(record.fa, false), mq = mean(record.fa, true);
        std::vector<std::complex<double>> w(256), v(256);
        for (int n = 0; n < 256; ++n) {
            // Mirrors the index for the second half of the window: sample 200 uses weight 55.
            const int k = n < 128 ? n : 255 - n;
            // The weight keeps its integer Q15 scale and is not divided by 32768, so the expected
            // levels contain that factor as well.
            const double win = std::min(32767L, std::lround((0.54 - 0.46 * std::cos(2 * kPi * k / 255.0)) * 32768.0));
            const double i = record.fa[n].real - mi, q = record.fa[n].imag - mq;
            w[n] = win * std::complex<double>(i, q);
            v[n] = win * std::complex<double>(e1 * i, p1 * i + q);
        }
        const Spectrum sw = dft(w), sv = dft(v);
        for (int c = 0; c < 2; ++c) {
            const Spectrum& s = c == 0 ? sw : sv;
            std::vector<double> power(256);
            for (int k = 0; k < 256; ++k)
                power[k] = std::norm(s[k]);
            std::vector<double> sorted = power;
            std::sort(sorted.begin(), sorted.end());
            const double peak = levelDb(s[20]), noise = 10 * std::log10(sorted[205]);
            QVERIFY2(std::abs(e.peakLevel[c] - peak) < 1e-3, qPrintable(QString::number(e.peakLevel[c] - peak)));
            QVERIFY(std::abs(e.noiseLevel[c] - noise) < 1e-2);
            QVERIFY(std::abs(e.signalToNoise[c] - (peak - noise)) < 1e-2);
            // The image of bin 20 is bin 256 - 20 = 236, and its level is given relative to the
            // peak, so it is negative for a weak image.
            QVERIFY(std::abs(e.imageLevel[c] - (levelDb(s[236]) - peak)) < 0.05);
        }
        QVERIFY(std::abs(e.amplitudeRatio[0] - r) < 1e-3);
        QVERIFY(std::abs(e.phaseError[0] - err * 180 / kPi) < 0.05);
        // After the correction the block must measure as ideal, with ratio 1 and no phase error.
        QVERIFY(std::abs(e.amplitudeRatio[1] - 1.0) < 1e-3);
        QVERIFY(std::abs(e.phaseError[1]) < 0.05);
        // The correction pulls the image down.
        QVERIFY(e.imageLevel[1] < e.imageLevel[0] - 20);
        QVERIFY(std::abs(e.amplitudeRatio[2] - 1.0) < 1e-3);
    }

    void evaluationWindows_data()
    {
        QTest::addColumn<double>("toneBin");
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("peakBin");
        // Bin 226 is 256 - 30: the automatic search covers the whole spectrum.
        QTest::newRow("automatic over all bins") << -30.0 << 0 << 0 << 226;
        QTest::newRow("bin 1") << 2.0 << 1 << 0 << 2;
        QTest::newRow("bin 255") << 255.0 << 255 << 0 << 255;
        // Differs from the offline measurement, which falls back to bin 255 for an empty window;
        // here the peak is reported at bin 0.
        QTest::newRow("empty window: bin 0, 0 dB") << 50.0 << 300 << 0 << 0;
    }
    void evaluationWindows()
    {
        QFETCH(double, toneBin);
        QFETCH(int, bin);
        QFETCH(int, result);
        QFETCH(int, peakBin);
        fake.setRawDataQueue({toneRecord(tone(5000, toneBin, 1.0, 0.0, 10))});
        VRD5300_IQImbalanceEvaluation_t e;
        QCOMPARE(int(VRD5300_evaluateIQImbalance(kHandle, uint16_t(bin), 1, 0, 1, 0, &e, 100, 500)), result);
        QCOMPARE(int(e.peakBin), peakBin);
        // Bin 256 still searches 255, so only larger values leave the window empty.
        if (bin > 256) {
            for (float level : e.peakLevel)
                QCOMPARE(level, 0.0f);
        }
    }

    void evaluationDifferentPeakBins()
    {
        fake.setRawDataQueue({toneRecord(tone(5000, 10), tone(5000, 11))});
        VRD5300_IQImbalanceEvaluation_t e;
        // Fa and Fb are evaluated at one common peak bin, so peaks at 10 and 11 are refused
        // although both lie in the window.
        QCOMPARE(VRD5300_evaluateIQImbalance(kHandle, 10, 1, 0, 1, 0, &e, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
    }

    // --- blockage references --------------------------------------------------

    void blockageReferences_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("faReal");
        QTest::addColumn<int>("fbReal");
        QTest::addColumn<int>("faImag");
        QTest::addColumn<int>("fbImag");
        QTest::addColumn<int>("refI");
        QTest::addColumn<int>("refQ");
        QTest::newRow("120 and 100") << 256 << QVector<int>{120} << 100 << 0 << 0 << 20 << 0;
        // Seven times 11 and three times 10 sum to 107, a mean of 10.7 that is cut to 10. The
        // negative row shows that the cut goes toward zero and not downward. Q is 3 - 8 = -5.
        QTest::newRow("mean 10.7: truncated") << 10 << QVector<int>{11, 11, 11, 11, 11, 11, 11, 10, 10, 10} << 0 << 3 << 8 << 10 << -5;
        QTest::newRow("mean -10.7: toward zero") << 10 << QVector<int>{-11, -11, -11, -11, -11, -11, -11, -10, -10, -10} << 0 << 0 << 0 << -10 << 0;
        QTest::newRow("one sample") << 1 << QVector<int>{-300} << 200 << 7 << -7 << -500 << 14;
        // The results sit exactly on the two ends of the signed 16-bit range and must still be
        // accepted.
        QTest::newRow("largest") << 256 << QVector<int>{32767} << 0 << -32768 << 0 << 32767 << -32768;
    }
    void blockageReferences()
    {
        QFETCH(int, count);
        QFETCH(QVector<int>, faReal);
        QFETCH(int, fbReal);
        QFETCH(int, faImag);
        QFETCH(int, fbImag);
        QFETCH(int, refI);
        QFETCH(int, refQ);
        VRD5300_RawData_t record;
        std::memset(&record, 0, sizeof record);
        record.nrOfSamples = uint16_t(count);
        for (int n = 0; n < 256; ++n) {
            // The pattern repeats over the block; in the rows with ten samples the count covers it
            // exactly once, so the mean is that of the listed values.
            record.fa[n] = VRD5300_RawSample_t{int16_t(faReal[n % faReal.size()]), int16_t(faImag)};
            record.fb[n] = VRD5300_RawSample_t{int16_t(fbReal), int16_t(fbImag)};
        }
        // Samples beyond the count do not take part.
        record.fa[count % 256] = count < 256 ? VRD5300_RawSample_t{9999, 9999} : record.fa[0];
        fake.setRawDataQueue({record});
        int16_t i = 1, q = 1;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 9, 500), VRD5300_OK);
        QCOMPARE(int(i), refI);
        QCOMPARE(int(q), refQ);
        // The signed references travel through the unsigned 16-bit command as their bit pattern,
        // -5 becoming 65531. Both are written before either is read back.
        QCOMPARE(parameterCalls(), (QStringList{QString("setUI16 4 %1 9 1000").arg(uint16_t(refI)),
                                                   QString("setUI16 5 %1 9 1000").arg(uint16_t(refQ)),
                                                   "getUI16 4 9 1000", "getUI16 5 9 1000"}));
        QCOMPARE(rawCalls(), QStringList{"raw 9 500"});
    }

    void blockageRefusals()
    {
        int16_t i = 1, q = 2;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(nullptr, &i, &q, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, nullptr, &q, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, nullptr, 100, 500), VRD5300_ERR_INVALID_ARGUMENT);
        QCOMPARE(fake.count("getRawData"), 0);

        // No samples.
        VRD5300_RawData_t record;
        // A count of zero has to be refused before the mean is formed, as there is nothing to
        // divide by.
        std::memset(&record, 0, sizeof record);
        fake.setRawDataQueue({record});
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);

        // A difference beyond the signed 16-bit range is refused, not wrapped.
        record.nrOfSamples = 256;
        // 32767 - (-32768) is 65535, far outside the range; kept in 16 bits it would turn into a
        // plausible -1.
        for (int n = 0; n < 256; ++n) {
            record.fa[n] = VRD5300_RawSample_t{32767, 0};
            record.fb[n] = VRD5300_RawSample_t{-32768, 0};
        }
        fake.setRawDataQueue({record});
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        // The Q difference is -32768 - 1 = -32769, one step below the lowest value.
        for (int n = 0; n < 256; ++n)
            record.fa[n] = VRD5300_RawSample_t{0, -32768}, record.fb[n] = VRD5300_RawSample_t{0, 1};
        fake.setRawDataQueue({record});
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        QVERIFY(parameterCalls().isEmpty());

        // A failed read is returned at once, without a retry.
        fake.failNext("getRawData", VRD5300_ERR_NO_VALID_ANSWER, 5);
        // The log still holds the earlier reads of this test, so the check counts from here. Five
        // failures are set up, and a single additional read shows that there was no retry.
        const int reads = fake.count("getRawData");
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_NO_VALID_ANSWER);
        QCOMPARE(fake.count("getRawData"), reads + 1);
        // Still the values from the start: none of the refused calls above has touched the
        // outputs.
        QCOMPARE(int(i), 1);
        QCOMPARE(int(q), 2);
    }

    void blockageReadBackAndWriteFailures()
    {
        VRD5300_RawData_t record;
        std::memset(&record, 0, sizeof record);
        record.nrOfSamples = 256;
        for (int n = 0; n < 256; ++n)
            record.fa[n] = VRD5300_RawSample_t{-5, 3};
        fake.setRawDataQueue({record});
        // The device keeps 4 where 3 was written, so the read-back of Q disagrees.
        fake.keepOnWrite(key(PARAM_BLOCKAGE_STATIC_REF_Q), [](double) { return 4.0; });
        int16_t i = 1, q = 2;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        QCOMPARE(int(i), 1);
        QCOMPARE(int(q), 2);
        // The reference for I, -5 stored as 0xFFFB, stays in the device although the call failed:
        // the first write is not undone.
        QCOMPARE(fake.value(key(PARAM_BLOCKAGE_STATIC_REF_I)), double(0xFFFBu));
        // Both writes and both reads take place before the call reports the difference.
        QCOMPARE(parameterCalls().size(), 4);

        fake.reset();
        fake.setRawDataQueue({record});
        fake.refuseWrite(key(PARAM_BLOCKAGE_STATIC_REF_Q), VRD5300_ERR_NO_VALID_ANSWER);
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(kHandle, &i, &q, 100, 500), VRD5300_ERR_NO_VALID_ANSWER);
        QCOMPARE(parameterCalls(), (QStringList{"setUI16 4 65531 100 1000", "setUI16 5 3 100 1000"}));
        QCOMPARE(fake.value(key(PARAM_BLOCKAGE_STATIC_REF_I)), double(0xFFFBu));
        QCOMPARE(int(i), 1);
    }
};

QTEST_APPLESS_MAIN(TestRawAlgorithms)
#include "tst_rawalgorithms.moc"

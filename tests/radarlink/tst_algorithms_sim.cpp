// The four raw-data algorithms through the shared library's exported
// functions, against the simulated module over a pseudo-terminal: known
// answers from the module's test tone, and every telegram on the wire.
#include "SimModule.h"
#include "VRD5300.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Most significant byte first, so 22 becomes 00 00 00 16. All multi-byte numbers in the expected
// telegrams use this order, whatever the byte order of the host.
QByteArray be32(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Sends the bit pattern of the float, not its numeric value: 1.0f becomes 3F 80 00 00. The copy
// through memcpy avoids the undefined behaviour of reading a float through an integer pointer.
QByteArray be32(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return be32(bits);
}

// A request telegram as the module expects it: 68 LE LE 68 DA SA payload FCS 16.
QString request(uint8_t address, const QByteArray& payload)
{
    QByteArray t;
    // Both length bytes count the payload plus the two address bytes, so a payload must stay at or
    // below 253 bytes to fit. The 3-byte raw request gives 05.
    t.append(char(0x68)).append(char(payload.size() + 2)).append(char(payload.size() + 2)).append(char(0x68));
    t.append(char(address)).append(char(1)).append(payload);
    uint8_t sum = 0;
    // Starts behind the four header bytes, so the sum covers both addresses and the payload,
    // modulo 256. The raw request to address 100 adds 64+01+E0+00+02 = 147 hex, which leaves 47.
    for (int i = 4; i < t.size(); ++i)
        sum = uint8_t(sum + uint8_t(t[i]));
    t.append(char(sum)).append(char(0x16));
    return SimModule::hex(t);
}

QByteArray parameterKey(char type, uint32_t id)
{
    // Starting with a QByteArray makes each + append a byte instead of adding chars as integers.
    // The cast on 22 is needed because a plain int would be ambiguous between the two be32
    // overloads. The result has 11 bytes.
    return QByteArray("\x08", 1) + char(type) + char(1) + be32(uint32_t(22)) + be32(id);
}

QString rawRequest(uint8_t a) { return request(a, QByteArray::fromHex("E00002")); }
// A D5 telegram carries the value behind the key, while a D4 telegram ends after the key. The
// float argument selects the be32 overload that sends the bit pattern.
QString setF32(uint8_t a, uint32_t id, float v) { return request(a, char(0xD5) + parameterKey(char(0xB1), id) + be32(v)); }
QString getF32(uint8_t a, uint32_t id) { return request(a, char(0xD4) + parameterKey(char(0xB1), id)); }
QString setUI16(uint8_t a, uint32_t id, uint16_t v)
{
    // The high byte goes first, so 0xFFFB is sent as FF FB.
    return request(a, char(0xD5) + parameterKey(char(0xB0), id) + char(v >> 8) + char(v & 0xFF));
}
QString getUI16(uint8_t a, uint32_t id) { return request(a, char(0xD4) + parameterKey(char(0xB0), id)); }

// One simulated module and the library's handle of its port.
class SimPort {
public:
    explicit SimPort(uint8_t address = 100)
        : sim({QStringLiteral("--address"), QString::number(address)}), address(address)
    {
    }
    // The handle is closed in the destructor body, before the member sim is destroyed, so the
    // library lets go of the port while the simulator object still exists. If open() failed early,
    // the handle is still null and nothing is closed.
    ~SimPort()
    {
        if (handle)
            VRD5300_exitComPort(handle);
    }
    bool open()
    {
        // The simulator has to run first, because its port name is what the library opens.
        if (!sim.start())
            return false;
        const QByteArray name = sim.portName().toUtf8();
        return VRD5300_initComPort(&handle, name.constData(), name.size(), VRD5300_BAUDRATE_115200) == VRD5300_OK;
    }
    bool set(const QString& key, const QString& value) { return sim.ok(QString("set %1 %2").arg(key, value)); }
    // Sets the four tone values of one block, for example "set raw.fa.amp 1000". The chain stops
    // at the first command that is not acknowledged and then returns false.
    bool setTone(const char* block, double amp, double bin, double ratio, double phaseDeg)
    {
        const QString b = QString("raw.%1.").arg(block);
        return set(b + "amp", QString::number(amp)) && set(b + "bin", QString::number(bin))
            && set(b + "ratio", QString::number(ratio)) && set(b + "phase", QString::number(phaseDeg));
    }

    SimModule sim;
    uint8_t address;
    VRD5300Handle* handle = nullptr;
};

} // namespace

// Each test body builds its own SimPort, so no module settings or recorded telegrams carry over. A
// failing check returns from the slot, and the SimPort destructor still closes the port.
class TestAlgorithmsOnSim : public QObject {
    Q_OBJECT
private slots:
    void measurementOfKnownTone()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 1000, 10, 1.0, 0.0));
        VRD5300_FskAmpNoisePhase i, q, c;
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(b.handle, 10, &i, &q, &c, 100, 500), VRD5300_OK);
        QCOMPARE(int(c.peakBin), 10);
        QVERIFY2(std::abs(c.amplitude - 60.0f) < 0.05f, qPrintable(QString::number(c.amplitude)));
        QCOMPARE(int(i.peakBin), 10);
        QCOMPARE(int(q.peakBin), 10);
        QVERIFY(std::abs(i.amplitude - 53.98f) < 0.05f);
        QVERIFY(std::abs(q.amplitude - 53.98f) < 0.05f);
        QCOMPARE(b.sim.takeRequests(), QStringList{rawRequest(100)});
    }

    // Qt Test pairs this table with the test of the same name without _data. The second address
    // shows that the telegrams follow the address argument and not the default of 100.
    void calibrationWritesAndReadsBackTheCorrections_data()
    {
        QTest::addColumn<int>("address");
        QTest::newRow("address 100") << 100;
        QTest::newRow("address 7") << 7;
    }
    void calibrationWritesAndReadsBackTheCorrections()
    {
        QFETCH(int, address);
        // The braces matter: with round brackets this line would declare a function taking a
        // uint8_t named address.
        SimPort b{uint8_t(address)};
        QVERIFY(b.open());
        const double r1 = 1.2, e1 = 6.0, r2 = 0.9, e2 = -8.0; // ratio and phase error (degrees)
        QVERIFY(b.setTone("fa", 9000, 12, r1, e1));
        QVERIFY(b.setTone("fb", 7000, 12, r2, e2));
        float out[4] = {0, 0, 0, 0};
        QCOMPARE(VRD5300_calibrateIQImbalance(b.handle, 12, &out[0], &out[1], &out[2], &out[3], uint8_t(address), 500),
                 VRD5300_OK);
        // Expected pairs are cos(e)/r and -sin(e)/r. With ratio 1.2 and 6 degrees that is about
        // 0.829 and -0.087; with 0.9 and -8 degrees about 1.100 and 0.155.
        const double expected[4] = {std::cos(e1 * kPi / 180) / r1, -std::sin(e1 * kPi / 180) / r1,
                                    std::cos(e2 * kPi / 180) / r2, -std::sin(e2 * kPi / 180) / r2};
        for (int k = 0; k < 4; ++k)
            QVERIFY2(std::abs(out[k] - expected[k]) < 2e-3, qPrintable(QString("%1 vs %2").arg(out[k]).arg(expected[k])));

        // The whole exchange is compared in order: ten raw reads, four writes to parameters 13 to
        // 16, four read-backs, then the mark in parameter 19. The mark must come last, so that it
        // is set only after the values have been read back.
        QStringList wire;
        for (int k = 0; k < 10; ++k)
            wire << rawRequest(uint8_t(address));
        // Built from the returned floats, so the values on the wire must match the caller's
        // results bit for bit, not just within the tolerance above.
        for (int k = 0; k < 4; ++k)
            wire << setF32(uint8_t(address), 13 + k, out[k]);
        for (int k = 0; k < 4; ++k)
            wire << getF32(uint8_t(address), 13 + k);
        wire << setUI16(uint8_t(address), 19, 1);
        QCOMPARE(b.sim.takeRequests(), wire);
        QCOMPARE(b.sim.value("param.19"), QString("1"));
    }

    void calibrationOfIdealData()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 9000, 30, 1.0, 0.0));
        QVERIFY(b.setTone("fb", 9000, 30, 1.0, 0.0));
        float out[4] = {0, 0, 0, 0};
        // Bin 0 requests the automatic peak search. Ideal data must give the neutral correction 1
        // and 0 for both blocks.
        QCOMPARE(VRD5300_calibrateIQImbalance(b.handle, 0, &out[0], &out[1], &out[2], &out[3], 100, 500), VRD5300_OK);
        QVERIFY(std::abs(out[0] - 1.0f) < 1e-3f && std::abs(out[1]) < 1e-3f);
        QVERIFY(std::abs(out[2] - 1.0f) < 1e-3f && std::abs(out[3]) < 1e-3f);
    }

    // The tone at -20 is found by the automatic search, but asking for bin 20 fails, as the signal
    // lies on the other side of 0 Hz. The last two rows bracket the accepted phase error between
    // 19.5 and 20.5 degrees.
    void calibrationMirrorAndPhaseLimits_data()
    {
        QTest::addColumn<double>("toneBin");
        QTest::addColumn<double>("phaseDeg");
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("result");
        QTest::newRow("negative tone, automatic search follows the mirror") << -20.0 << 5.0 << 0 << 0;
        QTest::newRow("negative tone, bin = k") << -20.0 << 5.0 << 20 << 36;
        QTest::newRow("19.5 degrees") << 20.0 << 19.5 << 20 << 0;
        QTest::newRow("20.5 degrees") << 20.0 << 20.5 << 20 << 36;
    }
    void calibrationMirrorAndPhaseLimits()
    {
        QFETCH(double, toneBin);
        QFETCH(double, phaseDeg);
        QFETCH(int, bin);
        QFETCH(int, result);
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 9000, toneBin, 1.0, phaseDeg));
        QVERIFY(b.setTone("fb", 9000, toneBin, 1.0, phaseDeg));
        // The -9 is a marker no valid correction here comes near, so an untouched output can be
        // recognised after a failure.
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(int(VRD5300_calibrateIQImbalance(b.handle, uint16_t(bin), &out[0], &out[1], &out[2], &out[3], 100, 500)),
                 result);
        const QStringList wire = b.sim.takeRequests();
        if (result == 0) {
            const double e = phaseDeg * kPi / 180; // the same error on either side of 0 Hz
            QVERIFY2(std::abs(out[0] - std::cos(e)) < 2e-3, qPrintable(QString::number(out[0])));
            QVERIFY2(std::abs(out[1] + std::sin(e)) < 2e-3, qPrintable(QString::number(out[1])));
            // Ten raw reads, four writes, four read-backs and the mark.
            QCOMPARE(wire.size(), 19);
        } else {
            QCOMPARE(out[0], -9.0f);
            // A rejected calibration may stop before the tenth read, but whatever it sent must be
            // raw reads only, with no parameter written.
            QVERIFY(wire.size() <= 10 && wire.count(rawRequest(100)) == wire.size());
        }
    }

    void calibrationAgainstAModuleThatAltersAValue()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 9000, 12, 1.1, 3.0));
        QVERIFY(b.setTone("fb", 9000, 12, 1.1, 3.0));
        // Parameter 15 is the third of the four corrections, so its read-back no longer agrees
        // with what was written.
        QVERIFY(b.sim.ok("alter param.15 0.5"));
        float out[4] = {-9, -9, -9, -9};
        QCOMPARE(VRD5300_calibrateIQImbalance(b.handle, 12, &out[0], &out[1], &out[2], &out[3], 100, 500),
                 VRD5300_ERR_CALIBRATION_FAILED);
        const QStringList wire = b.sim.takeRequests();
        QCOMPARE(wire.size(), 18); // ten reads, four writes, four read-backs; no mark
        QVERIFY(!wire.contains(setUI16(100, 19, 1)));
        // The results reach the caller only once the read-back has agreed.
        QCOMPARE(out[0], -9.0f);
    }

    void calibrationRetriesRefusedReads()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 9000, 12, 1.0, 0.0));
        QVERIFY(b.setTone("fb", 9000, 12, 1.0, 0.0));
        QVERIFY(b.sim.ok("fault refuse 3"));
        float out[4] = {0, 0, 0, 0};
        QCOMPARE(VRD5300_calibrateIQImbalance(b.handle, 12, &out[0], &out[1], &out[2], &out[3], 100, 500), VRD5300_OK);
        // The three refused requests are recorded too and do not count towards the ten reads
        // needed: 10 + 3 = 13.
        QCOMPARE(b.sim.takeRequests().count(rawRequest(100)), 13);
    }

    void shortRecordSendsNothingElse()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.set("rawsamples", "100"));
        float out[4] = {0, 0, 0, 0};
        QCOMPARE(VRD5300_calibrateIQImbalance(b.handle, 10, &out[0], &out[1], &out[2], &out[3], 100, 500),
                 VRD5300_ERR_CALIBRATION_FAILED);
        // A record that is too short ends the calibration at the first read; unlike a refused
        // read, it is not repeated.
        QCOMPARE(b.sim.takeRequests(), QStringList{rawRequest(100)});
        VRD5300_IQImbalanceEvaluation_t e;
        QCOMPARE(VRD5300_evaluateIQImbalance(b.handle, 10, 1, 0, 1, 0, &e, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        VRD5300_FskAmpNoisePhase i, q, c;
        QCOMPARE(VRD5300_measureFskAmplitudeNoisePhaseOffline(b.handle, 10, &i, &q, &c, 100, 500),
                 VRD5300_ERR_CALIBRATION_FAILED);
        // One request from each of the two calls above, as takeRequests hands out only what
        // arrived since the last call. The extra brackets keep the macro from splitting the list
        // at its comma.
        QCOMPARE(b.sim.takeRequests(), (QStringList{rawRequest(100), rawRequest(100)}));
    }

    void evaluationWithoutCorrection()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.setTone("fa", 9000, 40, 1.3, 10.0));
        QVERIFY(b.setTone("fb", 5000, 40, 0.8, -4.0));
        VRD5300_IQImbalanceEvaluation_t e;
        // The factors 1, 0, 1, 0 are the neutral correction, so the values with and without
        // correction must agree.
        QCOMPARE(VRD5300_evaluateIQImbalance(b.handle, 0, 1, 0, 1, 0, &e, 100, 500), VRD5300_OK);
        QCOMPARE(e.peakBin, 40u);
        // In each array, entries 0 and 1 belong to block fa, entries 2 and 3 to fb.
        const float* groups[6] = {e.amplitudeRatio, e.phaseError, e.imageLevel, e.signalToNoise, e.peakLevel, e.noiseLevel};
        for (const float* g : groups) {
            QCOMPARE(g[1], g[0]);
            QCOMPARE(g[3], g[2]);
        }
        QVERIFY(std::abs(e.amplitudeRatio[0] - 1.3f) < 2e-3f);
        QVERIFY(std::abs(e.phaseError[0] - 10.0f) < 0.1f);
        QVERIFY(std::abs(e.amplitudeRatio[2] - 0.8f) < 2e-3f);
        QVERIFY(std::abs(e.phaseError[2] + 4.0f) < 0.1f);
        // Evaluating takes one record and writes nothing to the module.
        QCOMPARE(b.sim.takeRequests(), QStringList{rawRequest(100)});
    }

    void blockageReferencesOnTheWire()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.set("rawamp", "0"));
        QVERIFY(b.set("raw.fa.offseti", "-5"));
        QVERIFY(b.set("raw.fa.offsetq", "120"));
        QVERIFY(b.set("raw.fb.offsetq", "100"));
        int16_t i = 0, q = 0;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(b.handle, &i, &q, 100, 500), VRD5300_OK);
        QCOMPARE(int(i), -5);
        QCOMPARE(int(q), 20);
        QCOMPARE(b.sim.takeRequests(), (QStringList{rawRequest(100), setUI16(100, 4, 0xFFFB), setUI16(100, 5, 20),
                                                    getUI16(100, 4), getUI16(100, 5)}));
        // The parameter is held unsigned, so -5 appears as 65536 - 5 = 65531, the FFFB on the
        // wire.
        QCOMPARE(b.sim.value("param.4"), QString("65531"));
    }

    void blockageReferenceOutOfRangeWritesNothing()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.set("rawamp", "0"));
        QVERIFY(b.set("raw.fa.offseti", "32767"));
        // The difference is 32767 + 32768 = 65535, which does not fit an int16_t. It must be
        // refused before any write, not wrapped or clipped.
        QVERIFY(b.set("raw.fb.offseti", "-32768"));
        int16_t i = 1, q = 2;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(b.handle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        QCOMPARE(b.sim.takeRequests(), QStringList{rawRequest(100)});
        QCOMPARE(int(i), 1);
    }

    void blockageReadBackMismatch()
    {
        SimPort b;
        QVERIFY(b.open());
        QVERIFY(b.set("rawamp", "0"));
        QVERIFY(b.set("raw.fa.offseti", "7"));
        QVERIFY(b.sim.ok("alter param.5 3"));
        int16_t i = 1, q = 2;
        QCOMPARE(VRD5300_calibrateBlockageStaticReferences(b.handle, &i, &q, 100, 500), VRD5300_ERR_CALIBRATION_FAILED);
        // One raw read, two writes and two read-backs. Only parameter 5 disagrees, yet neither
        // output may change, not even the one whose read-back was right.
        QCOMPARE(b.sim.takeRequests().size(), 5);
        QCOMPARE(int(i), 1);
        QCOMPARE(int(q), 2);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAlgorithmsOnSim)
#include "tst_algorithms_sim.moc"

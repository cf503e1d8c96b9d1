// Exact answers, good and broken, fed through a scripted pseudo-terminal, and
// what the exported functions make of them.
#include "ScriptedLine.h"
#include "TestBytes.h"
#include "VRD5300.h"

#include <QtTest>

#include <cstring>

using namespace TestBytes;

namespace {
// The device address, seen as 64 in the requests that the tests compare.
constexpr uint8_t DEV = 100;
constexpr uint32_t T = 100;

QByteArray h(const char* hexText) { return QByteArray::fromHex(hexText); }

// Builds a 334-byte target list in which payload index i is frame byte i + 3. The count goes in
// high byte first, and the caller may choose one beyond what the decoder accepts.
QByteArray targetAnswer(quint16 count)
{
    QByteArray p(329, '\0');
    p[0] = char(0xDA);
    p[1] = char(count >> 8);
    p[2] = char(count);
    p[5] = 0x16;  // blockage word 0x1600: an end delimiter inside the answer
    p[9] = 0x41;  // target 0 range 10.0 (41 20 00 00)
    p[10] = 0x20;
    return sd3(p);
}
}  // namespace

class tst_VRD5300_answers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void commonRoad_data();
    void commonRoad();
    void txAntenna_data();
    void txAntenna();
    void measurement();
    void versionNeedsAllWords();
    void flashStatus_data();
    void flashStatus();
    void targetListAnswers_data();
    void targetListAnswers();
    void rawDataAnswers();
    void innerEndDelimiterAtChunkBoundary();
    void answerSplitAtEveryByte();
    void truncatedProductCodeRegistersNothing();
    void babblingLineIsBounded();
    void requestWaitsForQuietAfterTheLastByte();
    void frameDecodersOnTheirOwn();

private:
    // One line and one handle serve all tests: initTestCase() opens the port and cleanupTestCase()
    // closes it, so what a test leaves behind on the line has to be cleared by init().
    ScriptedLine m_line;
    VRD5300Handle* m_h = nullptr;
};

void tst_VRD5300_answers::initTestCase()
{
    QVERIFY(m_line.isOpen());
    const QByteArray name = m_line.portName().toUtf8();
    QCOMPARE(int(VRD5300_initComPort(&m_h, name.constData(), name.size(), VRD5300_BAUDRATE_256000)), 0);
}

void tst_VRD5300_answers::cleanupTestCase()
{
    QCOMPARE(int(VRD5300_exitComPort(m_h)), 0);
}

// QtTest calls this before each test and each data row. It stops the babble, removes the scripted
// reply and discards the recorded requests and pauses, so that a later takeRequests().first()
// belongs to the running test.
void tst_VRD5300_answers::init()
{
    m_line.babble(false);
    m_line.setReply({});
    m_line.takeRequests();
    m_line.takeQuietBeforeRequests();
}

void tst_VRD5300_answers::commonRoad_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<float>("value");
    // The same value the caller's variable starts with, so the error rows also prove that a failed
    // call writes nothing.
    const float untouched = -1.0f;
    QTest::newRow("float") << ScriptedLine::sd2(h("D4 42 48 00 00")) << 0 << 50.0f;
    QTest::newRow("longer answer") << ScriptedLine::sd2(h("D4 42 48 00 00 01 02")) << 0 << 50.0f;
    // Twelve bytes long, which is not a length the scan takes for an SD3 answer, so no frame is
    // found at all. That is a different result from a frame that is found but too short.
    QTest::newRow("SD3 of no known length") << sd3(h("D4 00 00 42 48 00 00")) << 27 << untouched;
    QTest::newRow("refused SD2") << h("68 03 03 68 01 64 FD 62 16") << 26 << untouched;
    QTest::newRow("refused SD1") << sd1(0xFD) << 26 << untouched;
    QTest::newRow("refused SD3") << sd3(h("FD 00")) << 26 << untouched;
    QTest::newRow("SD1 is too short") << sd1(0xD4) << 28 << untouched;
    QTest::newRow("7-byte SD3 has no field") << sd3(h("D4 00")) << 28 << untouched;
    QTest::newRow("8-byte SD2 has no field") << ScriptedLine::sd2(h("")) << 28 << untouched;
    // The float would fill bytes 7 to 10, but byte 10 is already the checksum. Checking only that
    // byte 10 exists would mix the checksum into the value.
    QTest::newRow("field cut by checksum") << ScriptedLine::sd2(h("D4 42 48 00")) << 28 << untouched;
    // The checksum should be C3, from 01 + 64 + D4 + 42 + 48 = 1C3.
    QTest::newRow("wrong checksum") << h("68 07 07 68 01 64 D4 42 48 00 00 00 16") << 27 << untouched;
    QTest::newRow("stray SD1 first") << h("10") + ScriptedLine::sd2(h("D4 42 48 00 00")) << 0 << 50.0f;
    QTest::newRow("stray SD3 first") << h("A2") + ScriptedLine::sd2(h("D4 42 48 00 00")) << 0 << 50.0f;
    QTest::newRow("garbage only") << h("00 11 22 16 33 16") << 27 << untouched;
}

void tst_VRD5300_answers::commonRoad()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QFETCH(float, value);
    // The same answer serves both calls below, the getter and the setter.
    m_line.answerAlways(answer);
    float v = -1.0f;
    QCOMPARE(int(VRD5300_getRangeLowerBound(m_h, &v, DEV, T)), result);
    QCOMPARE(v, value);
    // a setter takes any accepted answer of 7 bytes or more that is not a refusal
    const int setter = VRD5300_setRangeLowerBound(m_h, 1.0f, DEV, T);
    // The 8-byte SD2 row gives 28 for the getter and 0 for the setter, which needs no field. The
    // SD1 row has only six bytes and stays at 28.
    QCOMPARE(setter, result == 28 && answer.size() >= 7 ? 0 : result);
    // The first recorded request is the getter's; the setter's comes after it.
    QCOMPARE(m_line.takeRequests().first().toHex(' ').toUpper(), QByteArray("68 05 05 68 64 01 D4 00 02 3B 16"));
}

void tst_VRD5300_answers::txAntenna_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("antenna");
    // The antenna number is byte 9, so at least 12 bytes are needed once checksum and end
    // delimiter are counted.
    QTest::newRow("12 bytes") << h("68 06 06 68 01 64 D1 ED 22 01 46 16") << 0 << 1;
    QTest::newRow("9 bytes") << ScriptedLine::sd2(h("D1")) << 28 << 9;
    // Eleven bytes, so byte 9 exists but holds the checksum 45. The caller's 9 must survive.
    QTest::newRow("byte 9 is the checksum") << ScriptedLine::sd2(h("D1 ED 22")) << 28 << 9;
}

void tst_VRD5300_answers::txAntenna()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QFETCH(int, antenna);
    m_line.answerAlways(answer);
    uint8_t a = 9;
    QCOMPARE(int(VRD5300_getTxAntenna(m_h, &a, DEV, T)), result);
    QCOMPARE(int(a), antenna);
}

void tst_VRD5300_answers::measurement()
{
    const QByteArray fields = h("D1 00 11 41 20 00 00 C1 20 00 00 3F 80 00 00");  // bin 17, 10, -10, 1
    VRD5300_FskAmpNoisePhase r{};
    // Goes in as the requested bin and comes back as the measured one: 16 is sent as 00 10, and
    // the answer's 00 11 replaces it with 17.
    uint16_t bin = 16;
    m_line.answerAlways(ScriptedLine::sd2(fields));
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, &bin, &r, DEV, T)), 0);
    QCOMPARE(bin, uint16_t(17));
    QCOMPARE(r.amplitude, 10.0f);
    QCOMPARE(r.noise, -10.0f);
    QCOMPARE(r.phase, 1.0f);
    QCOMPARE(m_line.takeRequests().first().toHex(' ').toUpper(), QByteArray("68 07 07 68 64 01 D1 ED 3B 00 10 6E 16"));

    // phase cut short: the measured bin comes back, the record stays
    VRD5300_FskAmpNoisePhase before{};
    // Clears the values of the successful measurement, so that memcmp can show whether the failing
    // calls write to the record.
    r = before;
    bin = 16;
    m_line.answerAlways(ScriptedLine::sd2(fields.left(13)));
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, &bin, &r, DEV, T)), 28);
    QCOMPARE(bin, uint16_t(17));
    QVERIFY(std::memcmp(&r, &before, sizeof r) == 0);
    // One byte short: three bytes of the phase are there and the fourth place holds the checksum.
    m_line.answerAlways(ScriptedLine::sd2(fields.left(14)));
    bin = 16;
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, &bin, &r, DEV, T)), 28);
    QVERIFY(std::memcmp(&r, &before, sizeof r) == 0);
}

void tst_VRD5300_answers::versionNeedsAllWords()
{
    uint16_t a = 9, b = 9, c = 9;
    // Two of the three words are present. The call must write none of them, not just leave out the
    // last.
    m_line.answerAlways(ScriptedLine::sd2(h("D6 00 01 00 00")));
    QCOMPARE(int(VRD5300_getFirmwareVersion(m_h, &a, &b, &c, DEV, T)), 28);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({9, 9, 9}));
    m_line.answerAlways(ScriptedLine::sd2(h("D6 00 01 00 00 00 07")));
    QCOMPARE(int(VRD5300_getFirmwareVersion(m_h, &a, &b, &c, DEV, T)), 0);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({1, 0, 7}));
}

void tst_VRD5300_answers::flashStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    // The status is byte 7, which this frame does not have; in the 9-byte row that byte is the
    // checksum.
    QTest::newRow("7 bytes") << sd3(h("DF 00")) << 28 << 0xFF;
    QTest::newRow("9 bytes") << ScriptedLine::sd2(h("DF")) << 28 << 0xFF;
    QTest::newRow("10 bytes") << ScriptedLine::sd2(h("DF 05")) << 0 << 5;
    QTest::newRow("longer") << ScriptedLine::sd2(h("DF 00 0B 01")) << 0 << 0;
}

void tst_VRD5300_answers::flashStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QFETCH(int, status);
    m_line.answerAlways(answer);
    // Starts at FF because 0 is a valid status and would hide a call that wrote nothing.
    uint8_t s = 0xFF;
    QCOMPARE(int(VRD5300_EEPROM_WriteBufferToFlash(m_h, &s, DEV, T)), result);
    QCOMPARE(int(s), status);
}

void tst_VRD5300_answers::targetListAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("full") << targetAnswer(1) << 0;
    QTest::newRow("20 targets") << targetAnswer(20) << 0;
    // 20 targets is the highest count accepted; one more gives 26, the same result as a refusal.
    QTest::newRow("21 targets") << targetAnswer(21) << 26;
    QTest::newRow("SD2 answer") << h("68 03 03 68 01 64 DA 3F 16") << 24;
    // A refusal is recognised before the frame type is judged: this is an SD2 frame like the row
    // above, yet it gives 26 and not 24.
    QTest::newRow("SD2 refusal") << h("68 03 03 68 01 64 FD 62 16") << 26;
    QTest::newRow("7-byte SD3") << sd3(h("D1 00")) << 28;
    QTest::newRow("SD1") << sd1(0xDA) << 28;
}

void tst_VRD5300_answers::targetListAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    m_line.answerAlways(answer);
    VRD5300_TargetList_t l;
    // Zeroed so that the error rows can check the count afterwards; with 21 targets the received
    // number must not remain in the list.
    std::memset(&l, 0, sizeof l);
    QCOMPARE(int(VRD5300_getTargetList(m_h, &l, DEV, 300)), result);
    if (result == 0) {
        QCOMPARE(l.blockageFlag, uint16_t(0x1600));
        QCOMPARE(l.targets[0].range, 10.0f);
    } else {
        QCOMPARE(l.nrOfTargets, uint16_t(0));
    }
}

void tst_VRD5300_answers::rawDataAnswers()
{
    VRD5300_RawData_t d{};
    m_line.answerAlways(sd3(h("E0 00")));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), 28);
    // An SD2 frame gives 28 here, whereas the target list reports 24 for one.
    m_line.answerAlways(ScriptedLine::sd2(h("E0 00 02 04")));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), 28);
    m_line.answerAlways(h("68 03 03 68 01 64 FD 62 16"));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), 26);
    QByteArray p(2059, '\0');
    p[3] = 0;
    // The count also moves the second block. Each sample takes four bytes, so fb starts at 14 + 2
    // * 4 = 22; with 256 samples it would start at 14 + 1024 = 1038. The frame stays 2064 bytes
    // long either way.
    p[4] = 2;  // two samples
    p[11] = 0x7F;  // fa[0].real = 0x7F00... at byte 14
    p[19] = char(0x80);  // fb[0].real at byte 14 + 8 = 22
    m_line.answerAlways(sd3(p));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, 300)), 0);
    QCOMPARE(d.nrOfSamples, uint16_t(2));
    QCOMPARE(d.fa[0].real, int16_t(0x7F00));
    // The bytes 80 00 must be read as a signed 16-bit value.
    QCOMPARE(d.fb[0].real, int16_t(-32768));
}

void tst_VRD5300_answers::innerEndDelimiterAtChunkBoundary()
{
    // the answer pauses right after an inner 0x16: the collection must go on
    const QByteArray full = targetAnswer(1);
    // The reply stays installed until it is replaced, longer than this function's locals live, so
    // the answer is captured by value.
    m_line.setReply([full](const QByteArray&) {
        return QList<ScriptedLine::Piece>{{full.left(9), 0}, {full.mid(9), 30}};
    });
    VRD5300_TargetList_t l{};
    QCOMPARE(int(VRD5300_getTargetList(m_h, &l, DEV, 300)), 0);
    QCOMPARE(l.nrOfTargets, uint16_t(1));
    QCOMPARE(l.targets[0].range, 10.0f);
}

void tst_VRD5300_answers::answerSplitAtEveryByte()
{
    const QByteArray full = ScriptedLine::sd2(h("D2 00 01 E2 40"));
    // The frame has 13 bytes, so the pause falls once at each of the 12 possible places, inside
    // the header, the value and the checksum.
    for (int k = 1; k < full.size(); ++k) {
        m_line.setReply([full, k](const QByteArray&) {
            return QList<ScriptedLine::Piece>{{full.left(k), 0}, {full.mid(k), 20}};
        });
        // Reset in each pass, so a number left from the previous split cannot pass for a new one.
        uint32_t serial = 0;
        QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, 200)), 0);
        QCOMPARE(serial, 123456u);
    }
}

void tst_VRD5300_answers::truncatedProductCodeRegistersNothing()
{
    // The result is ignored because the device may not be registered yet; the call only makes sure
    // that the test starts without it.
    VRD5300_exitSystem(m_h, DEV);
    m_line.answerAlways(ScriptedLine::sd2(h("D6")));
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), int(VRD5300_ERR_PRODUCT_INFO_FAILED));
    // Leaving works only for a registered device, so this error shows that the failed start left
    // no entry behind.
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), int(VRD5300_ERR_INVALID_ARGUMENT));
    // 14 B4 is the product code 5300.
    m_line.answerAlways(ScriptedLine::sd2(h("D6 14 B4")));
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), 0);
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), 0);
}

void tst_VRD5300_answers::babblingLineIsBounded()
{
    // endless bytes that never form an answer: the call ends with an error
    m_line.babble(true);
    uint32_t serial = 0;
    // While junk keeps arriving the line never falls silent, so the call cannot rely on silence to
    // end and must stop by its own limit.
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, 50)), int(VRD5300_ERR_NO_VALID_ANSWER));
    m_line.babble(false);
    // The QTRY check below repeats the whole call, request included, until it succeeds.
    m_line.answerAlways(ScriptedLine::sd2(h("D2 00 01 E2 40")));
    // once the junk still under way has gone, the line answers again
    QTRY_COMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
    QCOMPARE(serial, 123456u);
}

void tst_VRD5300_answers::requestWaitsForQuietAfterTheLastByte()
{
    // The answer is followed by a stray tail while the caller already has its
    // answer; the next request must still keep 10 ms away from that tail.
    const QByteArray answer = ScriptedLine::sd2(h("D2 00 01 E2 40"));
    m_line.setReply([answer](const QByteArray&) {
        // The tail comes in two pieces, and each one has to start the quiet time again. Counting
        // from the end of the answer would let the next request out too soon after the last stray
        // byte.
        return QList<ScriptedLine::Piece>{{answer, 0}, {h("00 11 22"), 4}, {h("33"), 3}};
    });
    uint32_t serial = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
    const QList<qint64> quiet = m_line.takeQuietBeforeRequests();
    // One entry per call, so none of the six calls sent its request twice.
    QCOMPARE(quiet.size(), 6);
    // Starts at 1 because nothing was answered in this test before the first request. The pauses
    // are in microseconds, so 10000 is the 10 ms.
    for (int i = 1; i < quiet.size(); ++i)
        QVERIFY2(quiet[i] >= 10000, qPrintable(QStringLiteral("request %1 came %2 us after the last byte").arg(i).arg(quiet[i])));
}

void tst_VRD5300_answers::frameDecodersOnTheirOwn()
{
    VRD5300_TargetList_t l{};
    const QByteArray t = targetAnswer(2);
    QCOMPARE(int(VRD5300_decodeTargetFrame(reinterpret_cast<const uint8_t*>(t.constData()), &l)), 0);
    QCOMPARE(l.nrOfTargets, uint16_t(2));
    QCOMPARE(int(VRD5300_decodeTargetFrame(nullptr, &l)), 35);
    QCOMPARE(int(VRD5300_decodeTargetFrame(reinterpret_cast<const uint8_t*>(t.constData()), nullptr)), 35);
    // The decoder is given no length, so it has to turn down this nine-byte frame by its start and
    // not read on to where the targets would be.
    const QByteArray sd2Answer = h("68 03 03 68 01 64 DA 3F 16");
    QCOMPARE(int(VRD5300_decodeTargetFrame(reinterpret_cast<const uint8_t*>(sd2Answer.constData()), &l)), 24);
    VRD5300_RawData_t d{};
    // Bytes 6 and 7 hold the sample count, here 0101, or 257, one more than the 256 allowed. The
    // rest is zero, including the start byte, so the result 32 comes from the count alone.
    QByteArray raw(2064, '\0');
    raw[6] = 0x01;
    raw[7] = 0x01;  // 257 samples
    QCOMPARE(int(VRD5300_decodeRawFrame(reinterpret_cast<const uint8_t*>(raw.constData()), &d)), 32);
    QCOMPARE(int(VRD5300_decodeRawFrame(nullptr, &d)), 35);
    float version = 0;
    QCOMPARE(int(VRD5300_getApiVersion(nullptr)), 35);
    QCOMPARE(int(VRD5300_getApiVersion(&version)), 0);
    // QCOMPARE compares floats with a small relative tolerance, so this is not a bit-for-bit
    // check.
    QCOMPARE(version, 2.005f);
}

// Creates a QCoreApplication without a GUI, which the waiting QTRY check needs to process events.
QTEST_GUILESS_MAIN(tst_VRD5300_answers)
#include "tst_VRD5300_answers.moc"

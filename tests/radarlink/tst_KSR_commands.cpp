// Every request of the command set, byte for byte.
#include "KSR_commands_Sd2_BC.h"
#include "KSR_commands_Sd2_D1.h"
#include "KSR_commands_Sd2_D2.h"
#include "KSR_commands_Sd2_D3.h"
#include "KSR_commands_Sd2_D4.h"
#include "KSR_commands_Sd2_D5.h"
#include "KSR_commands_Sd2_D6.h"
#include "KSR_commands_Sd2_D7.h"
#include "KSR_commands_Sd2_DA.h"
#include "KSR_commands_Sd2_DC.h"
#include "KSR_commands_Sd2_DE.h"
#include "KSR_commands_Sd2_E0.h"
#include "KSR_commands_sd2_DF.h"
#include "KSR_commands_sd2_E2.h"
#include "TestBytes.h"

#include <QtTest>

using namespace TestBytes;

namespace {
// These become the two address bytes of each telegram built here: 100 shows up as 64 and 1 as 01,
// right after the second 68 in the literal telegrams. Changing either one also changes the
// checksums written out there.
constexpr uint8_t D = 100, S = 1;
// Encoded as the single 01 after B0 or B1 in the parameter getters. The parameter setters below
// pass a plain 1 in that place and expect the same byte.
const auto L = VRD5300_SAVE_LOCATION_EEPROM;
// Goes out as the four bytes 00 00 00 16, ahead of the parameter number, which takes four bytes as
// well.
const auto M = MODULE_ENGINEERING;
}  // namespace

// QtTest pairs each test with the slot of the same name plus "_data" and runs the test once per
// row, so renaming one of a pair cuts the test off from its table.
class tst_KSR_commands : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void literalTelegrams_data();
    void literalTelegrams();
    void cwFrequency_data();
    void cwFrequency();
};

// The builders run while this table is being filled; requests() only compares the finished
// strings. Both sides are kept as hex text so that a mismatch prints readable bytes.
void tst_KSR_commands::requests_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("payload");
    struct Row {
        const char* name;
        std::vector<uint8_t> built;
        // Only the bytes between the addresses and the checksum; request() adds the frame around
        // them before the comparison.
        const char* payload;
    };
    // Multi-byte values go out high byte first: 123456 is 00 01 E2 40, -7.8f is the
    // single-precision pattern C0 F9 99 9A, and 24.125 GHz travels as 24125000, which is 01 70 1E
    // 48. The two "default app" rows pass 5300 and 1 and expect equal bytes, so that argument must
    // not reach the telegram.
    const Row rows[] = {
        {"reset", KSR_commands_Sd2_BC::cmdResetSensor(D, S), "BC 00 01"},
        {"start", KSR_commands_Sd2_D1::cmdStartAcquisition(D, S), "D1 00 00"},
        {"stop", KSR_commands_Sd2_D1::cmdStopAcquisition(D, S), "D1 00 01"},
        {"dsp temperature", KSR_commands_Sd2_D1::cmdReadDSPTemperature(D, S), "D1 01 09"},
        {"get antenna", KSR_commands_Sd2_D1::cmdGetTxAntenna(D, S), "D1 ED 22"},
        {"set antenna", KSR_commands_Sd2_D1::cmdSetTxAntenna(1, D, S), "D1 ED 23 01"},
        {"measure", KSR_commands_Sd2_D1::cmdMimoMeasureAmplitudeNoisePhase(0x1234, D, S), "D1 ED 3B 12 34"},
        {"frequency", KSR_commands_Sd2_D1::cmdGetFrequency(D, S), "D1 ED 8D"},
        {"mmic temperature", KSR_commands_Sd2_D1::cmdReadMMICTemperature(D, S), "D1 ED 90"},
        {"regulation", KSR_commands_Sd2_D1::cmdFrequencyRegulationEnable(0, D, S), "D1 ED 91 00"},
        {"cw", KSR_commands_Sd2_D1::cmdSetCwFrequency(24.125f, D, S), "D1 ED 92 01 70 1E 48"},
        {"blockage", KSR_commands_Sd2_D1::cmdGetBlockageLevel(D, S), "D1 ED 93"},
        {"get serial", KSR_commands_Sd2_D2::cmdGetSerialNumber(D, S), "D2 00 00"},
        {"set serial", KSR_commands_Sd2_D3::cmdSetSerialNumber(123456, D, S), "D3 00 00 00 01 E2 40"},
        {"set address", KSR_commands_Sd2_D3::cmdSetDeviceAddress(101, D, S), "D3 00 01 00 65"},
        {"hw serial", KSR_commands_Sd2_D3::cmdSetSerialNumberHardware(0x01020304, D, S), "D3 00 15 01 02 03 04"},
        {"get vmin", KSR_commands_Sd2_D4::cmdGetVelocityLowerBound(D, S), "D4 00 00"},
        {"get vmax", KSR_commands_Sd2_D4::cmdGetVelocityUpperBound(D, S), "D4 00 01"},
        {"get rmin", KSR_commands_Sd2_D4::cmdGetRangeLowerBound(D, S), "D4 00 02"},
        {"get rmax", KSR_commands_Sd2_D4::cmdGetRangeUpperBound(D, S), "D4 00 03"},
        {"get smin", KSR_commands_Sd2_D4::cmdGetSignalMagnitudeLowerBound(D, S), "D4 00 04"},
        {"get smax", KSR_commands_Sd2_D4::cmdGetSignalMagnitudeUpperBound(D, S), "D4 00 05"},
        {"get beta", KSR_commands_Sd2_D4::cmdGetDetectionThresholdBeta(D, S), "D4 00 06"},
        {"get fas", KSR_commands_Sd2_D4::cmdGetFalseAlarmSuppression(D, S), "D4 00 07"},
        {"get channel", KSR_commands_Sd2_D4::cmdGetFrequencyChannel(D, S), "D4 00 08"},
        {"get ui16", KSR_commands_Sd2_D4::cmdGetParameterUI16(L, M, PARAM_DETECTION_LINEAR_BIN, D, S),
         "D4 08 B0 01 00 00 00 16 00 00 00 03"},
        {"get f32", KSR_commands_Sd2_D4::cmdGetParameterF32(L, M, PARAM_RANGE_OFFSET, D, S),
         "D4 08 B1 01 00 00 00 16 00 00 00 07"},
        {"set vmin", KSR_commands_Sd2_D5::cmdSetVelocityLowerBound(-7.8f, D, S), "D5 00 00 C0 F9 99 9A"},
        {"set vmax", KSR_commands_Sd2_D5::cmdSetVelocityUpperBound(1.0f, D, S), "D5 00 01 3F 80 00 00"},
        {"set rmin", KSR_commands_Sd2_D5::cmdSetRangeLowerBound(50.0f, D, S), "D5 00 02 42 48 00 00"},
        {"set rmax", KSR_commands_Sd2_D5::cmdSetRangeUpperBound(10.0f, D, S), "D5 00 03 41 20 00 00"},
        {"set smin", KSR_commands_Sd2_D5::cmdSetSignalMagnitudeLowerBound(-1.0f, D, S), "D5 00 04 BF 80 00 00"},
        {"set smax", KSR_commands_Sd2_D5::cmdSetSignalMagnitudeUpperBound(2.0f, D, S), "D5 00 05 40 00 00 00"},
        {"set beta", KSR_commands_Sd2_D5::cmdSetDetectionThresholdBeta(12.0f, D, S), "D5 00 06 41 40 00 00"},
        {"set fas", KSR_commands_Sd2_D5::cmdSetFalseAlarmSuppression(1, D, S), "D5 00 07 00 01"},
        {"set channel", KSR_commands_Sd2_D5::cmdSetFrequencyChannel(4, D, S), "D5 00 08 00 04"},
        {"set ui16", KSR_commands_Sd2_D5::cmdSetParameterUI16(1, M, PARAM_BLOCKAGE_STATIC_REF_I, 0xFFFD, D, S),
         "D5 08 B0 01 00 00 00 16 00 00 00 04 FF FD"},
        {"set f32", KSR_commands_Sd2_D5::cmdSetParameterF32(1, M, PARAM_DETECTION_THRESHOLD_ALPHA, 12.0f, D, S),
         "D5 08 B1 01 00 00 00 16 00 00 00 08 41 40 00 00"},
        {"firmware", KSR_commands_Sd2_D6::cmdGetFirmwareVersion(D, S), "D6 01 01"},
        {"hardware", KSR_commands_Sd2_D6::cmdGetHardwareVersion(D, S), "D6 01 03"},
        {"product", KSR_commands_Sd2_D6::cmdGetProductInfo(D, S), "D6 01 04"},
        {"set hardware", KSR_commands_Sd2_D7::cmdSetHardwareVersion(1, 2, 3, D, S), "D7 01 03 00 01 00 02 00 03"},
        {"targets", KSR_commands_Sd2_DA::cmdGetTargetList(D, S), "DA"},
        {"raw DC", KSR_commands_Sd2_DC::cmdGetRawData(D, S), "DC"},
        {"boot", KSR_commands_Sd2_DE::cmdGoToBootMode(D, S), "DE FF FF"},
        {"default app", KSR_commands_sd2_DF::cmdSetDefaultAppSetting(5300, D, S), "DF 00 00"},
        {"default app ignores code", KSR_commands_sd2_DF::cmdSetDefaultAppSetting(1, D, S), "DF 00 00"},
        {"flash", KSR_commands_sd2_DF::cmdEEPROM_WriteBufferToFlash(D, S), "DF 00 0B"},
        {"default eol", KSR_commands_sd2_DF::cmdSetDefaultEolSetting(5300, D, S), "DF 00 E7"},
        {"raw", KSR_commands_Sd2_E0::cmdGetRawData(D, S), "E0 00 02"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << hex(r.built) << hex(request(r.payload));
    // Only proves that the type can be default-constructed; no request of it is compared here.
    KSR_commands_sd2_E2 exists;
    (void)exists;
}

void tst_KSR_commands::requests()
{
    QFETCH(QString, built);
    QFETCH(QString, payload);
    QCOMPARE(built, payload);
}

// requests() takes its expected frame from the request() helper, so a framing mistake shared by
// helper and builder would pass there. These telegrams are written out in full and do not depend
// on the helper.
void tst_KSR_commands::literalTelegrams_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // The length 05 counts the two address bytes plus three payload bytes, and is sent twice. The
    // checksum is the low byte of the sum over those five: 64 + 01 + D4 + 00 + 02 = 13B, so 3B.
    QTest::newRow("range lower") << hex(KSR_commands_Sd2_D4::cmdGetRangeLowerBound(D, S)) << "68 05 05 68 64 01 D4 00 02 3B 16";
    QTest::newRow("reset") << hex(KSR_commands_Sd2_BC::cmdResetSensor(D, S)) << "68 05 05 68 64 01 BC 00 01 22 16";
    QTest::newRow("flash") << hex(KSR_commands_sd2_DF::cmdEEPROM_WriteBufferToFlash(D, S)) << "68 05 05 68 64 01 DF 00 0B 4F 16";
    // A longer sum that overflows a byte more than once: the nine bytes from 64 to 48 add up to
    // 38C, and only 8C is sent.
    QTest::newRow("cw") << hex(KSR_commands_Sd2_D1::cmdSetCwFrequency(24.125f, D, S))
                        << "68 09 09 68 64 01 D1 ED 92 01 70 1E 48 8C 16";
    // The length is hexadecimal: 12 stands for 18 bytes, two addresses and 16 of payload, the last
    // four being 12.0f as 41 40 00 00.
    QTest::newRow("param 8") << hex(KSR_commands_Sd2_D5::cmdSetParameterF32(1, M, PARAM_DETECTION_THRESHOLD_ALPHA, 12.0f, D, S))
                             << "68 12 12 68 64 01 D5 08 B1 01 00 00 00 16 00 00 00 08 41 40 00 00 93 16";
    QTest::newRow("param 3") << hex(KSR_commands_Sd2_D4::cmdGetParameterUI16(L, M, PARAM_DETECTION_LINEAR_BIN, D, S))
                             << "68 0E 0E 68 64 01 D4 08 B0 01 00 00 00 16 00 00 00 03 0B 16";
    QTest::newRow("address") << hex(KSR_commands_Sd2_D3::cmdSetDeviceAddress(101, D, S)) << "68 07 07 68 64 01 D3 00 01 00 65 9E 16";
    QTest::newRow("measure") << hex(KSR_commands_Sd2_D1::cmdMimoMeasureAmplitudeNoisePhase(16, D, S))
                             << "68 07 07 68 64 01 D1 ED 3B 00 10 6E 16";
    // The shortest payload in the table, a lone service byte, gives the length 03.
    QTest::newRow("targets") << hex(KSR_commands_Sd2_DA::cmdGetTargetList(D, S)) << "68 03 03 68 64 01 DA 3F 16";
}

void tst_KSR_commands::literalTelegrams()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void tst_KSR_commands::cwFrequency_data()
{
    QTest::addColumn<float>("ghz");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<quint32>("code");
    QTest::newRow("24.125") << 24.125f << true << quint32(24125000);
    // The nearest float to 24.15 is about 24.1499996, so the scaled value is 24149999.6 and the
    // fraction is cut off, not rounded. The product has to be formed in a wider type: above
    // 16777216 a float holds only even integers and could not give 24149999.
    QTest::newRow("24.15 in single precision") << 24.15f << true << quint32(24149999);
    // A negative frequency still counts as fitting; it is sent as its 32-bit two's complement,
    // here FFF0BDC0.
    QTest::newRow("negative") << -1.0f << true << quint32(uint32_t(-1000000));
    // For this row and the two after it the code is a filler that is never compared.
    QTest::newRow("huge") << 1e30f << false << quint32(0);
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << false << quint32(0);
    QTest::newRow("inf") << std::numeric_limits<float>::infinity() << false << quint32(0);
}

void tst_KSR_commands::cwFrequency()
{
    QFETCH(float, ghz);
    QFETCH(bool, fits);
    QFETCH(quint32, code);
    QCOMPARE(KSR_commands_Sd2_D1::frequencyCodeFits(ghz), fits);
    // C++ leaves the conversion of a NaN or out-of-range float to an integer undefined, so the
    // code is only asked for after frequencyCodeFits() has agreed.
    if (fits)
        QCOMPARE(KSR_commands_Sd2_D1::frequencyCode(ghz), code);
}

QTEST_APPLESS_MAIN(tst_KSR_commands)
#include "tst_KSR_commands.moc"

// The exported functions against the simulated module over a pseudo-terminal:
// the request bytes of every command, the decoding of the answers and the
// result of each way the line can fail.
#include "SimModule.h"
#include "TestBytes.h"
#include "VRD5300.h"

#include <QtTest>

#include <cstring>
#include <functional>

namespace {

// The address every request in these tests goes to. It matches the "set address 100" that init()
// sends to the simulator before each test, so the two must change together.
constexpr uint8_t DEV = 100;
// Time-out in milliseconds. lineFaults depends on it: an answer delayed by 100 must fall inside it
// and one delayed by 700 outside.
constexpr uint32_t T = 300;

// One row of the request table. `name` labels the test row, `call` runs the command on an open
// handle and returns its result code, and `payload` is the expected request in hex without its
// frame, which TestBytes::request adds before the comparison.
struct Command {
    const char* name;
    std::function<int(VRD5300Handle*)> call;
    const char* payload;
};

// Targets for the out-parameters of the table's calls. They live at namespace scope because the
// lambdas capture nothing and sit in a static table that outlives any test function. requestBytes
// never looks at the values; the decoding tests use their own locals.
float f;
uint16_t u16, u16b, u16c;
uint32_t u32;
int16_t s16;
int32_t s32;
uint8_t u8;
VRD5300_TargetList_t list;
VRD5300_RawData_t raw;
VRD5300_FskAmpNoisePhase fsk;
const auto EE = VRD5300_SAVE_LOCATION_EEPROM;
const auto MOD = MODULE_ENGINEERING;

// Built once on the first call and unchanged afterwards, so an index taken in requestBytes_data
// still names the same row in requestBytes.
const std::vector<Command>& commands()
{
    // Payload numbers are big-endian: 24.125f goes out as 24125000, which is 01 70 1E 48, and
    // serial 123456 as 00 01 E2 40. The initSystem row first drops the address, because an address
    // already registered, for instance by the default-setting rows, would be refused without a
    // request. The 5300 given to the default-setting calls does not appear in their payloads. The
    // boot mode and address rows change the module's state, which init() puts back before the next
    // row.
    static const std::vector<Command> table = {
        {"StartAcquisition", [](VRD5300Handle* h) { return VRD5300_StartAcquisition(h, DEV, T); }, "D1 00 00"},
        {"StopAcquisition", [](VRD5300Handle* h) { return VRD5300_StopAcquisition(h, DEV, T); }, "D1 00 01"},
        {"setTxAntenna", [](VRD5300Handle* h) { return VRD5300_setTxAntenna(h, 1, DEV, T); }, "D1 ED 23 01"},
        {"getTxAntenna", [](VRD5300Handle* h) { return VRD5300_getTxAntenna(h, &u8, DEV, T); }, "D1 ED 22"},
        {"FrequencyRegulationEnable", [](VRD5300Handle* h) { return VRD5300_FrequencyRegulationEnable(h, 1, DEV, T); }, "D1 ED 91 01"},
        {"setCwFrequency", [](VRD5300Handle* h) { return VRD5300_setCwFrequency(h, 24.125f, DEV, T); }, "D1 ED 92 01 70 1E 48"},
        {"readDSPTemperature", [](VRD5300Handle* h) { return VRD5300_readDSPTemperature(h, &s16, &u16, DEV, T); }, "D1 01 09"},
        {"getBlockageLevel", [](VRD5300Handle* h) { return VRD5300_getBlockageLevel(h, &s32, DEV, T); }, "D1 ED 93"},
        {"measureAmplitudeNoisePhase", [](VRD5300Handle* h) { u16 = 16; return VRD5300_measureAmplitudeNoisePhase(h, &u16, &fsk, DEV, T); }, "D1 ED 3B 00 10"},
        {"setVelocityLowerBound", [](VRD5300Handle* h) { return VRD5300_setVelocityLowerBound(h, -7.8f, DEV, T); }, "D5 00 00 C0 F9 99 9A"},
        {"setVelocityUpperBound", [](VRD5300Handle* h) { return VRD5300_setVelocityUpperBound(h, 1.0f, DEV, T); }, "D5 00 01 3F 80 00 00"},
        {"setRangeLowerBound", [](VRD5300Handle* h) { return VRD5300_setRangeLowerBound(h, 0.5f, DEV, T); }, "D5 00 02 3F 00 00 00"},
        {"setRangeUpperBound", [](VRD5300Handle* h) { return VRD5300_setRangeUpperBound(h, 50.0f, DEV, T); }, "D5 00 03 42 48 00 00"},
        {"setSignalMagnitudeLowerBound", [](VRD5300Handle* h) { return VRD5300_setSignalMagnitudeLowerBound(h, 10.0f, DEV, T); }, "D5 00 04 41 20 00 00"},
        {"setSignalMagnitudeUpperBound", [](VRD5300Handle* h) { return VRD5300_setSignalMagnitudeUpperBound(h, 2.0f, DEV, T); }, "D5 00 05 40 00 00 00"},
        {"setDetectionThresholdBeta", [](VRD5300Handle* h) { return VRD5300_setDetectionThresholdBeta(h, 12.0f, DEV, T); }, "D5 00 06 41 40 00 00"},
        {"setFalseAlarmSuppression", [](VRD5300Handle* h) { return VRD5300_setFalseAlarmSuppression(h, 1, DEV, T); }, "D5 00 07 00 01"},
        {"setFrequencyChannel", [](VRD5300Handle* h) { return VRD5300_setFrequencyChannel(h, 4, DEV, T); }, "D5 00 08 00 04"},
        {"getVelocityLowerBound", [](VRD5300Handle* h) { return VRD5300_getVelocityLowerBound(h, &f, DEV, T); }, "D4 00 00"},
        {"getVelocityUpperBound", [](VRD5300Handle* h) { return VRD5300_getVelocityUpperBound(h, &f, DEV, T); }, "D4 00 01"},
        {"getRangeLowerBound", [](VRD5300Handle* h) { return VRD5300_getRangeLowerBound(h, &f, DEV, T); }, "D4 00 02"},
        {"getRangeUpperBound", [](VRD5300Handle* h) { return VRD5300_getRangeUpperBound(h, &f, DEV, T); }, "D4 00 03"},
        {"getSignalMagnitudeLowerBound", [](VRD5300Handle* h) { return VRD5300_getSignalMagnitudeLowerBound(h, &f, DEV, T); }, "D4 00 04"},
        {"getSignalMagnitudeUpperBound", [](VRD5300Handle* h) { return VRD5300_getSignalMagnitudeUpperBound(h, &f, DEV, T); }, "D4 00 05"},
        {"getDetectionThresholdBeta", [](VRD5300Handle* h) { return VRD5300_getDetectionThresholdBeta(h, &f, DEV, T); }, "D4 00 06"},
        {"getFalseAlarmSuppression", [](VRD5300Handle* h) { return VRD5300_getFalseAlarmSuppression(h, &u16, DEV, T); }, "D4 00 07"},
        {"getFrequencyChannel", [](VRD5300Handle* h) { return VRD5300_getFrequencyChannel(h, &u16, DEV, T); }, "D4 00 08"},
        {"getParameterUI16", [](VRD5300Handle* h) { return VRD5300_getParameterUI16(h, EE, MOD, PARAM_DETECTION_LINEAR_BIN, &u16, DEV, T); }, "D4 08 B0 01 00 00 00 16 00 00 00 03"},
        {"getParameterF32", [](VRD5300Handle* h) { return VRD5300_getParameterF32(h, EE, MOD, PARAM_RANGE_OFFSET, &f, DEV, T); }, "D4 08 B1 01 00 00 00 16 00 00 00 07"},
        {"setParameterUI16", [](VRD5300Handle* h) { return VRD5300_setParameterUI16(h, EE, MOD, PARAM_BLOCKAGE_STATIC_REF_I, 0xFFFD, DEV, T); }, "D5 08 B0 01 00 00 00 16 00 00 00 04 FF FD"},
        {"setParameterF32", [](VRD5300Handle* h) { return VRD5300_setParameterF32(h, EE, MOD, PARAM_DETECTION_THRESHOLD_ALPHA, 12.0f, DEV, T); }, "D5 08 B1 01 00 00 00 16 00 00 00 08 41 40 00 00"},
        {"EEPROM_WriteBufferToFlash", [](VRD5300Handle* h) { u8 = 0xFF; return VRD5300_EEPROM_WriteBufferToFlash(h, &u8, DEV, 1000); }, "DF 00 0B"},
        {"setDefaultAppSetting", [](VRD5300Handle* h) { return VRD5300_setDefaultAppSetting(h, 5300, DEV, T); }, "DF 00 00"},
        {"setDefaultEolSetting", [](VRD5300Handle* h) { return VRD5300_setDefaultEolSetting(h, 5300, DEV, T); }, "DF 00 E7"},
        {"getSerialNumber", [](VRD5300Handle* h) { return VRD5300_getSerialNumber(h, &u32, DEV, T); }, "D2 00 00"},
        {"setSerialNumber", [](VRD5300Handle* h) { return VRD5300_setSerialNumber(h, 123456, DEV, T); }, "D3 00 00 00 01 E2 40"},
        {"getProductInfo", [](VRD5300Handle* h) { return VRD5300_getProductInfo(h, &u16, DEV, T); }, "D6 01 04"},
        {"getFirmwareVersion", [](VRD5300Handle* h) { return VRD5300_getFirmwareVersion(h, &u16, &u16b, &u16c, DEV, T); }, "D6 01 01"},
        {"getHardwareVersion", [](VRD5300Handle* h) { return VRD5300_getHardwareVersion(h, &u16, &u16b, &u16c, DEV, T); }, "D6 01 03"},
        {"getTargetList", [](VRD5300Handle* h) { return VRD5300_getTargetList(h, &list, DEV, T); }, "DA"},
        {"getRawData", [](VRD5300Handle* h) { return VRD5300_getRawData(h, &raw, DEV, T); }, "E0 00 02"},
        {"initSystem", [](VRD5300Handle* h) { VRD5300_exitSystem(h, DEV); return VRD5300_initSystem(h, DEV, T); }, "D6 01 04"},
        {"resetSensor", [](VRD5300Handle* h) { return VRD5300_resetSensor(h, DEV); }, "BC 00 01"},
        {"goToBootMode", [](VRD5300Handle* h) { return VRD5300_goToBootMode(h, DEV, T); }, "DE FF FF"},
        {"setDeviceAddress", [](VRD5300Handle* h) { return VRD5300_setDeviceAddress(h, 101, DEV, T); }, "D3 00 01 00 65"},
    };
    return table;
}

}  // namespace

// Most tests share one simulator and one open handle, so a test must leave the port usable and
// must not count on values an earlier one set. The tests that hang up the line or flood it start a
// simulator of their own, which keeps the shared line out of it.
class tst_VRD5300_sim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void requestBytes_data();
    void requestBytes();
    void decodesSettings();
    void decodesIdentity();
    void decodesAcquisitionAndRf();
    void decodesParameters();
    void targetList();
    void rawData();
    void flashStoreReportsStatus();
    void lineFaults_data();
    void lineFaults();
    void deviceLifecycle();
    void defaultSettingRegistersAddress();
    void nullArgumentsSendNothing();
    void cwFrequencyOutOfRangeSendsNothing();
    void resetWithoutAnswer();
    void hangupGivesErrorsThenCloses();
    void babblingLineEndsSoon();

private:
    // Created in initTestCase and deleted in cleanupTestCase.
    SimModule* m_sim = nullptr;
    // Open on m_sim's port for the whole run. It stays null if the set-up stops before the port is
    // opened, and cleanupTestCase then skips the close.
    VRD5300Handle* m_h = nullptr;
};

// Runs once, before all tests. Qt Test runs none of the test functions if a check in here fails,
// so they can use m_sim and m_h without testing them.
void tst_VRD5300_sim::initTestCase()
{
    m_sim = new SimModule;
    QVERIFY(m_sim->start());
    // Kept in a local because the call below takes a raw pointer into these bytes together with
    // their length.
    const QByteArray name = m_sim->portName().toUtf8();
    QCOMPARE(int(VRD5300_initComPort(&m_h, name.constData(), name.size(), VRD5300_BAUDRATE_256000)), 0);
    QVERIFY(m_h);
}

void tst_VRD5300_sim::cleanupTestCase()
{
    // Closed while the simulator still holds the other end, so this is a close on a live line.
    // Closing after the line is lost is checked in hangupGivesErrorsThenCloses.
    if (m_h)
        QCOMPARE(int(VRD5300_exitComPort(m_h)), 0);
    delete m_sim;
}

// Qt Test calls this before every test function and again before every data row, so each row of
// requestBytes and lineFaults starts from here.
void tst_VRD5300_sim::init()
{
    // Undoes what a test can leave behind that would stop the next one from getting answers: a
    // pending fault, boot mode, or another address. Values such as the serial number or the target
    // count are not reset, so a test that checks them has to set them itself.
    if (!m_sim->ok("fault clear") || !m_sim->ok("set bootmode 0") || !m_sim->ok("set address 100"))
        QFAIL("simulator not ready");
    // Taking the requests also empties the record, so a test counts only what it sent itself.
    // Control commands given through ok() are not in that record.
    m_sim->takeRequests();
}

void tst_VRD5300_sim::requestBytes_data()
{
    // A row carries only an index into commands(); the call and the expected bytes are looked up
    // when the row runs.
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < commands().size(); ++i)
        QTest::newRow(commands()[i].name) << int(i);
}

void tst_VRD5300_sim::requestBytes()
{
    QFETCH(int, row);
    const Command& c = commands()[size_t(row)];
    // The command has to succeed as well: right request bytes with an answer that the library
    // rejects would still fail the row.
    QCOMPARE(c.call(m_h), 0);
    const QStringList sent = m_sim->takeRequests();
    // The whole list is compared, so the command must send exactly one telegram. A repeated or
    // additional request fails just as a wrong byte does.
    QCOMPARE(sent, QStringList{SimModule::hex(TestBytes::request(c.payload))});
}

// Getters and setters are each checked against the simulator's own value, not only against each
// other. A mistake made the same way in both directions would cancel out in a plain write and read
// back.
void tst_VRD5300_sim::decodesSettings()
{
    // `key` is the simulator's name for the setting, used both to set it and to read it back. The
    // function pointers let all the float settings run through the same loop.
    struct F {
        const char* key;
        VRD5300_Result_t (*get)(VRD5300Handle*, float*, uint8_t, uint32_t);
        VRD5300_Result_t (*set)(VRD5300Handle*, float, uint8_t, uint32_t);
    } floats[] = {
        {"velocitylower", VRD5300_getVelocityLowerBound, VRD5300_setVelocityLowerBound},
        {"velocityupper", VRD5300_getVelocityUpperBound, VRD5300_setVelocityUpperBound},
        {"rangelower", VRD5300_getRangeLowerBound, VRD5300_setRangeLowerBound},
        {"rangeupper", VRD5300_getRangeUpperBound, VRD5300_setRangeUpperBound},
        {"signallower", VRD5300_getSignalMagnitudeLowerBound, VRD5300_setSignalMagnitudeLowerBound},
        {"signalupper", VRD5300_getSignalMagnitudeUpperBound, VRD5300_setSignalMagnitudeUpperBound},
        {"thresholdbeta", VRD5300_getDetectionThresholdBeta, VRD5300_setDetectionThresholdBeta},
    };
    float v = 0;
    for (const F& s : floats) {
        QVERIFY(m_sim->ok(QStringLiteral("set %1 42.5").arg(s.key)));
        // 42.5 and the -3.25 below are exact in binary floating point, so no rounding blurs the
        // comparison.
        QCOMPARE(int(s.get(m_h, &v, DEV, T)), 0);
        QCOMPARE(v, 42.5f);
        QCOMPARE(int(s.set(m_h, -3.25f, DEV, T)), 0);
        QCOMPARE(m_sim->value(s.key).toFloat(), -3.25f);
    }
    uint16_t w = 0;
    QVERIFY(m_sim->ok("set falsealarm 1"));
    QCOMPARE(int(VRD5300_getFalseAlarmSuppression(m_h, &w, DEV, T)), 0);
    QCOMPARE(w, uint16_t(1));
    // w still holds 1 from the read above, so the 3 expected below can only come from the new
    // answer.
    QCOMPARE(int(VRD5300_setFrequencyChannel(m_h, 3, DEV, T)), 0);
    QCOMPARE(int(VRD5300_getFrequencyChannel(m_h, &w, DEV, T)), 0);
    QCOMPARE(w, uint16_t(3));
}

void tst_VRD5300_sim::decodesIdentity()
{
    QVERIFY(m_sim->ok("set serial 123456"));
    QVERIFY(m_sim->ok("set productcode 5300"));
    QVERIFY(m_sim->ok("set fwversion 1.0.7"));
    // 65535 is the largest 16-bit value; decoded as signed it would come out as -1. The three
    // different numbers also show up any swap between the out-parameters.
    QVERIFY(m_sim->ok("set hwversion 65535.2.3"));
    uint32_t serial = 0;
    uint16_t a = 0, b = 0, c = 0, product = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
    QCOMPARE(serial, 123456u);
    QCOMPARE(int(VRD5300_getProductInfo(m_h, &product, DEV, T)), 0);
    QCOMPARE(product, uint16_t(5300));
    QCOMPARE(int(VRD5300_getFirmwareVersion(m_h, &a, &b, &c, DEV, T)), 0);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({1, 0, 7}));
    QCOMPARE(int(VRD5300_getHardwareVersion(m_h, &a, &b, &c, DEV, T)), 0);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({65535, 2, 3}));
    // The top bit is set and all four bytes differ, so a signed conversion or a wrong byte order
    // would change the decimal 4275878552 that the simulator reports.
    QCOMPARE(int(VRD5300_setSerialNumber(m_h, 0xFEDCBA98u, DEV, T)), 0);
    QCOMPARE(m_sim->value("serial"), QString::number(0xFEDCBA98u));

    // a new address: the module answers there, and the old one is silent
    QCOMPARE(int(VRD5300_setDeviceAddress(m_h, 101, DEV, T)), 0);
    // The answer has to be accepted from address 101 now, the address given in this call. init()
    // moves the module back to 100 before the next test.
    QCOMPARE(int(VRD5300_getProductInfo(m_h, &product, 101, T)), 0);
    // Silence is expected here and the call waits out its whole time-out, so a short one of 50 ms
    // is used.
    QCOMPARE(int(VRD5300_getProductInfo(m_h, &product, DEV, 50)), int(VRD5300_ERR_NO_VALID_ANSWER));
}

void tst_VRD5300_sim::decodesAcquisitionAndRf()
{
    // Negative on purpose: -250 travels as FF 06 and would read as 65286 if the sign were lost.
    // The blockage level of -2 does the same for the 32-bit value.
    QVERIFY(m_sim->ok("set temperature -250"));
    QVERIFY(m_sim->ok("set temperature2 5"));
    QVERIFY(m_sim->ok("set blockagelevel -2"));
    QVERIFY(m_sim->ok("set txantenna 0"));
    int16_t temp = 0;
    uint16_t second = 0;
    int32_t level = 0;
    // Starts at a value that is neither antenna, so an out-parameter that was not written cannot
    // pass for the expected 0.
    uint8_t antenna = 9;
    QCOMPARE(int(VRD5300_readDSPTemperature(m_h, &temp, &second, DEV, T)), 0);
    QCOMPARE(temp, int16_t(-250));
    QCOMPARE(second, uint16_t(5));
    QCOMPARE(int(VRD5300_getBlockageLevel(m_h, &level, DEV, T)), 0);
    QCOMPARE(level, -2);
    QCOMPARE(int(VRD5300_getTxAntenna(m_h, &antenna, DEV, T)), 0);
    QCOMPARE(antenna, uint8_t(0));
    QCOMPARE(int(VRD5300_setTxAntenna(m_h, 1, DEV, T)), 0);
    QCOMPARE(int(VRD5300_getTxAntenna(m_h, &antenna, DEV, T)), 0);
    QCOMPARE(antenna, uint8_t(1));
    QCOMPARE(int(VRD5300_setCwFrequency(m_h, 24.15f, DEV, T)), 0);
    // The nearest float to 24.15 is about 24.1499996. Times a million that is 24149999.6, and the
    // fraction is dropped. Rounding, or multiplying in single precision, would give 24150000
    // instead.
    QCOMPARE(m_sim->value("cwfrequency"), QString("24149999"));
    // Stopping first means that the start below has to turn a 0 into a 1, so both commands are
    // seen to have an effect.
    QCOMPARE(int(VRD5300_StopAcquisition(m_h, DEV, T)), 0);
    QCOMPARE(m_sim->value("acquisition"), QString("0"));
    QCOMPARE(int(VRD5300_StartAcquisition(m_h, DEV, T)), 0);
    QCOMPARE(m_sim->value("acquisition"), QString("1"));

    QVERIFY(m_sim->ok("set rawbin 16"));
    uint16_t bin = 16;
    VRD5300_FskAmpNoisePhase r{};
    // A marker that must survive the call.
    r.peakBin = 777;
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, &bin, &r, DEV, T)), 0);
    QCOMPARE(bin, uint16_t(16));
    QCOMPARE(r.peakBin, uint16_t(777));  // the bin travels through binInOut only
    QVERIFY(r.amplitude > r.noise);
}

void tst_VRD5300_sim::decodesParameters()
{
    // The number in the key is the parameter's id on the wire: PARAM_DETECTION_LINEAR_BIN goes out
    // as 00 00 00 03.
    QVERIFY(m_sim->ok("set param.3 5"));
    uint16_t v = 0;
    QCOMPARE(int(VRD5300_getParameterUI16(m_h, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, PARAM_DETECTION_LINEAR_BIN, &v, DEV, T)), 0);
    QCOMPARE(v, uint16_t(5));
    // A negative value passes through the unsigned 16-bit parameter as its two's complement: -3
    // becomes FF FD and is read back below as 65533.
    QCOMPARE(int(VRD5300_setParameterUI16(m_h, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, PARAM_BLOCKAGE_STATIC_REF_I, uint16_t(-3), DEV, T)), 0);
    QCOMPARE(int(VRD5300_getParameterUI16(m_h, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, PARAM_BLOCKAGE_STATIC_REF_I, &v, DEV, T)), 0);
    QCOMPARE(v, uint16_t(65533));
    float x = 0;
    QCOMPARE(int(VRD5300_setParameterF32(m_h, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, PARAM_MAX_RANGE, 50.0f, DEV, T)), 0);
    QCOMPARE(int(VRD5300_getParameterF32(m_h, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, PARAM_MAX_RANGE, &x, DEV, T)), 0);
    QCOMPARE(x, 50.0f);
}

void tst_VRD5300_sim::targetList()
{
    VRD5300_TargetList_t l;
    // A known pattern, so that bytes the library leaves alone can be told from bytes it writes.
    std::memset(&l, 0xAB, sizeof l);
    QVERIFY(m_sim->ok("set targets 0"));
    QVERIFY(m_sim->ok("set blockage 1"));
    QVERIFY(m_sim->ok("set status1 7"));
    QVERIFY(m_sim->ok("set status3 9"));
    QCOMPARE(int(VRD5300_getTargetList(m_h, &l, DEV, T)), 0);
    QCOMPARE(l.nrOfTargets, uint16_t(0));
    QCOMPARE(l.headerWord1, uint16_t(7));
    QVERIFY(l.blockageFlag != 0);
    QCOMPARE(l.headerWord3, uint16_t(9));
    // With no targets in the answer, the target array must keep the pattern in every byte; only
    // the header fields are filled.
    unsigned char untouched[sizeof l.targets];
    std::memset(untouched, 0xAB, sizeof untouched);
    QVERIFY(std::memcmp(l.targets, untouched, sizeof untouched) == 0);

    QVERIFY(m_sim->ok("set blockage 0"));
    QVERIFY(m_sim->ok("set targets 20"));
    QCOMPARE(int(VRD5300_getTargetList(m_h, &l, DEV, T)), 0);
    QCOMPARE(l.nrOfTargets, uint16_t(20));
    QCOMPARE(l.blockageFlag, uint16_t(0));
    // Every entry up to the count must be filled. One that still held the 0xAB pattern would read
    // as a negative float and fail the lower limit.
    for (int i = 0; i < 20; ++i)
        QVERIFY(l.targets[i].range > 0.0f && l.targets[i].range < 1000.0f);
}

void tst_VRD5300_sim::rawData()
{
    VRD5300_RawData_t d;
    // The pattern marks samples that the answer does not cover; each untouched 16-bit value reads
    // as 0x5A5A.
    std::memset(&d, 0x5A, sizeof d);
    QVERIFY(m_sim->ok("set rawsamples 100"));
    QVERIFY(m_sim->ok("set rawheader 2"));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), 0);
    QCOMPARE(d.nrOfSamples, uint16_t(100));
    QCOMPARE(d.headerWord, uint16_t(2));
    // The reserved words held 0x5A5A before the call, so zero here means that they were really
    // written.
    QCOMPARE(d.reserved1, uint16_t(0));
    QCOMPARE(d.reserved2, uint16_t(0));
    // Guards against a decoder that fills every entry from the same sample: at least one entry
    // must differ from the first.
    bool varies = false;
    for (int i = 1; i < 100; ++i)
        varies |= d.fa[i].real != d.fa[0].real || d.fb[i].imag != d.fb[0].imag;
    QVERIFY(varies);
    QCOMPARE(d.fa[100].real, int16_t(0x5A5A));  // beyond the count: untouched
    QCOMPARE(d.fb[255].imag, int16_t(0x5A5A));

    // A header value of 3 is refused although the telegram itself arrives intact. The record is
    // compared with a copy to show that the refusal happens before anything is written into it.
    QVERIFY(m_sim->ok("set rawheader 3"));
    VRD5300_RawData_t before = d;
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), int(VRD5300_ERR_RAW_DATA_FORMAT));
    QVERIFY(std::memcmp(&before, &d, sizeof d) == 0);
    // Back to a header the library accepts. init() does not reset this value, and the raw data
    // calls in later tests would otherwise fail.
    QVERIFY(m_sim->ok("set rawheader 0"));
    QVERIFY(m_sim->ok("set rawsamples 256"));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), 0);
    QCOMPARE(d.nrOfSamples, uint16_t(256));
    // a null record is found only after the exchange
    QCOMPARE(int(VRD5300_getRawData(m_h, nullptr, DEV, T)), int(VRD5300_ERR_INVALID_ARGUMENT));
    // One request for each of the four calls: 100 samples, the refused header, 256 samples and the
    // null record. The fourth shows that the null pointer did not stop the request.
    QCOMPARE(m_sim->takeRequests().size(), 4);
}

void tst_VRD5300_sim::flashStoreReportsStatus()
{
    QVERIFY(m_sim->ok("set flashstatus 7"));
    // Preset to something other than the expected status. The store's own status arrives through
    // this parameter, while the function still returns 0 for a status of 7.
    uint8_t status = 0xFF;
    QCOMPARE(int(VRD5300_EEPROM_WriteBufferToFlash(m_h, &status, DEV, 1000)), 0);
    QCOMPARE(status, uint8_t(7));
}

void tst_VRD5300_sim::lineFaults_data()
{
    // Each row names a simulator fault and the result expected from three calls under it: serial
    // number, target list and raw data.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("getter");
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("raw");
    const int ok = 0, none = VRD5300_ERR_NO_VALID_ANSWER, refused = VRD5300_ERR_NEGATIVE_ANSWER;
    QTest::newRow("silent") << "silent" << none << none << none;
    // With T at 300, a delay of 100 is in time, while the 700 of the next row comes about 400 ms
    // after the call has given up.
    QTest::newRow("late but in time") << "delay 100" << ok << ok << ok;
    QTest::newRow("too late") << "delay 700" << none << none << none;
    // A refusal is a valid telegram and has its own code. Damaged, cut off or absent answers all
    // end as "no valid answer".
    QTest::newRow("refuse") << "refuse" << refused << refused << refused;
    QTest::newRow("checksum") << "checksum" << none << none << none;
    // In this row and the next two the real answer still arrives whole, so the call must find it
    // in spite of the fault.
    QTest::newRow("noise") << "noise" << ok << ok << ok;
    QTest::newRow("stray") << "stray" << ok << ok << ok;
    QTest::newRow("chunks") << "chunks" << ok << ok << ok;
    QTest::newRow("truncate") << "truncate" << none << none << none;
    QTest::newRow("garbage") << "garbage" << none << none << none;
}

void tst_VRD5300_sim::lineFaults()
{
    QFETCH(QString, fault);
    QFETCH(int, getter);
    QFETCH(int, targets);
    QFETCH(int, raw);
    QVERIFY(m_sim->ok("set serial 4711"));
    QVERIFY(m_sim->ok("set targets 3"));
    // 800 ms is longer than the longest delay of 700, so an answer that missed its call cannot be
    // taken for the answer to the next one.
    const int settle = fault.startsWith("delay") ? 800 : 0;  // let a late answer arrive and drain
    VRD5300_TargetList_t l{};
    VRD5300_RawData_t d{};
    // Starts at 1 so that a failed call can be seen to leave the out-parameter alone.
    uint32_t serial = 1;
    // The 1 limits the fault to one answer. It is therefore armed again before each of the calls,
    // and the last call of the test gets a normal answer.
    QVERIFY(m_sim->ok("fault " + fault + " 1"));
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), getter);
    QCOMPARE(serial, getter == 0 ? 4711u : 1u);
    QTest::qWait(settle);
    QVERIFY(m_sim->ok("fault " + fault + " 1"));
    QCOMPARE(int(VRD5300_getTargetList(m_h, &l, DEV, T)), targets);
    // The list starts zeroed, so after a failure the count must still be 0 and not a part of a
    // rejected answer.
    QCOMPARE(l.nrOfTargets, uint16_t(targets == 0 ? 3 : 0));
    QTest::qWait(settle);
    QVERIFY(m_sim->ok("fault " + fault + " 1"));
    QCOMPARE(int(VRD5300_getRawData(m_h, &d, DEV, T)), raw);
    QTest::qWait(settle);
    // the line recovers
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
    QCOMPARE(serial, 4711u);
}

void tst_VRD5300_sim::deviceLifecycle()
{
    // The result is ignored because the address may or may not be registered by now, depending on
    // which tests ran before.
    VRD5300_exitSystem(m_h, DEV);
    m_sim->takeRequests();
    // Nothing registers address 42, so there is nothing to release, and the call must find that
    // out without asking the module.
    QCOMPARE(int(VRD5300_exitSystem(m_h, 42)), int(VRD5300_ERR_INVALID_ARGUMENT));
    QCOMPARE(m_sim->takeRequests().size(), 0);
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), 0);
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), int(VRD5300_ERR_DEVICE_ALREADY_INITIALISED));
    // One request for two calls: the second was turned away by the library's own register before
    // anything was sent.
    QCOMPARE(m_sim->takeRequests().size(), 1);
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), 0);
    // Leaving a device only drops its registration; the module is not told.
    QCOMPARE(m_sim->takeRequests().size(), 0);
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), 0);
    QCOMPARE(m_sim->takeRequests().size(), 1);
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), 0);

    // no product code, no registration
    QVERIFY(m_sim->ok("fault refuse 1"));
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), int(VRD5300_ERR_PRODUCT_INFO_FAILED));
    QVERIFY(m_sim->ok("fault truncate 1"));
    // A refused and a cut-off product query both come back as the product information error, not
    // as the line error that a plain getter would give.
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), int(VRD5300_ERR_PRODUCT_INFO_FAILED));
    // The address cannot be released, which proves that neither failed attempt registered it.
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), int(VRD5300_ERR_INVALID_ARGUMENT));
}

// Storing default settings registers the address as a side effect, just as initSystem does, but
// only if the module accepts the command.
void tst_VRD5300_sim::defaultSettingRegistersAddress()
{
    // Starts from an unregistered address; otherwise the check after the refused command would
    // find an old registration.
    VRD5300_exitSystem(m_h, DEV);
    QVERIFY(m_sim->ok("fault refuse 1"));
    QCOMPARE(int(VRD5300_setDefaultEolSetting(m_h, 5300, DEV, T)), int(VRD5300_ERR_NEGATIVE_ANSWER));
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), int(VRD5300_ERR_INVALID_ARGUMENT));
    QCOMPARE(int(VRD5300_setDefaultAppSetting(m_h, 5300, DEV, T)), 0);
    // Already initialised, although initSystem has not succeeded in this test: the registration
    // came from the call above.
    QCOMPARE(int(VRD5300_initSystem(m_h, DEV, T)), int(VRD5300_ERR_DEVICE_ALREADY_INITIALISED));
    QCOMPARE(int(VRD5300_exitSystem(m_h, DEV)), 0);
}

void tst_VRD5300_sim::nullArgumentsSendNothing()
{
    float f1 = 0;
    uint16_t w = 0;
    uint8_t b = 0;
    // The bare 35 pins the numeric code itself, so renumbering the result codes would fail here.
    QCOMPARE(int(VRD5300_getRangeLowerBound(nullptr, &f1, DEV, T)), 35);
    QCOMPARE(int(VRD5300_getRangeLowerBound(m_h, nullptr, DEV, T)), 35);
    // Only the middle pointer is null, so checking just the first out-parameter would not be
    // enough.
    QCOMPARE(int(VRD5300_getFirmwareVersion(m_h, &w, nullptr, &w, DEV, T)), 35);
    QCOMPARE(int(VRD5300_readDSPTemperature(m_h, nullptr, &w, DEV, T)), 35);
    QCOMPARE(int(VRD5300_EEPROM_WriteBufferToFlash(m_h, nullptr, DEV, T)), 35);
    QCOMPARE(int(VRD5300_getTxAntenna(m_h, nullptr, DEV, T)), 35);
    QCOMPARE(int(VRD5300_getTargetList(m_h, nullptr, DEV, T)), 35);
    // Tried with a null handle only. On an open handle a null raw data record is noticed after the
    // exchange, and that request would upset the count at the end.
    QCOMPARE(int(VRD5300_getRawData(nullptr, nullptr, DEV, T)), 35);
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, &w, nullptr, DEV, T)), 35);
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(m_h, nullptr, &fsk, DEV, T)), 35);
    QCOMPARE(int(VRD5300_resetSensor(nullptr, DEV)), 35);
    QCOMPARE(int(VRD5300_initSystem(nullptr, DEV, T)), 35);
    QCOMPARE(int(VRD5300_exitSystem(nullptr, DEV)), 35);
    QCOMPARE(int(VRD5300_exitComPort(nullptr)), 35);
    QCOMPARE(int(VRD5300_setDefaultAppSetting(nullptr, 1, DEV, T)), 35);
    QCOMPARE(int(VRD5300_getHardwareVersion(m_h, nullptr, &w, &w, DEV, T)), 35);
    (void)b;
    // One check for all the calls above: none of them may have put a telegram on the line.
    QCOMPARE(m_sim->takeRequests().size(), 0);
}

void tst_VRD5300_sim::cwFrequencyOutOfRangeSendsNothing()
{
    // NaN, infinity and numbers too large for the target type have no defined conversion to an
    // integer in C++, so they must be caught beforehand. Even before scaling, 1e19 is beyond a
    // signed 64-bit integer, which ends near 9.22e18.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 1e19f})
        QCOMPARE(int(VRD5300_setCwFrequency(m_h, bad, DEV, T)), int(VRD5300_ERR_INVALID_ARGUMENT));
    QCOMPARE(m_sim->takeRequests().size(), 0);
    // A negative frequency within range is passed on: -1.0 becomes -1000000, which is FF F0 BD C0
    // in two's complement.
    QCOMPARE(int(VRD5300_setCwFrequency(m_h, -1.0f, DEV, T)), 0);
    QCOMPARE(m_sim->takeRequests(), QStringList{SimModule::hex(TestBytes::request("D1 ED 92 FF F0 BD C0"))});
}

// A reset counts as done once its request is out; a module that stays silent afterwards is no
// error. Compare the hang-up test below, where the line itself is gone and the same call fails.
void tst_VRD5300_sim::resetWithoutAnswer()
{
    QVERIFY(m_sim->ok("fault silent 1"));
    QCOMPARE(int(VRD5300_resetSensor(m_h, DEV)), 0);
    QCOMPARE(m_sim->takeRequests(), QStringList{SimModule::hex(TestBytes::request("BC 00 01"))});
    // and answered or not, the line is usable afterwards
    uint32_t serial = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(m_h, &serial, DEV, T)), 0);
}

void tst_VRD5300_sim::hangupGivesErrorsThenCloses()
{
    SimModule sim;
    QVERIFY(sim.start());
    const QByteArray name = sim.portName().toUtf8();
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(VRD5300_initComPort(&h, name.constData(), name.size(), VRD5300_BAUDRATE_115200)), 0);
    uint32_t serial = 0;
    // One good exchange first, so that the errors below can only come from the hang-up.
    QCOMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, T)), 0);
    QVERIFY(sim.ok("fault hangup"));
    // every command reports the lost line, the reset too (it expects no answer,
    // but a line that is gone is no silent module)
    VRD5300_TargetList_t l{};
    // Repeated to show that the loss is reported every time and not just by the first call that
    // notices it.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(int(VRD5300_resetSensor(h, DEV)), int(VRD5300_ERR_NO_VALID_ANSWER));
        QCOMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, T)), int(VRD5300_ERR_NO_VALID_ANSWER));
        QCOMPARE(int(VRD5300_getTargetList(h, &l, DEV, T)), int(VRD5300_ERR_NO_VALID_ANSWER));
        QCOMPARE(int(VRD5300_StartAcquisition(h, DEV, T)), int(VRD5300_ERR_NO_VALID_ANSWER));
    }
    // A lost line must not keep the port from being closed.
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

void tst_VRD5300_sim::babblingLineEndsSoon()
{
    // A line that never falls quiet: the call gives up on waiting for quiet
    // after its time-out and on collecting after its time-out plus the line
    // time of its answer, far from the seconds a babbling line used to cost.
    SimModule sim;
    QVERIFY(sim.start());
    // The same rate as the port is opened with below, so the junk comes in at the pace of a real
    // line.
    QVERIFY(sim.ok("set linerate 256000"));
    const QByteArray name = sim.portName().toUtf8();
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(VRD5300_initComPort(&h, name.constData(), name.size(), VRD5300_BAUDRATE_256000)), 0);
    QVERIFY(sim.ok("fault babble"));
    constexpr uint32_t timeout = 100;
    VRD5300_RawData_t d{};
    VRD5300_TargetList_t l{};
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // mostly 27; now and then the junk holds a telegram with a right
        // checksum by chance, which its checks then refuse
        QVERIFY(VRD5300_getRawData(h, &d, DEV, timeout) != VRD5300_OK);
        QVERIFY(VRD5300_getTargetList(h, &l, DEV, timeout) != VRD5300_OK);
        // about 2 x 310 ms; a generous bound, well below the 2 s each call took before
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    }
    QVERIFY(sim.ok("fault babble off"));
    uint32_t serial = 0;
    // The first calls may still meet leftover junk, so the command is sent again until it succeeds
    // or Qt's own time limit runs out. What counts is that the port recovers without being
    // reopened.
    QTRY_COMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, T)), 0);
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

// The guiless main sets up a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_VRD5300_sim)
#include "tst_VRD5300_sim.moc"

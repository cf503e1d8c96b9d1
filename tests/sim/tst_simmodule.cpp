// The simulated module driven over its pseudo-terminal with raw bytes: every
// request telegram and every expected answer below is written out by hand.
#include "HostLine.h"
#include "SimModule.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <csignal>
#include <memory>

namespace {

// Counterpart of SimModule::hex, which turns bytes into upper-case text. The tests compare in that
// text form where a failure should print a readable telegram.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Joins two bytes, high byte first: 01 2C gives 300. The casts to quint8 matter because char may
// be signed, and a byte such as FB would otherwise be sign-extended and spoil the upper half. The
// caller must make sure that pos + 1 lies inside the array.
quint16 be16(const QByteArray& b, int pos)
{
    return quint16(quint8(b[pos]) << 8 | quint8(b[pos + 1]));
}

// Builds the 32-bit pattern from two big-endian halves and copies it into a float, so 41 F0 00 00
// becomes 30.0. The first half is widened before the shift, since a promoted quint16 shifted by 16
// could overflow int. memcpy avoids reading an integer through a float pointer.
float beFloat(const QByteArray& b, int pos)
{
    const quint32 bits = quint32(be16(b, pos)) << 16 | be16(b, pos + 2);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Sum of bytes from..to modulo 256.
quint8 sum8(const QByteArray& b, int from, int to)
{
    // Both ends are included. Short telegrams (68 L L 68) are summed from byte 4, long ones (A2)
    // from byte 1, and in both the sum stops just before the checksum byte.
    unsigned s = 0;
    for (int i = from; i <= to; ++i)
        s += quint8(b[i]);
    return quint8(s);
}

// Short form: 68, the length twice, 68, the counted bytes, checksum, 16. Here 05 counts 64 01 D6
// 01 04, whose sum 140 hex leaves the checksum 40. The first two counted bytes are receiver and
// sender, so a request to module 100 starts 64 01 and its answer 01 64.
const QByteArray productInfo = hex("680505686401D601044016");
const QByteArray productInfoAnswer = hex("680505680164D614B40316");
// The answer to a request that is well framed but cannot be carried out: FD stands where the
// answer's command byte would be, with no data behind it.
const QByteArray refusal = hex("680303680164FD6216");
const QByteArray targetListRequest = hex("680303686401DA3F16");
const QByteArray rawRequest = hex("680505686401E000024716");

constexpr double pi = 3.14159265358979323846;

}  // namespace

// Each test function, and each data row, gets a fresh simulator and an open line from init().
// Tests reach the module in two ways: telegrams through `line`, and text commands through `sim`,
// where ok() and command() change the state or inject faults and value() reads it back. Checking
// one way against the other shows that both act on the same state.
class TestSimModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimModule> sim;
    // Declared after `sim` so that it is destroyed first, which closes the host's end before the
    // simulator goes away.
    std::unique_ptr<HostLine> line;

    // Also called within a test to start over with other arguments. The host's end is closed
    // before the old simulator is replaced. HostLine blocks this thread without running an event
    // loop, so the simulator must be able to answer without one here. A failing QVERIFY leaves
    // only this helper; the calling test goes on.
    void startSim(const QStringList& args = {})
    {
        line.reset();
        sim.reset(new SimModule(args));
        QVERIFY(sim->start());
        line.reset(new HostLine);
        QVERIFY(line->open(sim->portName()));
    }

    // Nothing comes back within a short while.
    bool silent(const QByteArray& request)
    {
        // A failed write yields false, so a broken line is not mistaken for a silent module. Both
        // limits are 250 ms, because the default wait for a first byte would cost three seconds
        // per call.
        return line->write(request) && line->read(1, 250, 250).isEmpty();
    }

    // 334 bytes are a 12-byte head, 20 slots of 16 bytes, the checksum and the end byte. Asking
    // for exactly that many lets the read return at once instead of waiting out the idle time.
    // Every call is a real request and moves the targets on.
    QByteArray targetList()
    {
        return line->exchange(targetListRequest, 334);
    }

private slots:
    void init() { startSim(); }
    void cleanup()
    {
        // Host end first, as in startSim(). Resetting an empty pointer does nothing, so a test may
        // call this itself and the framework can still call it again afterwards.
        line.reset();
        sim.reset();
    }

    void answersEveryRequest_data();
    void answersEveryRequest();
    void logsRequestsAndReassemblesSplitOnes();
    void keepsSettingsUntilResetUnlessStored();
    void changesItsAddress();
    void bootModeSilencesTheModule();
    void parametersKeepSignedPatternsAndCanBeAltered();
    void targetListMovesAndCarriesBlockage();
    void rawDataHoldsTheChosenTones();
    void rawRecordsQueueOnePerRequest();
    void measuresAtTheRequestedBin();
    void faults_data();
    void faults();
    void faultCountsDown();
    void hangupTakesTheLineAway();
    void babbleNeverFallsSilent();
    void controlErrors_data();
    void controlErrors();
    void standaloneEndsCleanlyOnSignal();
};

// Every row runs against a fresh module, so the answers show start-up values and no row depends on
// an earlier one. When a default changes, both the value bytes and the checksum of its row have to
// change. An empty answer means that the module must stay silent.
void TestSimModule::answersEveryRequest_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("reset") << hex("680505686401BC00012216") << hex("680505680164BC00012216");
    QTest::newRow("start acquisition") << hex("680505686401D100003616") << hex("680505680164D100003616");
    QTest::newRow("stop acquisition") << hex("680505686401D100013716") << hex("680505680164D100013716");
    QTest::newRow("dsp temperature") << hex("680505686401D101094016") << hex("680707680164D1092900006816");
    QTest::newRow("get tx antenna") << hex("680505686401D1ED224516") << hex("680606680164D1ED22014616");
    QTest::newRow("set tx antenna") << hex("680606686401D1ED23014716") << hex("680505680164D1ED234616");
    QTest::newRow("frequency status") << hex("680505686401D1ED8DB016")
                                      << hex("681212680164D1ED8D01701E480000000000000000018816");
    QTest::newRow("mmic temperature") << hex("680505686401D1ED90B316") << hex("680707680164D10C1C00005E16");
    QTest::newRow("frequency regulation") << hex("680606686401D1ED9101B516") << hex("680505680164D1ED91B416");
    QTest::newRow("cw frequency") << hex("680909686401D1ED9201701E488C16") << hex("680505680164D1ED92B516");
    QTest::newRow("blockage level") << hex("680505686401D1ED93B616") << hex("680707680164D1000000003616");
    // 00 01 E2 40 is 123456, the same serial that value("serial") reports after a reset.
    QTest::newRow("get serial") << hex("680505686401D200003716") << hex("680707680164D20001E2405A16");
    QTest::newRow("set serial") << hex("680909686401D300000001E2405B16") << hex("680505680164D300003816");
    QTest::newRow("set hardware serial") << hex("680909686401D30015000000075416") << hex("680505680164D300154D16");
    // Limits travel as big-endian floats: C2 48 00 00 is -50 and 42 48 00 00 in the next row is
    // 50.
    QTest::newRow("velocity lower") << hex("680505686401D400003916") << hex("680707680164D4C24800004316");
    QTest::newRow("velocity upper") << hex("680505686401D400013A16") << hex("680707680164D442480000C316");
    QTest::newRow("range lower") << hex("680505686401D400023B16") << hex("680707680164D43F0000007816");
    QTest::newRow("range upper") << hex("680505686401D400033C16") << hex("680707680164D442480000C316");
    QTest::newRow("signal lower") << hex("680505686401D400043D16") << hex("680707680164D4000000003916");
    QTest::newRow("signal upper") << hex("680505686401D400053E16") << hex("680707680164D4431600009216");
    QTest::newRow("threshold beta") << hex("680505686401D400063F16") << hex("680707680164D441400000BA16");
    QTest::newRow("false alarm") << hex("680505686401D400074016") << hex("680505680164D400013A16");
    QTest::newRow("channel") << hex("680505686401D400084116") << hex("680505680164D400013A16");
    // A parameter request names the type (B0 for ui16, B1 for f32), then the module number
    // 00000016 and the parameter id, both as 32-bit numbers. The answer carries only the value,
    // here 00 0A for 10.
    QTest::newRow("param ui16 3") << hex("680E0E686401D408B00100000016000000030B16") << hex("680505680164D4000A4316");
    QTest::newRow("param f32 8") << hex("680E0E686401D408B10100000016000000081116") << hex("680707680164D441400000BA16");
    QTest::newRow("set velocity lower") << hex("680909686401D50000C24800004416") << hex("680505680164D500003A16");
    QTest::newRow("set channel") << hex("680707686401D5000800014316") << hex("680505680164D500084216");
    QTest::newRow("set param f32 8") << hex("681212686401D508B1010000001600000008414000009316")
                                     << hex("680505680164D508B1F316");
    QTest::newRow("set param ui16 3") << hex("681010686401D508B0010000001600000003000A1616")
                                      << hex("680505680164D508B0F216");
    QTest::newRow("firmware version") << hex("680505686401D601013D16") << hex("680909680164D60001000000074316");
    QTest::newRow("hardware version") << hex("680505686401D601033F16") << hex("680909680164D60001000000003C16");
    QTest::newRow("product info") << productInfo << productInfoAnswer;
    QTest::newRow("set hardware version") << hex("680B0B686401D701030001000000004116") << hex("680505680164D701034016");
    QTest::newRow("flash store") << hex("680505686401DF000B4F16") << hex("680404680164DF004416");
    QTest::newRow("default app setting") << hex("680505686401DF00004416") << hex("680505680164DF00004416");
    QTest::newRow("default eol setting") << hex("680505686401DF00E72B16") << hex("680505680164DF00E72B16");
    QTest::newRow("unknown sub-code") << hex("680505686401D112347C16") << refusal;
    // Id 3 is readable as ui16 in a row above; asking for it as f32 must be refused rather than
    // converted.
    QTest::newRow("wrong parameter type") << hex("680E0E686401D408B10100000016000000030C16") << refusal;
    QTest::newRow("unknown module") << hex("680E0E686401D408B00100000017000000030C16") << refusal;
    // 14 hex is 20, an id the module does not have.
    QTest::newRow("parameter id 20") << hex("680E0E686401D408B00100000016000000141C16") << refusal;
    // Length and checksum are right, but only two of the float's four bytes are there. The refusal
    // therefore comes from checking the content, not the framing.
    QTest::newRow("setting without its value") << hex("680707686401D50000C2484416") << refusal;
    // A sound telegram, but for module 101 (65 hex). It has to be ignored, not refused, since a
    // refusal would come from a module that was not addressed.
    QTest::newRow("other address") << hex("680505686501D601044116") << QByteArray();
    QTest::newRow("bad checksum") << hex("680505686401D601044116") << QByteArray();
}

void TestSimModule::answersEveryRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    // With no answer expected, one byte is still asked for, so that an unwanted answer is caught.
    // The wait for it is cut to 300 ms.
    const int expected = answer.isEmpty() ? 1 : answer.size();
    QCOMPARE(SimModule::hex(line->write(request) ? line->read(expected, 300, answer.isEmpty() ? 300 : 3000)
                                                 : QByteArray()),
             SimModule::hex(answer));
    // The request is logged even when the module gives no answer to it.
    QCOMPARE(sim->takeRequests(), QStringList{SimModule::hex(request)});
}

void TestSimModule::logsRequestsAndReassemblesSplitOnes()
{
    // Noise, a broken header and a request delivered byte by byte.
    const QByteArray junk = hex("00FF6805066810");
    // In 68 05 06 68 the two lengths differ, so this cannot be a header. The receiver has to drop
    // it and still find the real start that follows directly behind.
    QVERIFY(line->write(junk));
    for (char b : productInfo)
        QVERIFY(line->write(QByteArray(1, b)));
    QCOMPARE(SimModule::hex(line->read(productInfoAnswer.size())), SimModule::hex(productInfoAnswer));
    QCOMPARE(SimModule::hex(line->exchange(targetListRequest, 334).left(4)), QStringLiteral("A20164DA"));
    // Only whole telegrams are logged: the junk is missing and the request sent byte by byte
    // appears once. Taking the list also empties it, as the next check shows.
    QCOMPARE(sim->takeRequests(), (QStringList{SimModule::hex(productInfo), SimModule::hex(targetListRequest)}));
    QCOMPARE(sim->takeRequests(), QStringList());

    // A header that announces a long telegram is given up after a pause.
    QVERIFY(line->write(hex("68FFFF686401")));
    // FF announces 255 bytes that never come. This wait is the pause that makes the receiver give
    // up; without it the next request could be swallowed as part of the unfinished telegram.
    QVERIFY(line->read(1, 300, 300).isEmpty());
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));
}

void TestSimModule::keepsSettingsUntilResetUnlessStored()
{
    // Range upper bound 30.0 and serial 654321 over the line.
    QCOMPARE(SimModule::hex(line->exchange(hex("680909686401D5000341F000006E16"), 11)),
             QStringLiteral("680505680164D500033D16"));
    QCOMPARE(SimModule::hex(line->exchange(hex("680909686401D300000009FBF12D16"), 9)),
             QStringLiteral("680505680164D300003816"));
    // Settings exist twice: the working value changes at once, while the flash copy keeps 50 until
    // a store command.
    QCOMPARE(sim->value("rangeupper"), QStringLiteral("30"));
    QCOMPARE(sim->value("serial"), QStringLiteral("654321"));
    QCOMPARE(sim->value("flash.rangeupper"), QStringLiteral("50"));

    // A reset forgets what was not stored.
    QVERIFY(line->exchange(hex("680505686401BC00012216"), 11).size() == 11);
    QCOMPARE(sim->value("rangeupper"), QStringLiteral("50"));
    QCOMPARE(sim->value("serial"), QStringLiteral("123456"));

    // Stored to flash, the value survives the reset.
    QVERIFY(line->exchange(hex("680909686401D5000341F000006E16"), 11).size() == 11);
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401DF000B4F16"), 10)), QStringLiteral("680404680164DF004416"));
    QCOMPARE(sim->value("flashwrites"), QStringLiteral("1"));
    // Turned off here so that the reset has something to undo: acquisition must come back as 1,
    // although the range bound keeps its stored 30.
    QVERIFY(sim->ok("set acquisition 0"));
    QVERIFY(line->exchange(hex("680505686401BC00012216"), 11).size() == 11);
    QCOMPARE(sim->value("acquisition"), QStringLiteral("1"));
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401D400033C16"), 11)),
             QStringLiteral("680707680164D441F000006A16"));

    // Control-side settings show on the line; a chosen flash status comes back.
    QVERIFY(sim->ok("set temperature -250"));
    // Negative values travel in two's complement: -250 is FF 06.
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401D101094016"), 13)),
             QStringLiteral("680707680164D1FF0600003B16"));
    QVERIFY(sim->ok("set flashstatus 7"));
    // The chosen status is returned as the single data byte behind DF, where a normal store
    // answers 00.
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401DF000B4F16"), 10)), QStringLiteral("680404680164DF074B16"));
    // Acquisition and antenna follow their commands.
    QVERIFY(line->exchange(hex("680505686401D100013716"), 11).size() == 11);
    QCOMPARE(sim->value("acquisition"), QStringLiteral("0"));
    QVERIFY(line->exchange(hex("680606686401D1ED23004616"), 11).size() == 11);
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401D1ED224516"), 12)),
             QStringLiteral("680606680164D1ED22004516"));
    // This is 01 70 1E 48 hex, the number that the frequency status row expects on the line.
    QCOMPARE(sim->value("cwfrequency"), QStringLiteral("24125000"));
}

void TestSimModule::changesItsAddress()
{
    // 65 hex is 101. The confirmation still comes from the old address 64, so the host can match
    // it to its request; the new address counts from the next telegram on.
    QCOMPARE(SimModule::hex(line->exchange(hex("680707686401D3000100659E16"), 11)),
             QStringLiteral("680505680164D300013916"));
    QCOMPARE(sim->value("address"), QStringLiteral("101"));
    QVERIFY(silent(productInfo));
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686501D601044116"), 11)),
             QStringLiteral("680505680165D614B40416"));

    // The same address given at start-up must lead to the same answer as the one set over the
    // line.
    startSim({QStringLiteral("--address"), QStringLiteral("101")});
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686501D601044116"), 11)),
             QStringLiteral("680505680165D614B40416"));
}

void TestSimModule::bootModeSilencesTheModule()
{
    // The command is confirmed before the module goes silent. From then on the line cannot bring
    // it back here, so the test leaves boot mode through the control side.
    QCOMPARE(SimModule::hex(line->exchange(hex("680505686401DEFFFF4116"), 11)),
             QStringLiteral("680505680164DEFFFF4116"));
    QCOMPARE(sim->value("bootmode"), QStringLiteral("1"));
    QVERIFY(silent(productInfo));
    QVERIFY(sim->ok("set bootmode 0"));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));
}

void TestSimModule::parametersKeepSignedPatternsAndCanBeAltered()
{
    // Blockage reference -5 travels as FF FB and reads back as that pattern.
    QCOMPARE(SimModule::hex(line->exchange(hex("681010686401D508B0010000001600000004FFFB0716"), 11)),
             QStringLiteral("680505680164D508B0F216"));
    QCOMPARE(SimModule::hex(line->exchange(hex("680E0E686401D408B00100000016000000040C16"), 10)),
             QStringLiteral("680505680164D4FFFB3316"));
    // The control side shows the raw 16-bit pattern without its sign: 65536 - 5 = 65531. The flash
    // copy stays 0 because nothing was stored.
    QCOMPARE(sim->value("param.4"), QStringLiteral("65531"));
    QCOMPARE(sim->value("flash.4"), QStringLiteral("0"));

    // An altered parameter stores another value than the one written.
    QVERIFY(sim->ok("alter param.13 1.5"));
    // The host writes 3F 80 00 00 (1.0) and gets the usual confirmation, yet reads back 3F C0 00
    // 00 (1.5). Only reading back reveals the difference. After "alter clear" the same write is
    // kept as sent.
    QVERIFY(line->exchange(hex("681212686401D508B101000000160000000D3F800000D616"), 11).size() == 11);
    QCOMPARE(SimModule::hex(line->exchange(hex("680E0E686401D408B101000000160000000D1616"), 13)),
             QStringLiteral("680707680164D43FC000003816"));
    QVERIFY(sim->ok("alter clear"));
    QVERIFY(line->exchange(hex("681212686401D508B101000000160000000D3F800000D616"), 11).size() == 11);
    QCOMPARE(SimModule::hex(line->exchange(hex("680E0E686401D408B101000000160000000D1616"), 13)),
             QStringLiteral("680707680164D43F800000F816"));
    QVERIFY(sim->ok("set param.8 -2.5"));
    QCOMPARE(sim->value("param.8"), QStringLiteral("-2.5"));
}

void TestSimModule::targetListMovesAndCarriesBlockage()
{
    QVERIFY(sim->ok("set targets 5"));
    QVERIFY(sim->ok("set blockage 1"));
    const QByteArray first = targetList();
    QCOMPARE(first.size(), 334);
    // Behind A2 01 64 DA, bytes 4 and 5 hold the target count (5) and bytes 8 and 9 the blockage
    // flag (1).
    QCOMPARE(SimModule::hex(first.left(12)), QStringLiteral("A20164DA0005000000010000"));
    QCOMPARE(quint8(first[332]), sum8(first, 1, 331));
    QCOMPARE(quint8(first[333]), quint8(0x16));
    // Unused slots must be all zero, so the telegram keeps its length whatever the count is.
    for (int slot = 5; slot < 20; ++slot)
        QCOMPARE(first.mid(12 + 16 * slot, 16), QByteArray(16, '\0'));

    QVERIFY(sim->ok("set blockage 0"));
    const QByteArray second = targetList();
    QCOMPARE(be16(second, 8), quint16(0));
    // In a 16-byte slot the range stands at offset 0, the velocity at 4 and the signal at 8. Two
    // successive lists are 0.1 s apart in simulated time, whatever the real time between the
    // requests, so the range changes by v * 0.1. The signal falls with range: at 10 it would be 90
    // - 20 = 70.
    for (int slot = 0; slot < 5; ++slot) {
        const float r1 = beFloat(first, 12 + 16 * slot), r2 = beFloat(second, 12 + 16 * slot);
        const float v = beFloat(second, 16 + 16 * slot);
        QVERIFY(r2 > 0.5f && r2 < 50.0f);
        QVERIFY(r1 != r2);                        // moving along the range axis
        QVERIFY(std::fabs((r2 - r1) - v * 0.1f) < 1e-4f);  // no turn yet this near
        QCOMPARE(beFloat(second, 20 + 16 * slot), 90.0f - 20.0f * std::log10(r2));
    }

    // With acquisition off the count drops to 0 although five targets are still configured.
    QVERIFY(sim->ok("set acquisition 0"));
    QCOMPARE(be16(targetList(), 4), quint16(0));
    QVERIFY(sim->ok("set targets 20"));
    QVERIFY(sim->ok("set acquisition 1"));
    QCOMPARE(be16(targetList(), 4), quint16(20));
}

void TestSimModule::rawDataHoldsTheChosenTones()
{
    // The amplitude is set once, and 500 is then expected in both blocks. The bin is given
    // separately for Fb, and its ratio, phase and offset must leave Fa untouched.
    QVERIFY(sim->ok("set rawamp 500"));
    QVERIFY(sim->ok("set rawbin 20"));
    QVERIFY(sim->ok("set raw.fb.bin 33"));
    QVERIFY(sim->ok("set raw.fb.ratio 2"));
    QVERIFY(sim->ok("set raw.fb.phase 10"));
    QVERIFY(sim->ok("set raw.fb.offseti 100"));
    QVERIFY(sim->ok("set rawheader 2"));
    QByteArray a = line->exchange(rawRequest, 2064);
    // 14 head bytes, two blocks of 256 samples with 4 bytes each (2048), checksum and end byte
    // make 2064.
    QCOMPARE(a.size(), 2064);
    QCOMPARE(SimModule::hex(a.left(14)), QStringLiteral("A20164E000020100000200000000"));
    QCOMPARE(quint8(a[2062]), sum8(a, 1, 2061));
    QCOMPARE(quint8(a[2063]), quint8(0x16));
    for (int i = 0; i < 256; ++i) {
        const double t = 2 * pi * i / 256;
        QCOMPARE(qint16(be16(a, 14 + 4 * i)), qint16(std::lround(500 * std::cos(20 * t))));
        QCOMPARE(qint16(be16(a, 16 + 4 * i)), qint16(std::lround(500 * std::sin(20 * t))));
        QCOMPARE(qint16(be16(a, 1038 + 4 * i)), qint16(std::lround(100 + 500 * std::cos(33 * t))));
        QCOMPARE(qint16(be16(a, 1040 + 4 * i)), qint16(std::lround(250 * std::sin(33 * t + 10 * pi / 180))));
    }

    // 100 samples: block Fb follows Fa directly, the rest stays empty.
    QVERIFY(sim->ok("set rawsamples 100"));
    a = line->exchange(rawRequest, 2064);
    QCOMPARE(be16(a, 6), quint16(100));
    QCOMPARE(qint16(be16(a, 414)), qint16(600));
    QCOMPARE(a.mid(814, 2062 - 814), QByteArray(2062 - 814, '\0'));

    // A noise floor: repeatable for one seed, of about the asked size.
    QVERIFY(sim->ok("set rawsamples 256"));
    QVERIFY(sim->ok("set raw.fa.noise 5"));
    a = line->exchange(rawRequest, 2064);
    double power = 0;
    for (int i = 0; i < 256; ++i)
        power += std::pow(qint16(be16(a, 14 + 4 * i)) - 500 * std::cos(2 * pi * 20 * i / 256), 2);
    const double rms = std::sqrt(power / 256);
    QVERIFY2(rms > 4 && rms < 6, qPrintable(QString::number(rms)));
}

void TestSimModule::rawRecordsQueueOnePerRequest()
{
    // A push freezes the record as currently configured, so changing the amplitude later does not
    // touch it.
    for (int amp : {100, 200}) {
        QVERIFY(sim->ok(QStringLiteral("set raw.fa.amp %1").arg(amp)));
        QVERIFY(sim->ok("raw push"));
    }
    QVERIFY(sim->ok("set raw.fa.amp 300"));
    QCOMPARE(sim->value("rawqueue"), QStringLiteral("2"));
    for (int amp : {100, 200, 300, 300})
        QCOMPARE(qint16(be16(line->exchange(rawRequest, 2064), 14)), qint16(amp));
    QCOMPARE(sim->value("rawqueue"), QStringLiteral("0"));
}

void TestSimModule::measuresAtTheRequestedBin()
{
    // Bin 10 of the default tone (amplitude 1000, bin 10): about 60 dB.
    const QByteArray a = line->exchange(hex("680707686401D1ED3B000A6816"), 23);
    QCOMPARE(a.size(), 23);
    // Bytes 7 and 8 repeat the bin that was measured, followed by two floats. An amplitude of 1000
    // gives 20 * log10(1000) = 60 dB.
    QCOMPARE(SimModule::hex(a.left(9)), QStringLiteral("681111680164D1000A"));
    QCOMPARE(quint8(a[21]), sum8(a, 4, 20));
    QVERIFY(std::fabs(beFloat(a, 9) - 60.0f) < 0.1f);
    QVERIFY(beFloat(a, 13) < 0.0f);
    // A bin beyond the spectrum is measured at its last bin.
    QCOMPARE(be16(line->exchange(hex("680707686401D1ED3B012C8B16"), 23), 7), quint16(255));
}

void TestSimModule::faults_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* k :
         {"silent", "delay", "refuse", "checksum", "noise", "stray", "chunks", "split", "truncate", "garbage"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void TestSimModule::faults()
{
    QFETCH(QString, kind);
    QVERIFY(sim->ok("set targets 3"));
    // Two kinds take a number of their own before the count: "fault delay 400 1" holds an answer
    // for 400 ms, "fault split 7 1" parts it after 7 bytes. The last 1 limits the fault to one
    // answer.
    const QString argument = kind == QLatin1String("delay") ? QStringLiteral(" 400")
                             : kind == QLatin1String("split") ? QStringLiteral(" 7")
                                                              : QString();
    QCOMPARE(sim->command(QStringLiteral("fault %1%2 1").arg(kind, argument)), QStringLiteral("OK"));
    // Reference: the same answer without the fault comes from an identical module.
    SimModule twin;
    // Target lists depend on the settings and on how many were requested before, not on the clock.
    // The twin's first list is therefore byte for byte what this module would have sent without
    // the fault.
    QVERIFY(twin.start());
    QVERIFY(twin.ok("set targets 3"));
    HostLine twinLine;
    QVERIFY(twinLine.open(twin.portName()));
    const QByteArray clean = twinLine.exchange(targetListRequest, 334);
    QCOMPARE(clean.size(), 334);

    // Nothing may arrive in the first 100 ms of the 400 ms delay. The read further down then
    // collects the whole answer.
    if (kind == QLatin1String("delay"))
        QCOMPARE(line->write(targetListRequest) ? line->read(1, 100, 100).size() : -1, 0);
    else
        QVERIFY(line->write(targetListRequest));
    // More bytes are asked for than can come, so the read ends on silence and also picks up
    // anything extra before or after the answer.
    const QByteArray got = line->read(1 << 20, 300, kind == QLatin1String("silent") ? 500 : 3000);

    if (kind == QLatin1String("silent")) {
        QCOMPARE(got.size(), 0);
    } else if (kind == QLatin1String("delay")) {
        QCOMPARE(got, clean);
    } else if (kind == QLatin1String("refuse")) {
        QCOMPARE(SimModule::hex(got), SimModule::hex(refusal));
    } else if (kind == QLatin1String("checksum")) {
        QCOMPARE(got.size(), 334);
        // Only the checksum byte may differ, so a host can detect this fault by the sum alone.
        QVERIFY(got[332] != clean[332]);
        QCOMPARE(got.left(332), clean.left(332));
        QCOMPARE(got[333], clean[333]);
    } else if (kind == QLatin1String("noise")) {
        // Two to six extra bytes come first, none of them a start byte (10, 68, A2) or the end
        // byte 16. A host can skip them without meeting a false header.
        QVERIFY(got.size() >= 336 && got.size() <= 340);
        QVERIFY(got.endsWith(clean));
        for (char b : got.left(got.size() - 334))
            QVERIFY(!QByteArray::fromHex("1068A216").contains(b));
    } else if (kind == QLatin1String("stray")) {
        // The opposite case: one extra byte that does look like a start, so the host must recover
        // from a header that leads nowhere.
        QCOMPARE(got.size(), 335);
        QVERIFY(got.endsWith(clean));
        QVERIFY(QByteArray::fromHex("1068A2").contains(got[0]));
    } else if (kind == QLatin1String("chunks")) {
        QCOMPARE(got, clean);
        QVERIFY(line->pieces().size() > 1);
    } else if (kind == QLatin1String("split")) {
        QCOMPARE(got, clean);
        // The pieces are what single reads returned, so the pause behind the seventh byte must be
        // long enough to keep the two parts from merging.
        QCOMPARE(line->pieces().size(), 2);
        QCOMPARE(line->pieces().first().size(), 7);
    } else if (kind == QLatin1String("truncate")) {
        QVERIFY(got.size() > 0 && got.size() < 334);
        QVERIFY(clean.startsWith(got));
    } else if (kind == QLatin1String("garbage")) {
        QCOMPARE(got.size(), 334);
        QVERIFY(got != clean);
    }
    // One answer only: the next one is sound again (and the state moved on as usual).
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));
    QCOMPARE(sim->value("fault"), QStringLiteral("none"));
}

void TestSimModule::faultCountsDown()
{
    QVERIFY(sim->ok("fault refuse 2"));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 9)), SimModule::hex(refusal));
    // The count shown is what remains after one refused request.
    QCOMPARE(sim->value("fault"), QStringLiteral("refuse 1"));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 9)), SimModule::hex(refusal));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));

    // Without a count the fault does not wear off: it still holds after three requests and has to
    // be cleared.
    QVERIFY(sim->ok("fault silent"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(silent(productInfo));
    QVERIFY(sim->ok("fault clear"));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));

    // Verbatim answers queued by a test come first, one per request.
    QVERIFY(sim->ok("reply 680303680164DA3F16"));
    QCOMPARE(SimModule::hex(line->exchange(productInfo, 9)), QStringLiteral("680303680164DA3F16"));
    // These bytes come without any request, so the test reads without writing first.
    QVERIFY(sim->ok("send 00 11 22"));
    QCOMPARE(SimModule::hex(line->read(3)), QStringLiteral("001122"));

    // Paced at a slow line rate the answer still arrives whole, bit by bit.
    QVERIFY(sim->ok("set linerate 9600"));
    // At ten bits per byte, 334 bytes take about 350 ms at 9600 bit/s. That is longer than the 300
    // ms idle limit, so the read succeeds only if the bytes trickle in without a long gap.
    const QByteArray paced = line->exchange(targetListRequest, 334);
    QCOMPARE(paced.size(), 334);
    QCOMPARE(SimModule::hex(paced.left(4)), QStringLiteral("A20164DA"));
    QVERIFY(line->pieces().size() > 1);
}

void TestSimModule::hangupTakesTheLineAway()
{
    QVERIFY(sim->ok("fault hangup"));
    QCOMPARE(sim->value("line"), QStringLiteral("0"));
    // The result is ignored because writing to a line whose other end is gone may fail. What
    // counts is that the read reports the hang-up instead of just running out of time.
    line->write(productInfo);
    QCOMPARE(line->read(1, 300, 1000).size(), 0);
    QVERIFY(line->hungUp());
    QCOMPARE(sim->command("send 00"), QStringLiteral("ERR line is hung up"));
    QCOMPARE(sim->command("get address"), QStringLiteral("OK 100"));  // the program runs on
}

void TestSimModule::babbleNeverFallsSilent()
{
    QVERIFY(sim->ok("fault babble"));
    // 4000 bytes take about 160 ms at 256000 bit/s: they come without a pause
    const QByteArray junk = line->read(4000, 100, 1000);
    QVERIFY2(junk.size() >= 4000, qPrintable(QString::number(junk.size())));
    // Evenly spread random bytes would give each value about 4000 / 256 = 16 times. Over 100 of
    // each means that the babble favours start and end bytes, the hardest kind for a host to
    // resynchronise on.
    QVERIFY(junk.count(char(0x16)) > 100 && junk.count(char(0xA2)) > 100 && junk.count(char(0x68)) > 100);
    // requests are heard, answers drowned
    sim->takeRequests();
    QVERIFY(line->write(productInfo));
    QStringList heard;
    // The request may take a moment to be logged, so the check is retried. Since takeRequests()
    // empties the log, the results are added up across the tries.
    QTRY_VERIFY((heard += sim->takeRequests()).size() > 0);
    QCOMPARE(heard, QStringList{SimModule::hex(productInfo)});
    QVERIFY(sim->ok("fault babble off"));
    line->read(1 << 20, 100, 100);  // what was still under way
    QCOMPARE(line->exchange(productInfo, 9), productInfoAnswer);
    QVERIFY(sim->ok("fault babble"));
    QVERIFY(line->read(100, 100, 1000).size() >= 100);
    QVERIFY(sim->ok("fault clear"));
    line->read(1 << 20, 100, 100);
    // A lone 00 is no request. Writing it just lets silent() confirm that the babble has stopped.
    QVERIFY(silent(hex("00")));
}

void TestSimModule::controlErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply");
    QTest::newRow("unknown command") << "jump" << "ERR unknown command jump";
    QTest::newRow("unknown key") << "set colour 1" << "ERR unknown key colour";
    QTest::newRow("too many targets") << "set targets 21" << "ERR expected a count 0..20";
    QTest::newRow("bad version") << "set fwversion 1.2" << "ERR expected a.b.c";
    QTest::newRow("flag") << "set blockage 2" << "ERR expected 0 or 1";
    QTest::newRow("unknown fault") << "fault melt" << "ERR unknown fault kind melt";
    QTest::newRow("delay without ms") << "fault delay" << "ERR fault delay needs milliseconds 0..600000";
    QTest::newRow("bad count") << "fault refuse 0" << "ERR count must be a positive integer";
    QTest::newRow("bad alter") << "alter param.20 1" << "ERR usage: alter param.<id> <value> | alter clear";
    QTest::newRow("bad hex") << "reply 6" << "ERR usage: reply <hex bytes> | reply clear";
    QTest::newRow("bad babble") << "fault babble on" << "ERR usage: fault babble [off]";
    // The one row that succeeds, showing that the version format demanded above is accepted.
    QTest::newRow("version") << "set fwversion 2.0.5" << "OK";
}

void TestSimModule::controlErrors()
{
    // This local `line` is the command text and hides the HostLine member of the same name.
    QFETCH(QString, line);
    QFETCH(QString, reply);
    QCOMPARE(sim->command(line), reply);
}

void TestSimModule::standaloneEndsCleanlyOnSignal()
{
    // This test runs the simulator as a separate program, so the one started by init() is taken
    // down first.
    cleanup();
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyVRD"));
    QProcess p;
    p.start(QStringLiteral(VRD5300SIM_PATH), {QStringLiteral("--standalone"), QStringLiteral("--link"), link});
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(5000));
    // The first line printed is a five-character prefix followed by the port's name. Waiting for
    // it also ensures that the port exists before the link is checked.
    const QString port = QString::fromUtf8(p.readLine()).trimmed().mid(5);
    QCOMPARE(QFileInfo(link).symLinkTarget(), port);
    HostLine host;
    QVERIFY(host.open(link));
    QCOMPARE(SimModule::hex(host.exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));
    p.closeWriteChannel();  // no control channel: stdin is not read
    QCOMPARE(SimModule::hex(host.exchange(productInfo, 11)), SimModule::hex(productInfoAnswer));
    ::kill(pid_t(p.processId()), SIGTERM);
    // SIGTERM has to lead to an orderly end: a normal exit with code 0, not death by the signal,
    // and the link removed. A link left behind would point to a terminal that no longer exists.
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());

    // A file that is not a link is never replaced.
    QFile own(link);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    QProcess refused;
    refused.start(QStringLiteral(VRD5300SIM_PATH), {QStringLiteral("--standalone"), QStringLiteral("--link"), link});
    QVERIFY(refused.waitForFinished(5000));
    // The program must give up with an error and leave the file's content as it was.
    QVERIFY(refused.exitCode() != 0);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TestSimModule)
#include "tst_simmodule.moc"

// The API object's own rules, in the built-in form: the speed table, port
// names and the exchange when the port worker fails.
#include "KSR_api.h"
#include "ScriptedLine.h"
#include "TestBytes.h"

#include <QtTest>

using namespace TestBytes;

// Result codes are compared as int so that a failure prints both numbers. A slot with a _data
// partner runs once for each of its rows.
class tst_KSR_api : public QObject {
    Q_OBJECT
private slots:
    void speedTable();
    void portNames_data();
    void portNames();
    void invalidRequests();
    void workerFailureKeepsLastAnswer();
    void workerHandsBackTheAnswerAlone_data();
    void workerHandsBackTheAnswerAlone();
    void lostLineClosesThePort();
    void builtinRunsOnTheHostApplication();
    void operationsWithoutExport();
};

void tst_KSR_api::speedTable()
{
    // The position is the enum value, so the order matters: 230400 stands at 13, behind 512000.
    const quint32 expected[] = {110,   300,   600,    1200,   2400,   4800,   9600,   19200,
                                38400, 57600, 115200, 256000, 512000, 230400, 1000000};
    for (int i = 0; i < 15; ++i)
        QCOMPARE(KSR_api::interpreteBaudrate(VRD5300_Baudrate_t(i)), expected[i]);
    // Values beyond the table fall back to 115200, both the first one past its end and one far
    // away.
    QCOMPARE(KSR_api::interpreteBaudrate(VRD5300_Baudrate_t(15)), 115200u);
    QCOMPARE(KSR_api::interpreteBaudrate(VRD5300_Baudrate_t(1000)), 115200u);
}

void tst_KSR_api::portNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("key");
    QTest::newRow("short") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("full") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("doubled slash") << "/dev//ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("pts") << "pts/3" << "/dev/pts/3";
    QTest::newRow("elsewhere") << "/tmp/vrd-link" << "/tmp/vrd-link";
    QTest::newRow("empty") << "" << "";
    // /proc/self/root is a link to the root directory, so this row passes only when links are
    // resolved and one device gets one key under all its names.
    QTest::newRow("link") << "/proc/self/root/dev/null" << "/dev/null";
}

void tst_KSR_api::portNames()
{
    QFETCH(QString, given);
    QFETCH(QString, key);
    QCOMPARE(KSR_api::normalisePortName(given), key);
}

void tst_KSR_api::invalidRequests()
{
    // Unlike the tests below, this one gives the port no serialclass: the request has to be
    // refused for its form alone.
    VRDHandleIntern_t port;
    // Nothing at all, an SD2 header without its body, two lone delimiters, and a first byte that
    // is no delimiter.
    for (const char* bad : {"", "68 03 03 68", "10", "A2", "55 01 02 03 04 05 06 07 08"})
        QCOMPARE(int(KSR_api::sendAndReadCommand(port, bytes(bad), 10)), int(VRD5300_ERR_INVALID_TELEGRAM));
}

// Goes through a port that was never opened, an open one and a closed one. Without an open port
// the exchange returns 27, and the cause comes back through the last argument.
void tst_KSR_api::workerFailureKeepsLastAnswer()
{
    ScriptedLine line;
    line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D2 00 00 00 07")));
    VRDHandleIntern_t port;
    port.serial = std::make_unique<serialclass>();
    const std::vector<uint8_t> request = bytes(TestBytes::request("D2 00 00"));

    VRD5300_Result_t worker = VRD5300_OK;
    // The two bytes are a marker: an exchange that fails in the worker must leave them as they
    // are.
    port.lastAnswer = bytes("01 02");
    QCOMPARE(int(KSR_api::sendAndReadCommand(port, request, 50, &worker)), 27);
    QCOMPARE(int(worker), int(VRD5300_ERR_NO_SERIAL_PORT));
    QCOMPARE(hex(port.lastAnswer), QString("01 02"));

    QCOMPARE(int(port.serial->InitSerialPort(line.portName(), 115200)), 0);
    QCOMPARE(int(KSR_api::sendAndReadCommand(port, request, 200, &worker)), 0);
    QCOMPARE(int(worker), 0);
    // Five payload bytes plus eight of framing: 68 LE LE 68 DA SA in front, checksum and 16
    // behind.
    QCOMPARE(port.lastAnswer.size(), size_t(13));

    QCOMPARE(int(port.serial->CloseSerialPort()), 0);
    port.lastAnswer = bytes("01 02");
    QCOMPARE(int(KSR_api::sendAndReadCommand(port, request, 50, &worker)), 27);
    QCOMPARE(int(worker), int(VRD5300_ERR_PORT_NOT_OPEN));
    QCOMPARE(hex(port.lastAnswer), QString("01 02"));

    // Called directly, the worker returns the cause itself instead of 27.
    QCOMPARE(int(port.serial->SendAndRead({}, &port.lastAnswer, 10)), int(VRD5300_ERR_PORT_NOT_OPEN));
    QCOMPARE(int(port.serial->InitSerialPort("/dev/does-not-exist-vrd", 115200)), int(VRD5300_ERR_PORT_OPEN_FAILED));
}

void tst_KSR_api::workerHandsBackTheAnswerAlone_data()
{
    // what the far end writes, in pieces with a pause before each
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray answer = ScriptedLine::sd2(QByteArray::fromHex("D2 00 00 00 07"));
    // The payload is a whole valid telegram with two more bytes. The inner one is complete four
    // bytes before the outer one, so a scan that takes whichever ends first would hand back the
    // wrong telegram.
    const QByteArray outer = ScriptedLine::sd2(answer + QByteArray::fromHex("00 00"));
    QTest::newRow("alone") << QList<QByteArray>{answer} << answer;
    QTest::newRow("in two pieces") << QList<QByteArray>{answer.left(5), answer.mid(5)} << answer;
    QTest::newRow("after junk and a stray delimiter")
        << QList<QByteArray>{QByteArray::fromHex("00 FF A2"), answer.left(8), answer.mid(8)} << answer;
    QTest::newRow("with another one inside") << QList<QByteArray>{outer.left(12), outer.mid(12)} << outer;
    // Without its closing 16 the telegram is never complete: the exchange still returns 0, but
    // with an empty answer.
    QTest::newRow("nothing acceptable") << QList<QByteArray>{answer.left(answer.size() - 1)} << QByteArray();
}

void tst_KSR_api::workerHandsBackTheAnswerAlone()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, answer);
    ScriptedLine line;
    line.setReply([pieces](const QByteArray&) {
        QList<ScriptedLine::Piece> reply;
        // The pause before each piece makes the worker see the answer grow over several reads.
        for (const QByteArray& p : pieces)
            reply.append({p, 20});
        return reply;
    });
    serialclass serial;
    QCOMPARE(int(serial.InitSerialPort(line.portName(), 115200)), 0);
    // Old content must be gone afterwards, also when nothing acceptable came.
    std::vector<uint8_t> received = bytes("01 02");
    QCOMPARE(int(serial.SendAndRead(bytes(TestBytes::request("D2 00 00")), &received, 200)), 0);
    QCOMPARE(hex(received), hex(answer));
    QCOMPARE(int(serial.CloseSerialPort()), 0);
}

void tst_KSR_api::lostLineClosesThePort()
{
    // the far end goes away between two requests, and in the middle of one
    for (const bool duringExchange : {false, true}) {
        // Each pass needs a fresh line, since one that hung up cannot be opened again.
        ScriptedLine line;
        VRDHandleIntern_t port;
        port.serial = std::make_unique<serialclass>();
        QCOMPARE(int(port.serial->InitSerialPort(line.portName(), 115200)), 0);
        const std::vector<uint8_t> request = bytes(TestBytes::request("D2 00 00"));
        VRD5300_Result_t worker = VRD5300_OK;
        if (duringExchange) {
            // The empty reply sends nothing, and the line then closes while the worker is still
            // waiting for its answer.
            line.setReply([&line](const QByteArray&) {
                line.hangupSoon();
                return QList<ScriptedLine::Piece>{};
            });
        } else {
            line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D2 00 00 00 07")));
            // One good exchange first shows that the later failures come from the hang-up.
            QCOMPARE(int(KSR_api::sendAndReadCommand(port, request, 200, &worker)), 0);
            line.hangup();
        }
        // this request and every later one: the worker reports a port that is not open
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(KSR_api::sendAndReadCommand(port, request, 1000, &worker)), 27);
            QCOMPARE(int(worker), int(VRD5300_ERR_PORT_NOT_OPEN));
        }
        // Closing still succeeds after the line is lost.
        QCOMPARE(int(port.serial->CloseSerialPort()), 0);
    }
}

namespace {
// Its address is what counts: the test below checks that it is still the installed handler.
void hostMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

void tst_KSR_api::builtinRunsOnTheHostApplication()
{
    QCoreApplication* host = QCoreApplication::instance();
    QVERIFY(host);
    qInstallMessageHandler(hostMessages);
    ScriptedLine line;
    {
        // The inner scope ends the API object while the line still exists, so the checks after it
        // also cover what its destructor does.
        KSR_api api;
        VRD5300Handle* h = nullptr;
        QCOMPARE(int(api.initComPort(&h, line.portName(), VRD5300_BAUDRATE_115200)), 0);
        QCOMPARE(QCoreApplication::instance(), host);
        QCOMPARE(int(api.cmdResetSensor(h, 100)), 0);  // silence is fine for a reset
        // the destructor closes what is still open
    }
    QCOMPARE(QCoreApplication::instance(), host);
    // One call both reads the handler in place and puts Qt's default back for the tests that
    // follow.
    QVERIFY(qInstallMessageHandler(nullptr) == &hostMessages);
}

void tst_KSR_api::operationsWithoutExport()
{
    ScriptedLine line;
    KSR_api api;
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(api.initComPort(&h, line.portName(), VRD5300_BAUDRATE_115200)), 0);

    // frequency status: kHz word scaled by 0.001, two signed words by 0.01
    line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D1 ED 8D 01 70 1E 48 FF 9C 00 64 00 07 00 08 01")));
    float f1 = 0, f2 = 0, f3 = 0;
    uint16_t w1 = 0, w2 = 0;
    uint8_t b = 0;
    QCOMPARE(int(api.cmdGetFrequency(h, &f1, &f2, &f3, &w1, &w2, &b, 100, 200)), 0);
    // 01 70 1E 48 is 24125000, which scaled by 0.001 gives 24125; FF 9C is -100 and gives -1, 00
    // 64 is 100 and gives 1.
    QCOMPARE(f1, 24125.0f);
    QCOMPARE(f2, -1.0f);
    QCOMPARE(f3, 1.0f);
    QCOMPARE(QList<int>({w1, w2, b}), QList<int>({7, 8, 1}));
    QCOMPARE(hex(bytes(line.takeRequests().first())), hex(bytes(TestBytes::request("D1 ED 8D"))));
    // The same answer without its last byte: the call returns 28 and must not touch f1, which is
    // why it gets a marker value.
    line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D1 ED 8D 01 70 1E 48 FF 9C 00 64 00 07 00 08")));
    f1 = -5;
    QCOMPARE(int(api.cmdGetFrequency(h, &f1, &f2, &f3, &w1, &w2, &b, 100, 200)), 28);
    QCOMPARE(f1, -5.0f);
    // A null output pointer is refused with 35.
    QCOMPARE(int(api.cmdGetFrequency(h, &f1, nullptr, &f3, &w1, &w2, &b, 100, 200)), 35);

    line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D1 FF 06 00 05")));
    int16_t temperature = 0;
    uint16_t second = 0;
    QCOMPARE(int(api.cmdReadMMICTemperature(h, &temperature, &second, 100, 200)), 0);
    // FF 06 read as a signed word; the value comes back unscaled.
    QCOMPARE(temperature, int16_t(-250));
    QCOMPARE(second, uint16_t(5));

    line.answerAlways(ScriptedLine::sd2(QByteArray::fromHex("D3")));
    // The log also holds the frequency requests sent since it was last taken, so only the last
    // entry belongs to the temperature. Taking it empties the log for the count of three below.
    QCOMPARE(hex(bytes(line.takeRequests().last())), hex(bytes(TestBytes::request("D1 ED 90"))));
    QCOMPARE(int(api.cmdSetSerialNumberHardware(h, 123456, 100, 200)), 0);
    QCOMPARE(int(api.cmdSetHardwareVersion(h, 1, 2, 3, 100, 200)), 0);
    QCOMPARE(int(api.cmdSetDeviceAddress(h, 101, 100, 200)), 0);
    const QList<QByteArray> sent = line.takeRequests();
    QCOMPARE(sent.size(), 3);
    // 123456 is 00 01 E2 40, high byte first.
    QCOMPARE(hex(bytes(sent[0])), hex(bytes(TestBytes::request("D3 00 15 00 01 E2 40"))));
    QCOMPARE(hex(bytes(sent[1])), hex(bytes(TestBytes::request("D7 01 03 00 01 00 02 00 03"))));
    // Written out in full, so it does not lean on the request() helper. The telegram still goes to
    // the old address 64, the new one, 65, is in the payload, and the sum 19E leaves 9E.
    QCOMPARE(hex(bytes(sent[2])), QString("68 07 07 68 64 01 D3 00 01 00 65 9E 16"));
}

// This main creates a QCoreApplication, which builtinRunsOnTheHostApplication() needs as its host.
QTEST_GUILESS_MAIN(tst_KSR_api)
#include "tst_KSR_api.moc"

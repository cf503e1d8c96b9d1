// Ports and handles: opening and closing, stale handles, two ports at once
// and several threads on one handle.
#include "ScriptedLine.h"
#include "SimModule.h"
#include "TestBytes.h"
#include "VRD5300.h"

#include <QtTest>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {
constexpr uint8_t DEV = 100;

VRD5300_Result_t open(VRD5300Handle** h, const QString& name, VRD5300_Baudrate_t baud = VRD5300_BAUDRATE_256000)
{
    const QByteArray n = name.toUtf8();
    return VRD5300_initComPort(h, n.constData(), n.size(), baud);
}

QByteArray serialAnswer(quint32 serial)
{
    QByteArray p = QByteArray::fromHex("D2");
    for (int s = 24; s >= 0; s -= 8)
        p.append(char(serial >> s));
    return ScriptedLine::sd2(p);
}

// serial-number and product-information requests, each answered after `delayMs`
void answerSerialAndProduct(ScriptedLine& line, int delayMs = 0)
{
    line.setReply([delayMs](const QByteArray& request) {
        const bool product = quint8(request[6]) == 0xD6;
        return QList<ScriptedLine::Piece>{
            {product ? ScriptedLine::sd2(QByteArray::fromHex("D6 14 B4")) : serialAnswer(3), delayMs}};
    });
}

// Exchanges in the two tests below take this long, far longer than the
// calling thread can be held up between looking at the line and calling, even
// on a loaded machine: only the call in flight (and rarely one more) can slip in.
constexpr int slowAnswerMs = 100;

bool isProductRequest(const QByteArray& request) { return quint8(request[6]) == 0xD6; }
}  // namespace

class tst_VRD5300_handles : public QObject {
    Q_OBJECT
private slots:
    void openArguments();
    void openFailsCleanly();
    void sameNameTwice();
    void twoSpellingsAreOnePort();
    void baudRates_data();
    void baudRates();
    void staleHandle();
    void closeWhileAnotherThreadWaits();
    void nullHandleDoesNotWaitForTheLock();
    void threadsShareOneHandle();
    void twoPortsAtOnce();
    void closeRacesWithCommands();
    void closeIsNotStarvedByLoopingThreads();
    void singleCallWaitsOnlyForTheCallInFlight();
    void closedHandleStaysDeadAfterReopening();
};

void tst_VRD5300_handles::openArguments()
{
    VRD5300Handle* h = reinterpret_cast<VRD5300Handle*>(0x1);
    QCOMPARE(int(VRD5300_initComPort(nullptr, "x", 1, VRD5300_BAUDRATE_115200)), 35);
    QCOMPARE(int(VRD5300_initComPort(&h, nullptr, 3, VRD5300_BAUDRATE_115200)), 35);
    QCOMPARE(int(VRD5300_initComPort(&h, "/dev/null", -1, VRD5300_BAUDRATE_115200)), 35);
}

void tst_VRD5300_handles::openFailsCleanly()
{
    VRD5300Handle* h = reinterpret_cast<VRD5300Handle*>(0x1);
    QCOMPARE(int(open(&h, "/dev/does-not-exist-vrd")), int(VRD5300_ERR_PORT_OPEN_FAILED));
    QVERIFY(h == nullptr);
    // nothing was registered: the same name fails the same way, not with 14
    QCOMPARE(int(open(&h, "/dev/does-not-exist-vrd")), int(VRD5300_ERR_PORT_OPEN_FAILED));
    // the length counts, not a terminating zero
    QCOMPARE(int(VRD5300_initComPort(&h, "/dev/does-not-exist-vrdXYZ", 23, VRD5300_BAUDRATE_115200)),
             int(VRD5300_ERR_PORT_OPEN_FAILED));
    QCOMPARE(int(VRD5300_initComPort(&h, "", 0, VRD5300_BAUDRATE_115200)), int(VRD5300_ERR_PORT_OPEN_FAILED));
}

void tst_VRD5300_handles::sameNameTwice()
{
    ScriptedLine line;
    line.answerAlways(serialAnswer(7));
    VRD5300Handle* a = nullptr;
    VRD5300Handle* b = reinterpret_cast<VRD5300Handle*>(0x1);
    QCOMPARE(int(open(&a, line.portName())), 0);
    QCOMPARE(int(open(&b, line.portName())), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    QVERIFY(b == nullptr);
    uint32_t serial = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(a, &serial, DEV, 200)), 0);
    QCOMPARE(serial, 7u);
    QCOMPARE(int(VRD5300_exitComPort(a)), 0);
    QCOMPARE(int(open(&a, line.portName())), 0);  // free again after closing
    QCOMPARE(int(VRD5300_exitComPort(a)), 0);
}

void tst_VRD5300_handles::twoSpellingsAreOnePort()
{
    ScriptedLine line;
    QVERIFY(line.portName().startsWith("/dev/"));
    const QString shortName = line.portName().mid(5);  // "pts/N"
    VRD5300Handle* a = nullptr;
    VRD5300Handle* b = nullptr;
    QCOMPARE(int(open(&a, shortName)), 0);
    QCOMPARE(int(open(&b, line.portName())), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    QCOMPARE(int(open(&b, "/dev//" + shortName)), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    // a link to the device, as /dev/serial/by-id/ holds them, and a link to that link
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-Bridge_0001-if00-port0");
    const QString linkToLink = dir.filePath("vrd5300");
    QVERIFY(QFile::link(line.portName(), link));
    QVERIFY(QFile::link(link, linkToLink));
    QCOMPARE(int(open(&b, link)), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    QCOMPARE(int(open(&b, linkToLink)), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    QCOMPARE(int(VRD5300_exitComPort(a)), 0);
    // and the other way round: opened through the link, the device is taken
    QCOMPARE(int(open(&a, link)), 0);
    QCOMPARE(int(open(&b, line.portName())), int(VRD5300_ERR_PORT_ALREADY_OPEN));
    QCOMPARE(int(VRD5300_exitComPort(a)), 0);
}

void tst_VRD5300_handles::baudRates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("speed");
    QTest::newRow("256000") << 11 << 256000;
    QTest::newRow("above the table") << 15 << 115200;
    QTest::newRow("9600") << 6 << 9600;
}

void tst_VRD5300_handles::baudRates()
{
    QFETCH(int, index);
    QFETCH(int, speed);
    ScriptedLine line;
    line.answerAlways(serialAnswer(1));
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName(), VRD5300_Baudrate_t(index))), 0);
    uint32_t serial = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, 200)), 0);
    QCOMPARE(int(line.speed()), speed);  // the terminal's settings are shared by all its openers
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

void tst_VRD5300_handles::staleHandle()
{
    ScriptedLine line;
    line.answerAlways(serialAnswer(1));
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName())), 0);
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
    uint32_t serial = 0;
    VRD5300_TargetList_t list{};
    QCOMPARE(int(VRD5300_exitComPort(h)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_getTargetList(h, &list, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_initSystem(h, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_exitSystem(h, DEV)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_resetSensor(h, DEV)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    // a closed handle reads as closed before any argument is looked at
    uint16_t bin = 10;
    QCOMPARE(int(VRD5300_getSerialNumber(h, nullptr, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_getTargetList(h, nullptr, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_getRawData(h, nullptr, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_measureAmplitudeNoisePhase(h, &bin, nullptr, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_setCwFrequency(h, std::numeric_limits<float>::quiet_NaN(), DEV, 100)),
             int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    // a pointer that never was a handle
    VRD5300Handle* bogus = reinterpret_cast<VRD5300Handle*>(&serial);
    QCOMPARE(int(VRD5300_getSerialNumber(bogus, &serial, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(int(VRD5300_exitComPort(bogus)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(line.takeRequests().size(), 0);
}

void tst_VRD5300_handles::closeWhileAnotherThreadWaits()
{
    // A holds the handle in a slow exchange; then the close comes, and B: the
    // close waits for A alone, and B is turned away, whether it queued before
    // the close marked the port or after.
    ScriptedLine line;
    line.setReply([](const QByteArray&) { return QList<ScriptedLine::Piece>{{serialAnswer(5), 900}}; });
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName())), 0);
    std::atomic<int> a{-1}, b{-1}, closed{-1};
    std::thread ta([&] {
        uint32_t s = 0;
        a = VRD5300_getSerialNumber(h, &s, DEV, 2000);
    });
    int requests = 0;  // once A's request is on the line, A is in its exchange and holds the handle
    QTRY_VERIFY((requests += line.takeRequests().size()) > 0);
    std::thread tc([&] { closed = VRD5300_exitComPort(h); });
    std::thread tb([&] {
        uint32_t s = 0;
        b = VRD5300_getSerialNumber(h, &s, DEV, 1000);
    });
    ta.join();
    tc.join();
    tb.join();
    QCOMPARE(a.load(), 0);
    QCOMPARE(closed.load(), 0);
    QCOMPARE(b.load(), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
    QCOMPARE(line.takeRequests().size(), 0);
}

void tst_VRD5300_handles::nullHandleDoesNotWaitForTheLock()
{
    ScriptedLine line;
    line.setReply([](const QByteArray&) { return QList<ScriptedLine::Piece>{{serialAnswer(5), 300}}; });
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName())), 0);
    std::atomic<bool> done{false};
    std::thread holder([&] {
        uint32_t s = 0;
        VRD5300_getSerialNumber(h, &s, DEV, 1000);
        done = true;
    });
    int requests = 0;  // the holder's request is on the line: it holds the handle
    QTRY_VERIFY((requests += line.takeRequests().size()) > 0);
    uint32_t s = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(nullptr, &s, DEV, 1000)), 35);
    QVERIFY(!done);  // answered while the other call still held the handle
    holder.join();
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

void tst_VRD5300_handles::threadsShareOneHandle()
{
    SimModule sim;
    QVERIFY(sim.start());
    QVERIFY(sim.ok("set serial 99"));
    QVERIFY(sim.ok("set targets 5"));
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, sim.portName())), 0);
    constexpr int threads = 4, rounds = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                if (t % 2) {
                    VRD5300_TargetList_t l{};
                    if (VRD5300_getTargetList(h, &l, DEV, 300) != 0 || l.nrOfTargets != 5)
                        ++failures;
                } else {
                    uint32_t s = 0;
                    if (VRD5300_getSerialNumber(h, &s, DEV, 300) != 0 || s != 99)
                        ++failures;
                }
            }
        });
    for (std::thread& t : pool)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(sim.takeRequests().size(), threads * rounds);
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

void tst_VRD5300_handles::twoPortsAtOnce()
{
    SimModule one, two;
    QVERIFY(one.start());
    QVERIFY(two.start());
    QVERIFY(one.ok("set serial 1111"));
    QVERIFY(two.ok("set serial 2222"));
    VRD5300Handle* a = nullptr;
    VRD5300Handle* b = nullptr;
    QCOMPARE(int(open(&a, one.portName())), 0);
    QCOMPARE(int(open(&b, two.portName())), 0);
    QVERIFY(a != b);
    std::atomic<int> wrong{0};
    auto poll = [&wrong](VRD5300Handle* h, uint32_t expected) {
        for (int i = 0; i < 15; ++i) {
            uint32_t s = 0;
            if (VRD5300_getSerialNumber(h, &s, DEV, 300) != 0 || s != expected)
                ++wrong;
        }
    };
    std::thread ta(poll, a, 1111u), tb(poll, b, 2222u);
    ta.join();
    tb.join();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(int(VRD5300_exitComPort(a)), 0);
    uint32_t s = 0;
    QCOMPARE(int(VRD5300_getSerialNumber(b, &s, DEV, 300)), 0);  // the other port is unaffected
    QCOMPARE(s, 2222u);
    QCOMPARE(int(VRD5300_exitComPort(b)), 0);
}

void tst_VRD5300_handles::closeRacesWithCommands()
{
    ScriptedLine line;
    line.answerAlways(serialAnswer(3));
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName())), 0);
    std::atomic<int> bad{0}, calls{0};
    std::atomic<bool> go{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < 3; ++t)
        pool.emplace_back([&] {
            while (go) {
                uint32_t s = 0;
                const int r = VRD5300_getSerialNumber(h, &s, DEV, 100);
                if (r == int(VRD5300_ERR_HANDLE_NOT_REGISTERED))
                    break;
                if (r != 0)
                    ++bad;
                ++calls;
            }
        });
    QTRY_VERIFY(calls > 6);
    const int closers = 2;
    std::atomic<int> zero{0}, three{0};
    std::vector<std::thread> close;
    for (int i = 0; i < closers; ++i)
        close.emplace_back([&] { (VRD5300_exitComPort(h) == 0 ? zero : three)++; });
    for (std::thread& t : close)
        t.join();
    go = false;
    for (std::thread& t : pool)
        t.join();
    QCOMPARE(bad.load(), 0);
    QCOMPARE(zero.load(), 1);
    QCOMPARE(three.load(), 1);
}

void tst_VRD5300_handles::closeIsNotStarvedByLoopingThreads()
{
    // Three threads come back for the handle the moment they leave it; the
    // close waits only for the call in flight, and no call starts after it.
    ScriptedLine line;
    answerSerialAndProduct(line, slowAnswerMs);
    for (int round = 0; round < 2; ++round) {
        VRD5300Handle* h = nullptr;
        QCOMPARE(int(open(&h, line.portName())), 0);
        std::atomic<int> calls{0};
        std::atomic<int> afterClose{0};
        std::atomic<bool> closed{false};
        std::vector<std::thread> pool;
        for (int t = 0; t < 3; ++t)
            pool.emplace_back([&] {
                for (;;) {
                    // looked at before the call: the call in flight may come
                    // back only after the close has returned
                    const bool startsAfterClose = closed;
                    uint32_t s = 0;
                    const int r = VRD5300_getSerialNumber(h, &s, DEV, 1000);
                    if (r == int(VRD5300_ERR_HANDLE_NOT_REGISTERED))
                        break;
                    ++calls;
                    if (startsAfterClose)
                        ++afterClose;
                }
            });
        QTRY_VERIFY(calls > 3);
        line.takeRequests();
        QCOMPARE(int(VRD5300_exitComPort(h)), 0);
        closed = true;
        // at most the call in flight and one that had just begun went out meanwhile
        const int sent = line.takeRequests().size();
        for (std::thread& t : pool)
            t.join();
        QVERIFY2(sent <= 2, qPrintable(QStringLiteral("%1 requests went out while the close waited").arg(sent)));
        QCOMPARE(afterClose.load(), 0);
    }
}

void tst_VRD5300_handles::singleCallWaitsOnlyForTheCallInFlight()
{
    ScriptedLine line;
    answerSerialAndProduct(line, slowAnswerMs);
    VRD5300Handle* h = nullptr;
    QCOMPARE(int(open(&h, line.portName())), 0);
    std::atomic<bool> go{true};
    std::atomic<int> calls{0};
    std::thread looper([&] {
        while (go) {
            uint32_t s = 0;
            VRD5300_getSerialNumber(h, &s, DEV, 1000);
            ++calls;
        }
    });
    const auto stop = qScopeGuard([&] {
        go = false;
        looper.join();
        VRD5300_exitComPort(h);
    });
    QTRY_VERIFY(calls > 2);
    for (int i = 0; i < 6; ++i) {
        line.takeRequests();
        uint16_t code = 0;
        QCOMPARE(int(VRD5300_getProductInfo(h, &code, DEV, 1000)), 0);
        QCOMPARE(code, uint16_t(0x14B4));
        const QList<QByteArray> sent = line.takeRequests();
        int at = 0;
        while (at < sent.size() && !isProductRequest(sent[at]))
            ++at;
        QVERIFY(at < sent.size());
        // ahead of it: the looper's call in flight, and one that had just begun
        QVERIFY2(at <= 2, qPrintable(QStringLiteral("%1 of the looper's calls went first").arg(at)));
    }
}

void tst_VRD5300_handles::closedHandleStaysDeadAfterReopening()
{
    ScriptedLine line;
    answerSerialAndProduct(line);
    VRD5300Handle* stale = nullptr;
    QCOMPARE(int(open(&stale, line.portName())), 0);
    QCOMPARE(int(VRD5300_exitComPort(stale)), 0);
    QSet<VRD5300Handle*> seen{stale};
    for (int i = 0; i < 100; ++i) {
        VRD5300Handle* h = nullptr;
        QCOMPARE(int(open(&h, line.portName())), 0);
        QVERIFY(!seen.contains(h));
        seen.insert(h);
        uint32_t s = 0;
        QCOMPARE(int(VRD5300_getSerialNumber(stale, &s, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
        QCOMPARE(int(VRD5300_exitComPort(stale)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
        // the stale handle's close did not touch the new port
        QCOMPARE(int(VRD5300_getSerialNumber(h, &s, DEV, 100)), 0);
        QCOMPARE(int(VRD5300_exitComPort(h)), 0);
    }
}

QTEST_GUILESS_MAIN(tst_VRD5300_handles)
#include "tst_VRD5300_handles.moc"

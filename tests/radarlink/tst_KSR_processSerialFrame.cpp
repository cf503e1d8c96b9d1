/*
 * Checks how the first acceptable answer is picked out of a stream of received bytes, given the
 * request that was sent. The frames_data() table serves two tests: frames() scans each input in
 * one go through run(), and fedInChunks() feeds it piecewise through begin(), feed() and
 * takeAnswer(), using run() as the reference for what should be found at each point. Further tests
 * cut the long target-list and raw-data answers short, since both contain end delimiters well
 * before their real end. The checksum and answer checks are also called directly, without a scan.
 */
#include "KSR_processSerialFrame.h"
#include "TestBytes.h"

#include <QtTest>

using namespace TestBytes;

namespace {

QByteArray h(const char* hexText) { return QByteArray::fromHex(hexText); }

// The request matters to the scan: it decides which long SD3 answer may be waited for, 334 bytes
// for DA and 2064 for E0.
const QByteArray targetRequest = request("DA");
const QByteArray getterRequest = request("D6 01 04");
const QByteArray rawRequest = request("E0 00 02");
// Length 3 covers 01 64 D6, whose sum 13B gives the checksum 3B. The address bytes stand in the
// opposite order to those of a request.
const char* const answer9 = "68 03 03 68 01 64 D6 3B 16";

// 334-byte target-list answer; count 0x0016 puts an end delimiter at byte 5
QByteArray targetAnswer()
{
    // Index i of this payload is byte i + 3 of the frame. sd3() adds three bytes in front and two
    // behind, so 329 becomes 334.
    QByteArray p(331 - 3 + 1, '\0');
    p[0] = char(0xDA);
    p[1] = 0x00;
    p[2] = 0x16;  // would end a naive collection here
    // Lands on byte 6, exactly where a 7-byte SD3 frame would end. Only the checksum tells the two
    // apart: 01 + 64 + DA + 00 asks for 3F at byte 5, which holds 16.
    p[3] = 0x16;
    return sd3(p);
}

QByteArray rawAnswer()
{
    // The filler is itself the end delimiter, so nearly every cut through this answer looks like
    // an end. 2059 bytes plus the five from sd3() make 2064.
    QByteArray p(2061 - 3 + 1, '\x16');
    p[0] = char(0xE0);
    p[3] = 0x01;  // 256 samples
    p[4] = 0x00;
    p[5] = 0x00;
    p[6] = 0x02;
    return sd3(p);
}

// Uses a new scanner for each call, so nothing left over from one input can affect the next. No
// answer comes back as an empty array.
QByteArray run(const QByteArray& in, const QByteArray& req)
{
    KSR_processSerialFrame f;
    const std::vector<uint8_t> out = f.processFrame(bytes(in), size_t(in.size()), bytes(req));
    return QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size()));
}

}  // namespace

class tst_KSR_processSerialFrame : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void fedInChunks_data() { frames_data(); }
    void fedInChunks();
    void targetListSplitAtEveryByte();
    void rawAnswerNeedsAllBytes();
    void countLimitsTheScan();
    void checkFrame();
    void checkForCorrectAnswer();
    void frameIncompatible();
};

void tst_KSR_processSerialFrame::frames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray a9 = h(answer9);
    const QByteArray none;
    QTest::newRow("plain") << a9 << getterRequest << a9;
    QTest::newRow("noise before") << h("00 FF") + a9 << getterRequest << a9;
    QTest::newRow("two answers, first wins") << a9 + h("68 03 03 68 01 64 D6 3B 16") << getterRequest << a9;
    QTest::newRow("broken LE pair") << h("68 05 06") + a9 << getterRequest << a9;
    // The 68 stands where the repeated length should be. It has to be tried as a new start, or the
    // answer it opens would be lost.
    QTest::newRow("broken LE pair, delimiter third") << h("68 05") + a9 << getterRequest << a9;
    // The fourth byte is 10 instead of the second 68, so a new candidate starts there: a six-byte
    // SD1 frame with the same sum, 13B.
    QTest::newRow("SD2 header restarts on 0x10") << h("68 03 03 10 01 64 D6 3B 16") << getterRequest
                                                 << h("10 01 64 D6 3B 16");
    QTest::newRow("SD1 answer") << sd1(0xD6) << getterRequest << sd1(0xD6);
    QTest::newRow("SD1 negative") << sd1(0xFD) << getterRequest << sd1(0xFD);
    QTest::newRow("SD2 negative") << h("68 03 03 68 01 64 FD 62 16") << getterRequest
                                  << h("68 03 03 68 01 64 FD 62 16");
    // The checksum of nothing is 00, so the frame is well formed and checkFrame() accepts it, but
    // it carries no service byte to judge.
    QTest::newRow("empty SD2 not acceptable") << h("68 00 00 68 00 16") << getterRequest << none;
    QTest::newRow("wrong checksum") << h("68 03 03 68 01 64 D6 3C 16") << getterRequest << none;
    QTest::newRow("wrong checksum then good") << h("68 03 03 68 01 64 D6 3C 16") + a9 << getterRequest << a9;
    QTest::newRow("short") << a9.left(8) << getterRequest << none;
    QTest::newRow("empty") << none << getterRequest << none;
    QTest::newRow("no delimiter") << h("00 01 02 16 16") << getterRequest << none;
    QTest::newRow("stray SD1 before") << h("10") + a9 << getterRequest << a9;
    QTest::newRow("stray SD3 before") << h("A2") + a9 << getterRequest << a9;
    QTest::newRow("stray SD2 before") << h("68") + a9 << getterRequest << a9;
    // The answer's checksum happens to be 16, so the candidate at the stray A2 also ends in a
    // delimiter at its seventh byte. Its sum gives D8 where E0 stands, and the scan has to move on
    // by one byte.
    QTest::newRow("stray SD3 ending on the answer's checksum") << h("A2 A2 01 64 D1 E0 16 16") << getterRequest
                                                               << h("A2 01 64 D1 E0 16 16");
    QTest::newRow("stray SD3 + noise before") << h("A2 00 00 10") + a9 << getterRequest << a9;
    // Answers D1 to a D6 request and is still taken: the service byte need not match the request.
    QTest::newRow("SD3 setter ack") << sd3(h("D1 00")) << getterRequest << sd3(h("D1 00"));
    QTest::newRow("target list") << targetAnswer() << targetRequest << targetAnswer();
    QTest::newRow("target list after noise") << h("16 A2 16") + targetAnswer() << targetRequest
                                             << targetAnswer();
    QTest::newRow("raw short SD3 completes at 7") << sd3(h("E0 00")) << rawRequest << sd3(h("E0 00"));
    QTest::newRow("raw answer") << rawAnswer() << rawRequest << rawAnswer();
    QTest::newRow("raw answer to another request is not 2064") << rawAnswer() << getterRequest << none;
    // a whole answer inside a longer one that ends later: the longer one starts first
    const QByteArray outer = request("68 03 03 68 01 64 D6 3B 16 00 00 00");
    QTest::newRow("answer inside a longer answer") << outer << getterRequest << outer;
    // The final 16 is replaced by 00, so the 20-byte outer frame fails and the nine bytes inside
    // it become the answer.
    QTest::newRow("answer inside a broken longer answer") << outer.left(19) + h("00") << getterRequest << a9;
}

void tst_KSR_processSerialFrame::frames()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    QCOMPARE(hex(run(input, request)), hex(expected));
}

void tst_KSR_processSerialFrame::fedInChunks()
{
    // as the port worker feeds it: complete exactly when the bytes fed so far
    // hold an answer, and then the one that the whole scan finds in them
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    // Sizes below, near and above the nine-byte answer; 4096 takes even the raw answer in one
    // piece.
    for (const int chunk : {1, 2, 3, 7, 10, 64, 4096}) {
        KSR_processSerialFrame f;
        f.begin(bytes(request));
        QByteArray received;
        bool found = false;
        for (int at = 0; at < input.size() && !found; at += chunk) {
            received += input.mid(at, chunk);
            // feed() gets everything received so far, not just the new piece.
            found = f.feed(bytes(received));
            QVERIFY2(found == !run(received, request).isEmpty(), qPrintable(QString::number(received.size())));
        }
        QCOMPARE(hex(f.takeAnswer()), hex(run(received, request)));
        // Taking the answer empties it, so a second call must not return it again.
        QVERIFY(f.takeAnswer().empty());
        // The expected column describes the whole input. Smaller chunks can end the loop on a
        // prefix, so it applies only when one chunk held everything.
        if (chunk >= input.size())
            QCOMPARE(found, !expected.isEmpty());
    }
}

void tst_KSR_processSerialFrame::targetListSplitAtEveryByte()
{
    const QByteArray full = targetAnswer();
    // At k = 6 and k = 7 the piece ends on one of the inner 16 bytes and must still be refused.
    for (int k = 0; k < full.size(); ++k)
        QVERIFY2(run(full.left(k), targetRequest).isEmpty(), qPrintable(QString::number(k)));
    QCOMPARE(run(full, targetRequest), full);
    // and the same with the remainder arriving after garbage-free pieces
    for (int k = 1; k < full.size(); ++k)
        QCOMPARE(run(full.left(k) + full.mid(k), targetRequest), full);
}

void tst_KSR_processSerialFrame::rawAnswerNeedsAllBytes()
{
    const QByteArray full = rawAnswer();
    // 7 is the length of a short SD3 frame, 20 and 1000 end on filler delimiters, and 2063 lacks
    // just the last byte.
    for (int k : {7, 8, 20, 1000, 2063})
        QVERIFY2(run(full.left(k), rawRequest).isEmpty(), qPrintable(QString::number(k)));
    QCOMPARE(run(full, rawRequest).size(), 2064);
}

void tst_KSR_processSerialFrame::countLimitsTheScan()
{
    const QByteArray a9 = h(answer9);
    KSR_processSerialFrame f;
    QVERIFY(f.processFrame(bytes(a9), 8, bytes(getterRequest)).empty());
    QVERIFY(f.processFrame(bytes(a9), 0, bytes(getterRequest)).empty());
    QCOMPARE(f.processFrame(bytes(a9), 9, bytes(getterRequest)).size(), size_t(9));
    // A count larger than the vector must be limited to the bytes really there.
    QCOMPARE(f.processFrame(bytes(a9), 1000, bytes(getterRequest)).size(), size_t(9));
}

void tst_KSR_processSerialFrame::checkFrame()
{
    QVERIFY(KSR_processSerialFrame::checkFrame(bytes(answer9)));
    QVERIFY(KSR_processSerialFrame::checkFrame(bytes("68 00 00 68 00 16")));
    QVERIFY(!KSR_processSerialFrame::checkFrame(bytes("68 03 04 68 01 64 D6 3B 16")));
    QVERIFY(!KSR_processSerialFrame::checkFrame(bytes("68 03 03 67 01 64 D6 3B 16")));
    // A length of 4 would need ten bytes, but there are nine.
    QVERIFY(!KSR_processSerialFrame::checkFrame(bytes("68 04 04 68 01 64 D6 3B 16")));
    QVERIFY(KSR_processSerialFrame::checkFrame(bytes(sd1(0xD6))));
    QVERIFY(KSR_processSerialFrame::checkFrame(bytes(sd3(h("DA 00")))));
    // The checksum should be 3F, as 01 + 64 + DA + 00 = 13F.
    QVERIFY(!KSR_processSerialFrame::checkFrame(bytes("A2 01 64 DA 00 00 16")));
    QVERIFY(!KSR_processSerialFrame::checkFrame(bytes("55 01 64 DA 3F 16")));
    QVERIFY(!KSR_processSerialFrame::checkFrame({}));
}

void tst_KSR_processSerialFrame::checkForCorrectAnswer()
{
    const std::vector<uint8_t> req = bytes(getterRequest);
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer({}, bytes(answer9)), 1);
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, {}), 1);
    // Well formed but without a service byte, which gives 2 like the cut-off SD3 below; 1 is kept
    // for an empty request or answer.
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, bytes("68 00 00 68 00 16")), 2);
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, bytes(answer9)), 0);
    // FD is the refusal. It sits at byte 6 in an SD2 frame and at byte 3 in the SD1 frame of the
    // next check, so the position must follow the frame type.
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, bytes("68 03 03 68 01 64 FD 62 16")), 5);
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, bytes(sd1(0xFD))), 5);
    QCOMPARE(KSR_processSerialFrame::checkForCorrectAnswer(req, bytes("A2 01 16")), 2);
}

void tst_KSR_processSerialFrame::frameIncompatible()
{
    // a delimiter that ended a broken header starts the next candidate
    KSR_processSerialFrame f;
    QCOMPARE(hex(run(h("68 05 68 03 03 68 01 64 D6 3B 16"), getterRequest)), hex(h(answer9)));
    f.frameIncompatible();  // harmless on an empty accumulator
}

QTEST_APPLESS_MAIN(tst_KSR_processSerialFrame)
#include "tst_KSR_processSerialFrame.moc"

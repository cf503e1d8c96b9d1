/*
 * Checks big-endian packing and unpacking, the one-byte checksums and the frame builders by
 * comparing them with fixed byte strings. The packing table turns each packed value into hex text
 * while the rows are built, so its test body only compares two strings. The other tests feed
 * literal byte sequences to the static functions and share no state, so their order does not
 * matter. Reads past the end of a buffer are expected to give zero instead of failing.
 */
#include "TestBytes.h"
#include "commandAuxiliaryKSR.h"

#include <QtTest>

using namespace TestBytes;
using Aux = commandAuxiliaryKSR;

class tst_commandAuxiliaryKSR : public QObject {
    Q_OBJECT
private slots:
    void packing_data();
    void packing();
    void unpackingBounds();
    void signedUnpacking();
    void checksums();
    void framing();
    void fieldInside();
};

void tst_commandAuxiliaryKSR::packing_data()
{
    QTest::addColumn<QString>("packed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("float 1.0") << hex(Aux::bitShiftFloat32To8(1.0f)) << "3F 80 00 00";
    // 7.8 is 1.95 times 4, so the exponent field is 129 and the fraction 0.95 rounds up in its
    // last bit, which is why the bytes end in 9A and not 99.
    QTest::newRow("float -7.8") << hex(Aux::bitShiftFloat32To8(-7.8f)) << "C0 F9 99 9A";
    QTest::newRow("int16 -2") << hex(Aux::bitShift16To8s(-2)) << "FF FE";
    QTest::newRow("uint16 0x1234") << hex(Aux::bitShift16To8(0x1234)) << "12 34";
    QTest::newRow("uint32 65538") << hex(Aux::bitShift32To8(65538)) << "00 01 00 02";
    QTest::newRow("int32 -1") << hex(Aux::bitShift32To8s(-1)) << "FF FF FF FF";
}

void tst_commandAuxiliaryKSR::packing()
{
    QFETCH(QString, packed);
    QFETCH(QString, expected);
    QCOMPARE(packed, expected);
}

void tst_commandAuxiliaryKSR::unpackingBounds()
{
    const std::vector<uint8_t> nine = bytes("00 00 00 00 00 00 00 12 34");
    // A 16-bit read at index 7 needs bytes 7 and 8. With eight bytes the second one is absent and
    // the result is 0; the ninth byte makes it 0x1234.
    QCOMPARE(Aux::reverseBitShift8To16(std::vector<uint8_t>(nine.begin(), nine.end() - 1), 7), uint16_t(0));
    QCOMPARE(Aux::reverseBitShift8To16(nine, 7), uint16_t(0x1234));
    const std::vector<uint8_t> eleven = bytes("00 00 00 00 00 00 00 00 01 E2 40");
    QCOMPARE(Aux::reverseBitShift8To32(std::vector<uint8_t>(eleven.begin(), eleven.end() - 1), 7), 0u);
    QCOMPARE(Aux::reverseBitShift8To32(eleven, 7), 123456u);
    QCOMPARE(Aux::reverseBitShift8ToFloat32(bytes("42 48 00"), 0), 0.0f);
    QCOMPARE(Aux::reverseBitShift8ToFloat32(bytes("42 48 00 00"), 0), 50.0f);
    QCOMPARE(Aux::reverseBitShift8To16(bytes(""), 0), uint16_t(0));
    QCOMPARE(Aux::reverseBitShift8To32(bytes("01"), 1000), 0u);
}

void tst_commandAuxiliaryKSR::signedUnpacking()
{
    QCOMPARE(Aux::reverseBitShift8To16s(bytes("FF FE"), 0), int16_t(-2));
    // 0xFF06 is 65286, and minus 65536 that is -250, so the sign must come from the top bit of the
    // first byte.
    QCOMPARE(Aux::reverseBitShift8To16s(bytes("FF 06"), 0), int16_t(-250));
    QCOMPARE(Aux::reverseBitShift8To32s(bytes("FF FF FF FF"), 0), -1);
    QCOMPARE(Aux::reverseBitShift8To32s(bytes("FF FF FF FE"), 0), -2);
}

void tst_commandAuxiliaryKSR::checksums()
{
    // The sum starts after the four header bytes and stops before the checksum place: 64 + 01 + DA
    // is 0x13F, cut to 0x3F.
    QCOMPARE(Aux::calcChecksum_SD2(bytes("68 03 03 68 64 01 DA 00 16")), uint8_t(0x3F));
    QCOMPARE(Aux::calcChecksum_SD2(bytes("68 00 00 68 00 16")), uint8_t(0));
    QCOMPARE(Aux::calcChecksum_SD3(bytes("A2 01 64")), uint8_t(0));
    QCOMPARE(Aux::calcChecksum_SD3(bytes("A2 01 64 DA 00 16")), uint8_t(0x3F));
    QCOMPARE(Aux::calcChecksum_SD1(bytes("10 01 64 D6 00 16")), uint8_t(0x3B));
}

void tst_commandAuxiliaryKSR::framing()
{
    QCOMPARE(hex(Aux::buildRS232Command_SD2(bytes("DA"), 100, 1)), QString("68 03 03 68 64 01 DA 3F 16"));
    // Without data the length still counts the two address bytes, and F0 + 20 = 0x110 leaves 0x10
    // as checksum.
    QCOMPARE(hex(Aux::buildRS232Command_SD2({}, 0xF0, 0x20)), QString("68 02 02 68 F0 20 10 16"));
    QCOMPARE(hex(Aux::buildRS232Command_SD3(bytes("DA"), 100, 1)), QString("A2 64 01 DA 3F 16"));
    // 253 data bytes plus two addresses give 255, the largest value the length byte can hold; four
    // header and two trailing bytes make 261.
    const std::vector<uint8_t> big(253, 0x01);
    const std::vector<uint8_t> t = Aux::buildRS232Command_SD2(big, 1, 1);
    QCOMPARE(t.size(), size_t(261));
    QCOMPARE(t[1], uint8_t(255));
}

void tst_commandAuxiliaryKSR::fieldInside()
{
    // 68 04 04 68 DA SA D4 12 34 FCS 16: the 16-bit field at 7 ends before the checksum
    const std::vector<uint8_t> eleven = bytes("68 05 05 68 01 64 D4 12 34 00 16");
    QVERIFY(Aux::fieldInside(eleven, 7, 2));
    QVERIFY(!Aux::fieldInside(eleven, 7, 3));
    QVERIFY(!Aux::fieldInside(bytes("68 16"), 0, 1));
    // An empty frame is refused even for a field of length zero, so the size must not be reduced
    // by the trailer without a check.
    QVERIFY(!Aux::fieldInside(bytes(""), 0, 0));
}

QTEST_APPLESS_MAIN(tst_commandAuxiliaryKSR)
#include "tst_commandAuxiliaryKSR.moc"

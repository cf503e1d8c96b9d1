// The stream file's layout on both sides, and the damaged-file table: every
// way a file can be short, cut, lying about its sizes or carry broken magic
// words, each either refused with a reason or played with its whole frames.
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "StreamFileHeader.h"
#include "qPlaybackData.h"

#include <QtTest>

#include <climits>

// Holds StreamFileHeader and qPlaybackData against TestStreams, which builds the same layout on
// its own: the header tests compare bytes, and the damage table loads altered copies of its files.
// The arithmetic rests on a 168-byte header followed by frames of an 8-byte time stamp and the
// payload, so a payload of 328 bytes takes 336 in the file.
class TestStreamFile : public QObject
{
    Q_OBJECT

    QString folder = RecordingTestEnv::path("tmp");

    // An empty path means the file could not be written; damagedFiles checks for it so that a
    // failed write is not taken for a refused recording.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        if (!TestStreams::write(path, bytes))
            return QString();
        return path;
    }

private slots:
    void headerStartsWithTheMagicBytes()
    {
        PlaybackSystemInfo info;
        info.productCode = 5300;
        info.frameSize = 328;
        const QByteArray bytes = StreamFileHeader::forRecording(info).toBytes();
        QCOMPARE(bytes.size(), 168);
        // Compared as bytes and not as integers, which fixes their order in the file too. The
        // second copy covers bytes 156 to 163, with four header bytes behind it.
        QCOMPARE(bytes.left(8), QByteArray::fromHex("1AA155CAED0DDCBA"));
        QCOMPARE(bytes.mid(156, 8), QByteArray::fromHex("1AA155CAED0DDCBA"));
    }

    // The product's header and the one written from the layout agree byte for byte.
    void headerMatchesTheLayout()
    {
        PlaybackSystemInfo info;
        info.infoWord1 = 1;
        info.infoWord2 = 3;
        info.infoWord3 = 27;
        info.productCode = 7140;
        info.frameSize = 2056;
        info.serialNumber = 0x0102030405060708ULL;
        info.reserved[0] = 0xDEADBEEF;
        uint16_t* words[] = {&info.fwVersionMajor,  &info.fwVersionFixed,  &info.fwVersionMinor,  &info.rfeVersionMajor,
                             &info.rfeVersionFixed, &info.rfeVersionMinor, &info.dspVersionMajor, &info.dspVersionFixed,
                             &info.dspVersionMinor, &info.appVersionMajor, &info.appVersionFixed, &info.appVersionMinor};
        // The info words are not set here, so the comparison also requires this layout to start
        // with the 1, 3 and 27 given to info.
        TestStreams::Header layout;
        layout.frameSize = 2056;
        layout.productCode = 7140;
        layout.serialNumber = info.serialNumber;
        layout.reserved0 = 0xDEADBEEF;
        // Twelve distinct values whose two bytes differ as well, from 0x0100 for n = 0 to 0x0C0B
        // for n = 11, so that swapped fields or bytes show up. The pointers in words must keep the
        // order of layout.versions.
        for (int n = 0; n < 12; ++n)
            *words[n] = layout.versions[n] = uint16_t(0x100 * (n + 1) + n);
        QCOMPARE(StreamFileHeader::forRecording(info).toBytes().toHex(), TestStreams::header(layout).toHex());

        // ... and every field comes back.
        const StreamFileHeader back = StreamFileHeader::fromBytes(TestStreams::header(layout).constData());
        QVERIFY(back.magicValid());
        QCOMPARE(back.fixedWord1, 1u);
        QCOMPARE(back.fixedWord2, 3u);
        QCOMPARE(back.info.infoWord3, 27u);
        QCOMPARE(back.info.productCode, 7140u);
        QCOMPARE(back.info.serialNumber, info.serialNumber);
        QCOMPARE(back.info.frameSize, 2056u);
        QCOMPARE(back.info.reserved[0], 0xDEADBEEFu);
        QCOMPARE(back.info.dspVersionMinor, info.dspVersionMinor);
        QCOMPARE(back.info.appVersionMinor, info.appVersionMinor);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frames"); // 0: refused
        QTest::addColumn<qint64>("cut");
        QTest::addColumn<QString>("problem");
        using namespace TestStreams;
        // 168 + 3 * 336 = 1176 bytes. The rows below alter copies, and three stays whole as their
        // common base.
        const QByteArray three = file(328, 3);

        QTest::newRow("empty") << QByteArray() << 0 << qint64(0) << "shorter than a stream-file header";
        QTest::newRow("167 bytes") << three.left(167) << 0 << qint64(0) << "shorter than a stream-file header";
        QTest::newRow("header only") << three.left(168) << 0 << qint64(0) << "no frame";
        QTest::newRow("three target lists") << three << 3 << qint64(0) << "";
        QTest::newRow("one raw-data frame") << file(2056, 1) << 1 << qint64(0) << "";
        QTest::newRow("largest frame size") << file(1u << 20, 1) << 1 << qint64(0) << "";

        for (int offset : {0, 1, 2, 3, 4, 5, 6, 7, 156, 157, 158, 159, 160, 161, 162, 163}) {
            QByteArray bad = three;
            // Flipping a bit always changes the byte, so no row can keep the right magic by
            // chance.
            bad[offset] = char(bad[offset] ^ 0x10);
            QTest::addRow("magic byte %d", offset) << bad << 0 << qint64(0) << "magic word";
        }
        // These offsets lie outside both magic words and the frame size at 72 to 75, with 8, 76,
        // 155 and 164 as direct neighbours. Damage there does not stop the three frames from
        // playing.
        for (int offset : {8, 12, 16, 20, 24, 28, 36, 60, 64, 76, 155, 164, 167}) {
            QByteArray other = three;
            other[offset] = char(other[offset] ^ 0x5A);
            QTest::addRow("unchecked byte %d", offset) << other << 3 << qint64(0) << "";
        }

        auto withFrameSize = [&](uint32_t size) {
            QByteArray b = three;
            put<uint32_t>(b, 72, size);
            return b;
        };
        QTest::newRow("frame size 0") << withFrameSize(0) << 0 << qint64(0) << "frame size of 0 bytes";
        QTest::newRow("frame size above 1 MiB") << withFrameSize((1u << 20) + 1) << 0 << qint64(0) << "a frame may hold";
        QTest::newRow("frame size 4 GiB") << withFrameSize(0xFFFFFFFFu) << 0 << qint64(0) << "a frame may hold";
        QTest::newRow("frame size beyond the file") << withFrameSize(2056) << 0 << qint64(0) << "behind the header";
        // The body is 3 * 336 = 1008 bytes. A frame size of 1001 needs 1009 with its time stamp,
        // one too many; the 1000 of the next row fits exactly once.
        QTest::newRow("frame size = body - 8 + 1") << withFrameSize(3 * 336 - 8 + 1) << 0 << qint64(0) << "behind the header";
        QTest::newRow("one frame of the whole body") << withFrameSize(3 * 336 - 8) << 1 << qint64(0) << "";

        // The cut leaves three of the four frames and 100 bytes of the last, which are reported
        // but not counted as a frame.
        QTest::newRow("last frame cut") << file(328, 4).left(168 + 3 * 336 + 100) << 3 << qint64(100) << "";
        QTest::newRow("only a time stamp cut") << file(328, 2).left(168 + 336 + 5) << 1 << qint64(5) << "";
        // Cut within the first frame: the header is right, the frame is cut.
        QTest::newRow("first frame cut") << file(328, 1).left(168 + 100) << 0 << qint64(0)
                                         << "first frame was cut off after 100 bytes of its 336 bytes";
        QTest::newRow("first time stamp cut") << file(328, 1).left(168 + 1) << 0 << qint64(0)
                                              << "first frame was cut off after 1 byte of its 336 bytes";
        // Frames of 2056 bytes under a header that says 328: the stamps
        // land in the payload, so this is no cut recording.
        QByteArray mismatch = file(2056, 3);
        // The body of 3 * 2064 = 6192 bytes could pass for 18 frames of 336 and 144 bytes of a cut
        // one, so the size alone cannot tell.
        put<uint32_t>(mismatch, 72, 328);
        QTest::newRow("frames of another size") << mismatch << 0 << qint64(0) << "do not look like a recording";
        // Stamps this old do not refuse a file whose size comes out even. With ten bytes left
        // over, as in the second row, they do.
        QByteArray oldClock = file(328, 3, {1000, 1100, 1200});
        QTest::newRow("complete file, any clock") << oldClock << 3 << qint64(0) << "";
        QTest::newRow("cut file, clock before 2000") << oldClock + QByteArray(10, 'x') << 0 << qint64(0)
                                                     << "do not look like a recording";
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frames);
        QFETCH(qint64, cut);
        QFETCH(QString, problem);
        const QString path = writeFile(QStringLiteral("case.bin"), bytes);
        QVERIFY(!path.isEmpty());
        qPlaybackData reader(nullptr);
        const QString loaded = reader.chooseFile(path);
        // After a refusal the frame count is -1, not 0, and a read gives InvalidFrame. The return
        // ends the row, as the checks further down are for files that load.
        if (frames == 0) {
            QVERIFY(loaded.isEmpty());
            QCOMPARE(reader.getFrameCount(), -1);
            QVERIFY2(reader.getLoadProblem().contains(problem), qPrintable(reader.getLoadProblem()));
            char buffer[328];
            uint32_t size = sizeof buffer;
            QCOMPARE(reader.readNextFrame(buffer, &size), int(qPlaybackData::InvalidFrame));
            return;
        }
        QCOMPARE(loaded, path);
        QVERIFY(reader.getLoadProblem().isEmpty());
        QCOMPARE(reader.getFrameCount(), frames);
        QCOMPARE(reader.getCutBytes(), cut);
        // Every whole frame reads, the cut one does not exist.
        const uint32_t frameSize = reader.getSystemInformation().frameSize;
        QByteArray buffer(int(frameSize), '\0');
        for (int k = 1; k <= frames; ++k) {
            uint32_t size = frameSize;
            QCOMPARE(reader.readFrameNr(uint32_t(k), buffer.data(), &size, true), 0);
            QCOMPARE(size, frameSize);
        }
        // Frame numbers start at 1, so frames + 1 is the cut frame or, in a complete file, the
        // first one past the end.
        uint32_t size = frameSize;
        QCOMPARE(reader.readFrameNr(uint32_t(frames + 1), buffer.data(), &size, true), int(qPlaybackData::InvalidFrame));
    }

    // A frame count that does not fit an int is refused before anything is
    // read or allocated (a sparse file of 19 GB that holds nothing).
    void frameCountAboveIntMax()
    {
        // A payload of one byte makes a frame of 8 + 1 = 9 bytes, the smallest possible since a
        // size of 0 is refused.
        const QString path = writeFile(QStringLiteral("huge.bin"), TestStreams::header(1));
        QFile f(path);
        // INT_MAX + 1 = 2147483648 frames, one more than an int holds. The cast comes before the
        // addition because the sum would overflow an int.
        if (!f.resize(168 + 9 * (qint64(INT_MAX) + 1)))
            QSKIP("no sparse files here");
        qPlaybackData reader(nullptr);
        QVERIFY(reader.chooseFile(path).isEmpty());
        QVERIFY2(reader.getLoadProblem().contains(QStringLiteral("more than 2147483647 frames")),
                 qPrintable(reader.getLoadProblem()));
        QFile::remove(path);
    }
};

RECORDING_TEST_MAIN(TestStreamFile)
#include "tst_streamfile.moc"

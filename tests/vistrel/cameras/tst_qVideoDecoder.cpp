// The recording video played in step with its stream file, through Qt
// Multimedia's GStreamer player: every frame shows the picture recorded with
// it, and nothing stale stays on screen.
#include "qVideoDecoder.h"
#include "qVideoEncoder.h"
#include "videolabelclass.h"

#include "PictureCode.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kPictures = 50;
// What the player does, it does in GStreamer's own threads: on a machine
// busy with other builds, finding out that a file is no video took over 10 s.
constexpr int kWait = 30000;

void writeVideo(const QString& path, int pictures, int firstCode = 0)
{
    qVideoEncoder encoder(nullptr, 640, 480);
    for (int i = 0; i < pictures; ++i)
        encoder.encodeFrame(picturecode::make(firstCode + i, 640, 480));
    QVERIFY(encoder.stopEncoding(path).keptVideo.isEmpty());
}
}  // namespace

class tst_qVideoDecoder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir work;
    QString stream;  // rec.bin, with rec.avi beside it

    int shownCode(qVideoDecoder& decoder) { return picturecode::read(decoder.getVideoLabel()->image); }

    // Opens `bin` as the reader does, and waits until the player knows the length.
    void load(qVideoDecoder& decoder, const QString& bin, int frames)
    {
        QSignalSpy length(&decoder, &qVideoDecoder::signalMaxFrames);
        decoder.slotSetCycleTimeMs(98);
        decoder.slotSetNumberOfSensorFrames(frames);
        decoder.slotOpenFile(bin);
        QVERIFY(decoder.isVideoOpen());
        QVERIFY(length.count() > 0 || length.wait(kWait));
        QCOMPARE(length.last().at(0).toInt(), frames);
    }

    bool showsPictureOfFrame(qVideoDecoder& decoder, int frame, int code)
    {
        if (!decoder.setPositionForFrame(frame))
            return false;
        QDeadlineTimer deadline(kWait);
        while (!deadline.hasExpired()) {
            if (shownCode(decoder) == code)
                return true;
            QTest::qWait(5);
        }
        qWarning() << "frame" << frame << "shows" << shownCode(decoder) << "instead of" << code;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        stream = work.filePath(QStringLiteral("rec.bin"));
        writeVideo(work.filePath(QStringLiteral("rec.avi")), kPictures);
    }

    // Frame k shows picture k-1; the last frame the last picture.
    void everyFrameShowsItsPicture()
    {
        qVideoDecoder decoder(120);
        load(decoder, stream, kPictures);
        QCOMPARE(decoder.msPerPicture(), 40.0);
        for (int frame : {1, 2, 3, 25, 13, 49, kPictures, 1})
            QVERIFY(showsPictureOfFrame(decoder, frame, frame - 1));
        // beyond either end: the last, and the first picture
        QVERIFY(showsPictureOfFrame(decoder, kPictures + 20, kPictures - 1));
        QVERIFY(showsPictureOfFrame(decoder, -3, 0));
    }

    void positionsInTheMiddleOfAPicture()
    {
        qVideoDecoder decoder(120);
        decoder.slotSetCycleTimeMs(98);
        decoder.slotSetNumberOfSensorFrames(kPictures);
        decoder.slotOpenFile(stream);
        // before the player knows the length: the nominal 25 pictures a second,
        // not the sensor's cycle
        QCOMPARE(decoder.positionForFrame(1), qint64(20));
        QCOMPARE(decoder.positionForFrame(2), qint64(60));
        decoder.durationChanged(2000);
        QCOMPARE(decoder.positionForFrame(kPictures), qint64(1980));
        QCOMPARE(decoder.positionForFrame(kPictures + 1), qint64(1999));
        QCOMPARE(decoder.positionForFrame(0), qint64(0));
        // a video longer than its frames: spread over them
        decoder.durationChanged(4000);
        QCOMPARE(decoder.msPerPicture(), 80.0);
        QCOMPARE(decoder.positionForFrame(2), qint64(120));
    }

    // Asked for before the length is known, the frame is positioned again
    // when it arrives.
    void positionedAgainWhenTheLengthArrives()
    {
        qVideoDecoder decoder(120);
        decoder.slotSetCycleTimeMs(98);
        decoder.slotSetNumberOfSensorFrames(kPictures);
        decoder.slotOpenFile(stream);
        QVERIFY(decoder.setPositionForFrame(30));
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(decoder), 29, kWait);
    }

    void delayInFrames()
    {
        qVideoDecoder decoder(120);
        load(decoder, stream, kPictures);
        QVERIFY(showsPictureOfFrame(decoder, 10, 9));
        decoder.slotSetVideoDelayInFrames(3);
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(decoder), 12, kWait);
        QVERIFY(showsPictureOfFrame(decoder, 20, 22));
        decoder.slotSetVideoDelayInFrames(0);
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(decoder), 19, kWait);
        decoder.slotSetVideoDelayInFrames(-2);
        QVERIFY(showsPictureOfFrame(decoder, 1, 0));
    }

    // A stream file named with dots: its video is the one with only the last
    // suffix replaced.
    void companionVideo()
    {
        const QString bin = work.filePath(QStringLiteral("trip.2024.bin"));
        writeVideo(work.filePath(QStringLiteral("trip.2024.avi")), 5, 100);
        qVideoDecoder decoder(120);
        load(decoder, bin, 5);
        QVERIFY(decoder.videoFile().endsWith(QStringLiteral("/trip.2024.avi")));
        QVERIFY(showsPictureOfFrame(decoder, 3, 102));
    }

    // No stale picture: a stream file without video, closing, or a broken
    // video empties the display.
    void nothingStaleStays_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stream file without video") << QStringLiteral("no video");
        QTest::newRow("closed") << QStringLiteral("close");
        QTest::newRow("broken video") << QStringLiteral("broken");
    }
    void nothingStaleStays()
    {
        QFETCH(QString, how);
        qVideoDecoder decoder(120);
        load(decoder, stream, kPictures);
        QVERIFY(showsPictureOfFrame(decoder, 7, 6));
        QVERIFY(!decoder.getVideoLabel()->pixmap.isNull());

        if (how == QLatin1String("no video")) {
            decoder.slotOpenFile(work.filePath(QStringLiteral("alone.bin")));
        } else if (how == QLatin1String("close")) {
            decoder.slotCloseFile();
        } else {
            QFile broken(work.filePath(QStringLiteral("broken.avi")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(4096, '\x5a'));
            broken.close();
            decoder.slotOpenFile(work.filePath(QStringLiteral("broken.bin")));
            QTRY_VERIFY_WITH_TIMEOUT(!decoder.isVideoOpen(), kWait);
        }
        QVERIFY(!decoder.isVideoOpen());
        QVERIFY(decoder.getVideoLabel()->pixmap.isNull());
        QVERIFY(decoder.getVideoLabel()->image.isNull());
        QVERIFY(decoder.getVideoLabel()->pixmap.isNull());
        QVERIFY(!decoder.setPositionForFrame(3));
        QTest::qWait(200);  // a picture still on its way is not shown
        QVERIFY(decoder.getVideoLabel()->image.isNull());

        // and the next recording plays again
        load(decoder, stream, kPictures);
        QVERIFY(showsPictureOfFrame(decoder, 4, 3));
    }

    void lengthOrCountOfZero()
    {
        qVideoDecoder decoder(120);
        decoder.slotSetNumberOfSensorFrames(0);
        decoder.slotOpenFile(stream);
        decoder.durationChanged(0);
        decoder.durationChanged(-40);
        QCOMPARE(decoder.msPerPicture(), 40.0);
        decoder.durationChanged(2000);
        QCOMPARE(decoder.msPerPicture(), 40.0);
        QCOMPARE(decoder.positionForFrame(3), qint64(100));
        decoder.slotSetNumberOfSensorFrames(-1);
        QCOMPARE(decoder.msPerPicture(), 40.0);
    }

    void stepToFrame()
    {
        qVideoDecoder decoder(120);
        QVERIFY(!decoder.stepToFrame(1));
        load(decoder, stream, kPictures);
        QVERIFY(decoder.stepToFrame(5));
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(decoder), 4, kWait);
        QVERIFY(!decoder.stepToFrame(0));
        QVERIFY(!decoder.isVideoOpen());
    }

    void displayKeepsTheUnscaledPicture()
    {
        qVideoDecoder decoder(120);
        videolabelclass* label = decoder.getVideoLabel();
        label->resize(200, 100);
        load(decoder, stream, kPictures);
        QVERIFY(showsPictureOfFrame(decoder, 2, 1));
        QCOMPARE(label->pixmap.size(), QSize(480, 360));
        QCOMPARE(label->image.format(), QImage::Format_RGB888);
        QCOMPARE(label->QLabel::pixmap(Qt::ReturnByValue).size(), QSize(133, 100));
    }
};

QTEST_MAIN(tst_qVideoDecoder)
#include "tst_qVideoDecoder.moc"

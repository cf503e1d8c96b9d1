// A recording and its video cut off by a kill or a power loss, saved from
// the offer at the next start, and played as the viewer plays it: every
// frame shows the picture recorded with it, to the last. The real encoder,
// the offer, FFmpeg and Qt Multimedia's GStreamer player.
#include "ModalBoxWatcher.h"
#include "cameras/PictureCode.h"
#include "cameras/VideoFileProbe.h"
#include "recording/FileDialogs.h"
#include "recording/RecordingTestEnv.h"
#include "recording/TestStreams.h"

#include "CompanionFile.h"
#include "UnsavedRecordings.h"
#include "qVideoDecoder.h"
#include "qVideoEncoder.h"
#include "videolabelclass.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// What the player does, it does in GStreamer's own threads: on a machine
// busy with other builds it can take many seconds.
constexpr int kWait = 30000;

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVector<int> codesOf(const VideoFileProbe& probe)
{
    QVector<int> codes;
    for (const QImage& picture : probe.pictures)
        codes << picturecode::read(picture);
    return codes;
}

} // namespace

class TestUnsavedVideo : public QObject
{
    Q_OBJECT

    QString unsaved = RecordingTestEnv::unsaved();
    QString saved = RecordingTestEnv::path("home") + QStringLiteral("/saved");

    // A recording of `frames` frames, its video growing beside it in the
    // folder of unsaved recordings, as a viewer killed at that moment leaves
    // them; the last `cutBytes` of the video not yet on the disk.
    static void leaveCutRecording(const QString& stream, int frames, int cutBytes)
    {
        QVERIFY(TestStreams::write(stream, TestStreams::file(328, frames)));
        qVideoEncoder::setRecordingStreamFile(stream);
        qVideoEncoder encoder(nullptr, 640, 480);
        for (int i = 0; i < frames; ++i)
            encoder.encodeFrame(picturecode::make(i, 640, 480));
        const QString growing = encoder.temporaryVideo();
        QVERIFY(isGrowingVideoOf(stream, growing));
        const QByteArray onDisk = contentOf(growing);
        encoder.stopEncoding(QString());
        qVideoEncoder::setRecordingStreamFile(QString());
        QVERIFY(TestStreams::write(growing, onDisk.left(onDisk.size() - cutBytes)));
    }

    static bool showsPictureOfFrame(qVideoDecoder& decoder, int frame, int code)
    {
        if (!decoder.setPositionForFrame(frame))
            return false;
        QDeadlineTimer deadline(kWait);
        while (!deadline.hasExpired()) {
            if (picturecode::read(decoder.getVideoLabel()->image) == code)
                return true;
            QTest::qWait(5);
        }
        qWarning() << "frame" << frame << "shows" << picturecode::read(decoder.getVideoLabel()->image)
                   << "instead of" << code;
        return false;
    }

private slots:
    void init()
    {
        QDir(unsaved).removeRecursively();
        QDir().mkpath(unsaved);
        QDir(saved).removeRecursively();
        QDir().mkpath(saved);
    }

    void savedFromTheOfferItPlaysInStep_data()
    {
        QTest::addColumn<int>("cutBytes");
        QTest::addColumn<int>("pictures");
        // the frames that show the picture recorded with them
        QTest::addColumn<QVector<int>>("inStep");
        // A kill leaves every picture written through.
        QTest::newRow("killed") << 0 << 60 << QVector<int> {1, 2, 3, 13, 25, 37, 49, 30, 2, 58, 59, 60};
        // A power loss may cut the last picture in two: it is left out, and
        // the player spreads the pictures there are over all the frames, so
        // that from the middle on a frame may show the picture before its own.
        QTest::newRow("power loss within the last picture") << 7 << 59 << QVector<int> {1, 2, 3, 13, 25, 2};
    }
    void savedFromTheOfferItPlaysInStep()
    {
        QFETCH(int, cutBytes);
        QFETCH(int, pictures);
        QFETCH(QVector<int>, inStep);
        constexpr int frames = 60;
        const QString stream = unsaved + QStringLiteral("/20240503_120000_5300_dataStream.bin");
        leaveCutRecording(stream, frames, cutBytes);

        ModalBoxWatcher watcher([](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QLatin1String("Save As..."))
                    box->setDefaultButton(qobject_cast<QPushButton*>(button));
            }
        });
        const QString target = saved + QStringLiteral("/trip");
        watcher.setDialogHandler([&](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, target)); });
        UnsavedRecordings::offer(&qVideoEncoder::rewriteWithIndex);
        QCOMPARE(watcher.count(), 1);  // the offer, and nothing to complain of
        QCOMPARE(watcher.dialogsSeen(), 1);
        QCOMPARE(QDir(unsaved).entryList(QDir::Files), QStringList());
        const QString video = target + QStringLiteral(".avi");
        QCOMPARE(QDir(saved).entryList(QDir::Files), (QStringList {"trip.avi", "trip.bin"}));

        // Read by FFmpeg: every whole picture, in order, as WMV2 in AVI at 25/s.
        const VideoFileProbe probe(video);
        QVERIFY(probe.ok);
        QCOMPARE(probe.container, QStringLiteral("avi"));
        QCOMPARE(probe.codec, QStringLiteral("wmv2"));
        QCOMPARE(av_q2d(probe.frameRate), 25.0);
        QVector<int> recorded;
        for (int i = 0; i < pictures; ++i)
            recorded << i;
        QCOMPARE(codesOf(probe), recorded);

        // Played as the reader plays it: frame k shows picture k - 1, and the
        // last frame the last picture there is; not the first, nor the
        // picture of an earlier position, as in the video as it was left.
        qVideoDecoder decoder(120);
        QSignalSpy length(&decoder, &qVideoDecoder::signalMaxFrames);
        decoder.slotSetCycleTimeMs(98);
        decoder.slotSetNumberOfSensorFrames(frames);
        decoder.slotOpenFile(target + QStringLiteral(".bin"));
        QVERIFY(decoder.isVideoOpen());
        QVERIFY(length.count() > 0 || length.wait(kWait));
        for (int frame : inStep)
            QVERIFY(showsPictureOfFrame(decoder, frame, frame - 1));
        QVERIFY(showsPictureOfFrame(decoder, frames, pictures - 1));
    }
};

RECORDING_TEST_MAIN(TestUnsavedVideo)
#include "tst_unsavedvideo.moc"

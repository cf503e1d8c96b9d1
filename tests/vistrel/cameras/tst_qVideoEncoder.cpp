// The recording video: what FFmpeg reads back from the file, the file's way
// to its final name, and what happens when the disk or the camera misbehaves.
#include "qVideoEncoder.h"

#include "FileSizeLimit.h"
#include "MessageLog.h"
#include "PictureCode.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "TestThread.h"
#include "VideoFileProbe.h"

#include "CompanionFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <optional>

namespace {

QStringList videosIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.avi"), QStringLiteral("*.avi.*")}, QDir::Files);
}

QVector<int> codesOf(const VideoFileProbe& probe)
{
    QVector<int> codes;
    for (const QImage& picture : probe.pictures)
        codes << picturecode::read(picture);
    return codes;
}

// The packets of a video as its container gives them: their bytes, and
// whether each holds a key picture; and how many its index lists.
struct VideoPackets {
    QVector<QByteArray> data;
    QVector<bool> key;
    int indexed = -1;

    explicit VideoPackets(const QString& path)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            return;
        // as the file's own index lists them, before reading adds to it
        if (format->nb_streams == 1)
            indexed = avformat_index_get_entries_count(format->streams[0]);
        if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(format, packet) >= 0) {
                data << QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
                key << bool(packet->flags & AV_PKT_FLAG_KEY);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
        avformat_close_input(&format);
    }
};

// A recording video of `pictures` pictures, whole at `whole`, and as a
// kill or a power loss leaves it at `cut`: the bytes on the disk while it
// was being recorded, less the last `cutBytes`.
void recordWholeAndCut(const QString& whole, const QString& cut, int pictures, int cutBytes)
{
    qVideoEncoder encoder(nullptr, 640, 480);
    for (int i = 0; i < pictures; ++i)
        encoder.encodeFrame(picturecode::make(i, 640, 480));
    QFile growing(encoder.temporaryVideo());
    QVERIFY(growing.open(QIODevice::ReadOnly));
    const QByteArray onDisk = growing.readAll();
    growing.close();
    QVERIFY(encoder.stopEncoding(whole).keptVideo.isEmpty());
    QFile left(cut);
    QVERIFY(left.open(QIODevice::WriteOnly));
    QVERIFY(left.write(onDisk.left(onDisk.size() - cutBytes)) == onDisk.size() - cutBytes);
}

QVector<int> range(int from, int count)
{
    QVector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << from + i;
    return numbers;
}

}  // namespace

class tst_qVideoEncoder : public QObject
{
    Q_OBJECT

private:
    MessageLog log;
    QTemporaryDir work;
    QString tempFolder;
    std::optional<TempFolder> inTempFolder;

private slots:
    void initTestCase()
    {
        log.install();
        QVERIFY(work.isValid());
        tempFolder = work.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tempFolder));
        inTempFolder.emplace(tempFolder);
    }

    void init()
    {
        MessageLog::clear();
    }

    void bitRate_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("rate");
        QTest::newRow("480") << 480 << qint64(3840000);
        QTest::newRow("640") << 640 << qint64(6826667);
        QTest::newRow("8000") << 8000 << qint64(1066666667);
        QTest::newRow("above 2^30") << 8100 << (qint64(1) << 30);
    }
    void bitRate()
    {
        QFETCH(int, width);
        QFETCH(qint64, rate);
        QCOMPARE(qVideoEncoder::bitRateForWidth(width), rate);
    }

    // The camera's 640 x 480 becomes 480 x 360, one picture per call, in order.
    void firstPictureSetsTheVideo()
    {
        const QString target = work.filePath(QStringLiteral("first.avi"));
        qVideoEncoder encoder(nullptr, 640, 480);
        for (int i = 0; i < 12; ++i)
            encoder.encodeFrame(picturecode::make(i, 640, 480));
        QVERIFY(encoder.isOpened());
        QCOMPARE(encoder.encodedSize(), QSize(480, 360));
        const VideoStopResult result = encoder.stopEncoding(target);
        QVERIFY(result.keptVideo.isEmpty());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!encoder.isOpened());

        const VideoFileProbe probe(target);
        QVERIFY(probe.ok);
        QCOMPARE(probe.container, QStringLiteral("avi"));
        QCOMPARE(probe.codec, QStringLiteral("wmv2"));
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        QCOMPARE(probe.timeBase.num, 1);
        QCOMPARE(probe.timeBase.den, 25);
        QCOMPARE(av_q2d(probe.frameRate), 25.0);
        QCOMPARE(codesOf(probe), range(0, 12));
        QVERIFY(videosIn(tempFolder).isEmpty());
    }

    void fittedSizes_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("video");
        QTest::newRow("720p") << QSize(1280, 720) << QSize(640, 360);
        QTest::newRow("small, enlarged") << QSize(320, 240) << QSize(480, 360);
        QTest::newRow("odd sides made even") << QSize(1000, 333) << QSize(640, 212);
    }
    void fittedSizes()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, video);
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(picturecode::make(5, input.width(), input.height()));
        QCOMPARE(encoder.encodedSize(), video);
        const QString target = work.filePath(QStringLiteral("fitted.avi"));
        encoder.stopEncoding(target);
        const VideoFileProbe probe(target);
        QCOMPARE(QSize(probe.width, probe.height), video);
        QCOMPARE(codesOf(probe), QVector<int> {5});
    }

    // Another camera, or one that changes its resolution: scaled to the size
    // the video was opened with, never written past the frame.
    void laterPicturesOfAnotherSize()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        const QList<QImage> pictures {picturecode::make(1, 640, 480), picturecode::make(2, 1920, 1080),
                                      picturecode::make(3, 320, 200),
                                      picturecode::make(4, 64, 48, QImage::Format_ARGB32),
                                      picturecode::make(5, 800, 600, QImage::Format_RGB32)};
        for (const QImage& picture : pictures)
            encoder.encodeFrame(picture);
        const QString target = work.filePath(QStringLiteral("sizes.avi"));
        encoder.stopEncoding(target);
        const VideoFileProbe probe(target);
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        QCOMPARE(codesOf(probe), range(1, 5));
    }

    void nullPictureIsIgnored()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(QImage());
        QVERIFY(!encoder.isOpened());
        QVERIFY(videosIn(tempFolder).isEmpty());
        encoder.encodeFrame(picturecode::make(7, 640, 480));
        encoder.encodeFrame(QImage());
        encoder.encodeFrame(picturecode::make(8, 640, 480));
        const QString target = work.filePath(QStringLiteral("nulls.avi"));
        encoder.stopEncoding(target);
        QCOMPARE(codesOf(VideoFileProbe(target)), (QVector<int> {7, 8}));
    }

    void emptyNameDiscards()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(picturecode::make(1, 640, 480));
        const QString temp = encoder.temporaryVideo();
        QVERIFY(QFile::exists(temp));
        const VideoStopResult result = encoder.stopEncoding(QString());
        QVERIFY(result.keptVideo.isEmpty());
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!encoder.isOpened());
        QVERIFY(videosIn(tempFolder).isEmpty());
    }

    // ... and leaves no older video of that name beside the new stream file.
    void stopBeforeAnyPictureWritesNothing()
    {
        const QString target = work.filePath(QStringLiteral("never.avi"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the video of an earlier recording of that name");
        }
        qVideoEncoder encoder(nullptr, 640, 480);
        const VideoStopResult result = encoder.stopEncoding(target);
        QVERIFY(result.keptVideo.isEmpty());
        QVERIFY(!QFile::exists(target));
        QVERIFY(videosIn(tempFolder).isEmpty());
    }

    void replacesAnExistingVideo()
    {
        const QString target = work.filePath(QStringLiteral("replaced.avi"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older video");
        }
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(picturecode::make(33, 640, 480));
        QVERIFY(encoder.stopEncoding(target).keptVideo.isEmpty());
        QCOMPARE(codesOf(VideoFileProbe(target)), QVector<int> {33});
    }

    // One encoder serves recording after recording, each in a file of its own.
    void nextRecordingStartsANewVideo()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(picturecode::make(1, 640, 480));
        const QString firstTemp = encoder.temporaryVideo();
        const QString first = work.filePath(QStringLiteral("one.avi"));
        encoder.stopEncoding(first);
        encoder.encodeFrame(picturecode::make(2, 640, 480));
        encoder.encodeFrame(picturecode::make(3, 640, 480));
        QVERIFY(encoder.temporaryVideo() != firstTemp);
        const QString second = work.filePath(QStringLiteral("two.avi"));
        encoder.stopEncoding(second);
        QCOMPARE(codesOf(VideoFileProbe(first)), QVector<int> {1});
        QCOMPARE(codesOf(VideoFileProbe(second)), (QVector<int> {2, 3}));
    }

    // Two encoders opening in the same second (local and network camera) do
    // not share, nor remove, each other's file.
    void twoEncodersAtOnce()
    {
        qVideoEncoder a(nullptr, 640, 480);
        qVideoEncoder b(nullptr, 640, 480);
        a.encodeFrame(picturecode::make(10, 640, 480));
        b.encodeFrame(picturecode::make(20, 640, 480));
        a.encodeFrame(picturecode::make(11, 640, 480));
        QVERIFY(a.temporaryVideo() != b.temporaryVideo());
        a.stopEncoding(work.filePath(QStringLiteral("a.avi")));
        b.stopEncoding(work.filePath(QStringLiteral("b.avi")));
        QCOMPARE(codesOf(VideoFileProbe(work.filePath(QStringLiteral("a.avi")))), (QVector<int> {10, 11}));
        QCOMPARE(codesOf(VideoFileProbe(work.filePath(QStringLiteral("b.avi")))), QVector<int> {20});
    }

    // A temp folder on another file system: copied beside the target under a
    // partial name, then renamed over it.
    void copiedAcrossFileSystems()
    {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("no second file system here");
        QTemporaryDir shm(QStringLiteral("/dev/shm/vistrel-XXXXXX"));
        QVERIFY(shm.isValid());
        const TempFolder elsewhere(shm.path());
        const QString target = work.filePath(QStringLiteral("copied.avi"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        qVideoEncoder encoder(nullptr, 640, 480);
        for (int i = 0; i < 5; ++i)
            encoder.encodeFrame(picturecode::make(40 + i, 640, 480));
        QVERIFY(encoder.temporaryVideo().startsWith(shm.path()));
        QVERIFY(encoder.stopEncoding(target).keptVideo.isEmpty());
        QCOMPARE(codesOf(VideoFileProbe(target)), range(40, 5));
        QVERIFY(videosIn(shm.path()).isEmpty());
        QCOMPARE(QDir(work.path()).entryList({QStringLiteral("copied.avi*")}, QDir::Files),
                 QStringList {QStringLiteral("copied.avi")});
    }

    // The video cannot reach its name: it stays where it is, the caller
    // learns where, and nothing removes it afterwards.
    void failedMoveKeepsTheVideo()
    {
        const QString target = work.filePath(QStringLiteral("no/such/folder/lost.avi"));
        QString kept;
        {
            qVideoEncoder encoder(nullptr, 640, 480);
            encoder.encodeFrame(picturecode::make(3, 640, 480));
            encoder.encodeFrame(picturecode::make(4, 640, 480));
            const VideoStopResult result = encoder.stopEncoding(target);
            kept = result.keptVideo;
            QVERIFY(!kept.isEmpty());
            QVERIFY(!encoder.isOpened());
            QVERIFY(MessageLog::joined().contains(kept));
            // the next recording neither reuses nor removes it
            encoder.encodeFrame(picturecode::make(5, 640, 480));
            QVERIFY(encoder.temporaryVideo() != kept);
            encoder.stopEncoding(QString());
        }
        QVERIFY(QFile::exists(kept));
        QCOMPARE(codesOf(VideoFileProbe(kept)), (QVector<int> {3, 4}));
        QFile::remove(kept);
    }

    // The copy to another file system meets a full disk: nothing of it takes
    // the name, the whole video stays where it grew, and the caller learns
    // where, the log why. Whether the disk runs full in the last few
    // kilobytes of the file or a megabyte into it.
    void copyToAFullDisk_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("noise");
        QTest::addColumn<qint64>("diskBytes");
        QTest::newRow("full within the last 16 KiB") << 5 << false << qint64(8192);
        QTest::newRow("full a megabyte into it") << 60 << true << qint64(1 << 20);
    }
    void copyToAFullDisk()
    {
        QFETCH(int, pictures);
        QFETCH(bool, noise);
        QFETCH(qint64, diskBytes);
        if (SmallDisk::folder().isEmpty()) {
            const SmallDisk::Run run =
                SmallDisk::runInside(QStringLiteral("copyToAFullDisk:") + QLatin1String(QTest::currentDataTag()),
                                     diskBytes);
            if (!run.started)
                QSKIP("this machine permits no private mount of a small file system");
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
            return;
        }
        const QString target = SmallDisk::folder() + QStringLiteral("/full.avi");
        qVideoEncoder encoder(nullptr, 640, 480);
        for (int i = 0; i < pictures; ++i)
            encoder.encodeFrame(noise ? FileSizeLimit::incompressiblePicture(i) : picturecode::make(i, 640, 480));
        const QString temp = encoder.temporaryVideo();
        const VideoStopResult result = encoder.stopEncoding(target);
        QCOMPARE(result.keptVideo, temp);
        QVERIFY(QFileInfo(temp).size() > diskBytes);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY2(MessageLog::joined().contains(QStringLiteral("No space left on device")),
                 qPrintable(MessageLog::joined()));
        QCOMPARE(QDir(SmallDisk::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        const VideoFileProbe probe(temp, !noise);
        QCOMPARE(probe.pictures.size(), pictures);
        if (!noise)
            QCOMPARE(codesOf(probe), range(0, pictures));
        QFile::remove(temp);
    }

    // A video cut off while it was recorded has no index, and its container
    // calls every picture a key picture: written again, it holds the same
    // packets, as many as were whole, with the index and the key pictures
    // of the video closed whole.
    void rewriteGivesACutVideoItsIndex_data()
    {
        QTest::addColumn<int>("cutBytes");
        QTest::addColumn<int>("pictures");
        QTest::newRow("as a kill leaves it") << 0 << 40;
        QTest::newRow("the last picture cut in two") << 9 << 39;
    }
    void rewriteGivesACutVideoItsIndex()
    {
        QFETCH(int, cutBytes);
        QFETCH(int, pictures);
        const QString whole = work.filePath(QStringLiteral("whole.avi"));
        const QString cut = work.filePath(QStringLiteral("cut.avi"));
        const QString rewritten = work.filePath(QStringLiteral("rewritten.avi"));
        recordWholeAndCut(whole, cut, 40, cutBytes);
        const QByteArray before = VideoPackets(cut).data.value(0);
        QCOMPARE(VideoPackets(cut).indexed, 0);
        {
            QFile old(rewritten);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older video");
        }

        QString why;
        QVERIFY2(qVideoEncoder::rewriteWithIndex(cut, rewritten, &why), qPrintable(why));
        const VideoPackets expected(whole);
        const VideoPackets got(rewritten);
        QCOMPARE(got.indexed, pictures);
        QCOMPARE(got.data, expected.data.mid(0, pictures));
        QCOMPARE(got.key, expected.key.mid(0, pictures));
        QVERIFY(got.key.count(true) > 1);
        QVERIFY(got.key.count(false) > 1);
        const VideoFileProbe probe(rewritten);
        QCOMPARE(probe.codec, QStringLiteral("wmv2"));
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        QCOMPARE(av_q2d(probe.frameRate), 25.0);
        QCOMPARE(codesOf(probe), range(0, pictures));
        // the video as it was left stays; no partial file beside the new one
        QCOMPARE(VideoPackets(cut).data.value(0), before);
        QCOMPARE(QDir(work.path()).entryList({QStringLiteral("rewritten.avi*")}, QDir::Files),
                 QStringList {QStringLiteral("rewritten.avi")});
    }

    // What cannot be written again whole leaves the name as it was, and
    // says why: a file that holds no picture, or a disk that runs full.
    void rewriteThatFails_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QString>("said");
        QTest::newRow("not a video") << QByteArray(5000, 'x') << "cannot be read as a video";
        QTest::newRow("an empty file") << QByteArray() << "cannot be read as a video";
        QTest::newRow("cut within its header") << QByteArray("RIFF") << "cannot be read as a video";
        QTest::newRow("to a full disk") << QByteArray() << "No space left on device";
    }
    void rewriteThatFails()
    {
        QFETCH(QByteArray, left);
        QFETCH(QString, said);
        const bool fullDisk = said.startsWith(QLatin1String("No space"));
        if (fullDisk && SmallDisk::folder().isEmpty()) {
            const SmallDisk::Run run = SmallDisk::runInside(
                QStringLiteral("rewriteThatFails:") + QLatin1String(QTest::currentDataTag()), 8192);
            if (!run.started)
                QSKIP("this machine permits no private mount of a small file system");
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
            return;
        }
        const QString from = work.filePath(QStringLiteral("left.avi"));
        if (fullDisk) {
            recordWholeAndCut(work.filePath(QStringLiteral("whole.avi")), from, 20, 0);
        } else {
            QFile file(from);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(left);
        }
        const QByteArray fromBefore = [&] {
            QFile file(from);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QString folder = fullDisk ? SmallDisk::folder() : work.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const QString to = folder + QStringLiteral("/rewritten.avi");
        {
            QFile old(to);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older video");
        }
        QString why;
        QVERIFY(!qVideoEncoder::rewriteWithIndex(from, to, &why));
        QVERIFY2(why.contains(said), qPrintable(why));
        QFile old(to);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an older video"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("rewritten.avi")});
        QFile still(from);
        QVERIFY(still.open(QIODevice::ReadOnly));
        QCOMPARE(still.readAll(), fromBefore);
    }

    // No place for the video: logged once, tried again after a second, not
    // for every picture of the acquisition cycle.
    void failedOpenWaitsBeforeTheNextTry()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        {
            // a folder nobody can create files in, root included
            const TempFolder nowhere(QStringLiteral("/proc"));
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < 20; ++i)
                encoder.encodeFrame(picturecode::make(i, 640, 480));
            if (clock.elapsed() < 900)
                QCOMPARE(MessageLog::messages().filter(QStringLiteral("cant open file")).size(), 1);
            QVERIFY(!encoder.isOpened());
            QTRY_VERIFY_WITH_TIMEOUT((encoder.encodeFrame(picturecode::make(0, 640, 480)),
                                      MessageLog::messages().filter(QStringLiteral("cant open file")).size() == 2),
                                     5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT((encoder.encodeFrame(picturecode::make(9, 640, 480)), encoder.isOpened()), 5000);
        encoder.stopEncoding(QString());
    }

    // A write that fails (here: the file-size limit) is remembered and
    // reported when the video ends.
    void writeErrorIsReported()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        encoder.encodeFrame(picturecode::make(1, 640, 480));
        VideoStopResult result;
        {
            FileSizeLimit full(64 * 1024);
            QVERIFY(full.isActive());
            for (int i = 0; i < 200; ++i)
                encoder.encodeFrame(FileSizeLimit::incompressiblePicture(i));
            result = encoder.stopEncoding(QString());
        }
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!encoder.isOpened());
        // and the next video starts clean
        encoder.encodeFrame(picturecode::make(2, 640, 480));
        const QString target = work.filePath(QStringLiteral("after-error.avi"));
        const VideoStopResult next = encoder.stopEncoding(target);
        QVERIFY2(next.error.isEmpty(), qPrintable(next.error));
        QCOMPARE(codesOf(VideoFileProbe(target)), QVector<int> {2});
    }

    // What a kill leaves of a video being recorded: every picture encoded
    // until then, readable, beside its stream file, for the next start to
    // offer. The test program runs this function again as the recording
    // process and kills itself.
    void aKillLeavesEveryPicture()
    {
        constexpr int pictures = 40;
        const QString killedIn = qEnvironmentVariable("VISTREL_KILLED_IN");
        if (!killedIn.isEmpty()) {
            qVideoEncoder::setRecordingStreamFile(killedIn + QStringLiteral("/rec.bin"));
            qVideoEncoder encoder(nullptr, 640, 480);
            for (int i = 0; i < pictures; ++i)
                encoder.encodeFrame(picturecode::make(i, 640, 480));
            std::raise(SIGKILL);
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess recording;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VISTREL_KILLED_IN"), folder.path());
        recording.setProcessEnvironment(env);
        recording.start(QCoreApplication::applicationFilePath(), {QStringLiteral("aKillLeavesEveryPicture")});
        QVERIFY(recording.waitForFinished(120000));
        QCOMPARE(recording.exitStatus(), QProcess::CrashExit);
        const QStringList videos = QDir(folder.path()).entryList({QStringLiteral("*.avi")}, QDir::Files);
        QCOMPARE(videos.size(), 1);
        const QString video = folder.filePath(videos.first());
        QVERIFY(isGrowingVideoOf(folder.filePath(QStringLiteral("rec.bin")), video));
        QCOMPARE(codesOf(VideoFileProbe(video)), range(0, pictures));
    }

    // The acquisition thread encodes while the GUI thread ends recordings:
    // every stop sees a whole video, none a half-written one.
    void encodeAndStopFromTwoThreads()
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        std::atomic<bool> running {true};
        TestThread acquisition([&] {
            int i = 0;
            while (running)
                encoder.encodeFrame(picturecode::make(i++, 640, 480));
        });
        for (int round = 0; round < 8; ++round) {
            QThread::msleep(30);
            const QString target = work.filePath(QStringLiteral("threads-%1.avi").arg(round));
            const VideoStopResult result = encoder.stopEncoding(target);
            QVERIFY(result.keptVideo.isEmpty());
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            if (QFile::exists(target)) {
                const VideoFileProbe probe(target, false);
                QVERIFY(probe.ok);
            }
        }
        running = false;
        acquisition.wait();
        encoder.stopEncoding(QString());
        QVERIFY(videosIn(tempFolder).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_qVideoEncoder)
#include "tst_qVideoEncoder.moc"

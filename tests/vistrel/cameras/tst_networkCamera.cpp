// The network camera worker and its picture against the loopback camera:
// opening, the picture, the recording video, the stall watchdog, a lost
// stream, and teardown while the acquisition thread encodes.
#include "ffmpegPicture.h"
#include "networkCamera.h"

#include "PeerProcess.h"
#include "MessageLog.h"
#include "PictureCode.h"
#include "StreamOpening.h"
#include "TestThread.h"
#include "VideoFileProbe.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// The acquisition thread asking for a picture every few ms while it runs.
class Acquisition
{
public:
    explicit Acquisition(networkCamera& camera, int periodMs = 5)
        : thread([this, &camera, periodMs] {
              while (running) {
                  camera.slotEncode();
                  ++calls;
                  QThread::msleep(periodMs);
              }
          })
    {
    }
    ~Acquisition() { stop(); }
    void stop()
    {
        running = false;
        thread.wait();
    }
    std::atomic<int> calls {0};

private:
    std::atomic<bool> running {true};
    TestThread thread;
};

}  // namespace

class tst_networkCamera : public QObject
{
    Q_OBJECT

private:
    MessageLog log;
    PeerProcess server;
    QTemporaryDir work;

    static bool showsPicture(ffmpegPicture* picture)
    {
        return !picture->pictureLabel()->pixmap(Qt::ReturnByValue).isNull() && !picture->currentImage().isNull();
    }

private slots:
    void initTestCase()
    {
        log.install();
        QVERIFY(work.isValid());
        QVERIFY(server.start(QStringLiteral("rtsp_server.py")));
    }

    void init()
    {
        MessageLog::clear();
    }

    // Open: the picture shows the stream, the encoder hears its size twice.
    void opensAndShows()
    {
        networkCamera camera;
        ffmpegPicture* picture = camera.pictureWidget();
        picture->show();
        QSignalSpy sizes(&camera, &networkCamera::signalSendImageSize);
        QVERIFY(opensStream(camera, server.url()));
        QVERIFY(camera.isStreaming());
        QCOMPARE(camera.currentUrl(), server.url());
        // once: the encoder is kept from one opening to the next
        QCOMPARE(sizes.count(), 1);
        for (const QList<QVariant>& size : sizes)
            QCOMPARE(QSize(size.at(0).toInt(), size.at(1).toInt()), QSize(640, 480));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(picture), 10000);
        QVERIFY(picturecode::read(picture->currentImage()) >= 0);

        camera.slotStopNetworkCamera();
        QVERIFY(!camera.isStreaming());
        QVERIFY(!picture->source());
        // the last picture stays until the panel clears it
        QVERIFY(!picture->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        picture->clear();
        QVERIFY(picture->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(picture->currentImage().isNull());
        camera.slotStopNetworkCamera();  // nothing open: nothing happens
    }

    void reachableAtTheSecondAttempt()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"),
                            {QString::number(server.port), QStringLiteral("--drop-first"), QStringLiteral("1")}));
        networkCamera camera;
        QVERIFY(opensStream(camera, relay.url()));
        QCOMPARE(MessageLog::messages().filter(QStringLiteral("FFMPEG: initial successful")).size(), 1);
        QCOMPARE(MessageLog::messages().filter(QStringLiteral("FFMPEG: Can not open this file")).size(), 1);
    }

    void twoFailuresLeaveNoAddress()
    {
        PeerProcess refused;
        QVERIFY(refused.start(QStringLiteral("silent_listener.py"), {QStringLiteral("--refuse")}));
        networkCamera camera;
        QVERIFY(opensStream(camera, server.url()));
        QVERIFY(!opensStream(camera, refused.url()));
        QCOMPARE(MessageLog::messages().filter(QStringLiteral("FFMPEG: Can not open this file")).size(), 2);
        QVERIFY(camera.currentUrl().isEmpty());
        QVERIFY(!camera.isStreaming());
        QVERIFY(!camera.pictureWidget()->source());
    }

    // Pictures recorded from the acquisition thread land in the video; the
    // next recording gets a fresh encoder.
    void recordsTheStream()
    {
        networkCamera camera;
        camera.pictureWidget()->show();
        QVERIFY(opensStream(camera, server.url()));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(camera.pictureWidget()), 10000);
        {
            Acquisition acquisition(camera, 40);
            QTRY_VERIFY_WITH_TIMEOUT(acquisition.calls >= 10, 10000);
        }
        const QString first = work.filePath(QStringLiteral("net1.avi"));
        QVERIFY(camera.slotStopEncoding(first).keptVideo.isEmpty());
        const VideoFileProbe probe(first);
        QVERIFY(probe.pictures.size() >= 10);
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        for (const QImage& p : probe.pictures)
            QVERIFY(picturecode::read(p) >= 0);

        camera.slotEncode();
        const QString second = work.filePath(QStringLiteral("net2.avi"));
        camera.slotStopEncoding(second);
        QCOMPARE(VideoFileProbe(second).pictures.size(), 1);
    }

    // Ten slow refreshes in a row stop the stream; fewer, followed by a fast
    // one, start the count again. A hidden picture does not count.
    void stallWatchdog()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(server.port)}));
        networkCamera camera;
        ffmpegPicture* picture = camera.pictureWidget();
        QVERIFY(opensStream(camera, relay.url()));

        // hidden: no refresh, no count
        QVERIFY(relay.command("stall"));
        QTest::qWait(2500);
        QCOMPARE(picture->stallCount(), 0);
        QVERIFY(relay.command("resume"));

        picture->show();
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(picture), 10000);
        QVERIFY(relay.command("stall"));
        QTRY_VERIFY_WITH_TIMEOUT(picture->stallCount() >= 3, 15000);
        QVERIFY(picture->stallCount() < 10);
        QVERIFY(relay.command("resume"));
        QTRY_COMPARE_WITH_TIMEOUT(picture->stallCount(), 0, 10000);
        QVERIFY(camera.isStreaming());

        QSignalSpy stop(picture, &ffmpegPicture::signalStopNetworkCamera);
        QVERIFY(relay.command("stall"));
        QTRY_VERIFY_WITH_TIMEOUT(!camera.isStreaming(), 30000);
        QCOMPARE(stop.count(), 1);
        QVERIFY(!picture->source());
    }

    // Disconnect while the stream is stalled acts at once.
    void stopDuringAStall()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(server.port)}));
        networkCamera camera;
        QVERIFY(opensStream(camera, relay.url()));
        QVERIFY(relay.command("stall"));
        QTest::qWait(1500);  // the capture is held up in a read now
        QElapsedTimer clock;
        clock.start();
        camera.slotStopNetworkCamera();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!camera.isStreaming());
    }

    // The capture thread finds the stream gone for good: the GUI thread
    // tears it down, once.
    void lostStream()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(server.port)}));
        networkCamera camera;
        camera.pictureWidget()->show();
        QVERIFY(opensStream(camera, relay.url()));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(camera.pictureWidget()), 10000);
        QVERIFY(relay.command("refuse"));
        QVERIFY(relay.command("cut"));
        QTRY_VERIFY_WITH_TIMEOUT(!camera.isStreaming(), 20000);
        QVERIFY(MessageLog::messages().contains(QStringLiteral("Trying to Reconnect...\n")));
        QCOMPARE(MessageLog::messages().filter(QStringLiteral("Network camera stopped")).size(), 1);
        QVERIFY(!camera.pictureWidget()->source());
        // and it opens again afterwards
        QVERIFY(relay.command("accept"));
        QVERIFY(opensStream(camera, relay.url()));
        QTRY_VERIFY_WITH_TIMEOUT(camera.pictureWidget()->source() != nullptr, 10000);
    }

    // The opening runs in the camera thread: the call returns at once, the
    // picture says so, and a stop cancels it at once and for good.
    void openingIsCancelled()
    {
        PeerProcess silent;
        QVERIFY(silent.start(QStringLiteral("silent_listener.py")));
        networkCamera camera;
        camera.pictureWidget()->show();
        QSignalSpy opened(&camera, &networkCamera::signalStreamOpened);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(camera.slotInitNetworkStream(silent.url()));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(camera.isOpening());
        QCOMPARE(camera.pictureWidget()->statusLabel()->text(), QStringLiteral("Connecting..."));
        QTest::qWait(1500);  // in the opening now
        clock.start();
        camera.slotStopNetworkCamera();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!camera.isOpening());
        // neither attempt ends in a result: not in the 8 s they would take
        QVERIFY(!opened.wait(9000));
        QVERIFY(!camera.isStreaming());
        QVERIFY(opensStream(camera, server.url()));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(camera.pictureWidget()), 10000);
    }

    // What the user is told for a camera that cannot be opened.
    void reasonOfAFailedOpening_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused port") << QStringLiteral("refused") << QStringLiteral("The camera did not answer.");
        QTest::newRow("no pictures") << QStringLiteral("rtsp_no_media.py")
                                     << QStringLiteral("The camera answered, but its stream has no picture.");
        QTest::newRow("wrong password") << QStringLiteral("locked")
                                        << QStringLiteral("The camera refused the user name or password.");
    }
    void reasonOfAFailedOpening()
    {
        QFETCH(QString, peer);
        QFETCH(QString, reason);
        PeerProcess camera;
        QString address;
        if (peer == QLatin1String("refused")) {
            QVERIFY(camera.start(QStringLiteral("silent_listener.py"), {QStringLiteral("--refuse")}));
            address = camera.url();
        } else if (peer == QLatin1String("locked")) {
            QVERIFY(camera.start(QStringLiteral("rtsp_server.py"),
                                 {QStringLiteral("--user=viewer"), QStringLiteral("--password=right")}));
            address = camera.url(QStringLiteral("viewer:wrong"));
        } else {
            QVERIFY(camera.start(peer));
            address = camera.url();
        }
        networkCamera worker;
        QString told;
        QVERIFY(!opensStream(worker, address, &told));
        QCOMPARE(told, reason);
        QCOMPARE(worker.pictureWidget()->statusLabel()->text(), QStringLiteral("Camera connection lost"));
    }

    // A stream reopened during a recording goes on into the same video; the
    // frames while it is away get the last picture, marked, and are counted.
    void reopeningKeepsTheVideoInStep()
    {
        // numbered from 1: no live picture is all dark
        PeerProcess source;
        QVERIFY(source.start(QStringLiteral("rtsp_server.py"), {QStringLiteral("--first=1")}));
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(source.port)}));
        networkCamera camera;
        camera.pictureWidget()->show();
        QVERIFY(opensStream(camera, relay.url()));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(camera.pictureWidget()), 10000);
        int calls = 0;
        {
            Acquisition acquisition(camera, 40);
            QTRY_VERIFY_WITH_TIMEOUT(acquisition.calls >= 10, 10000);
            QVERIFY(relay.command("refuse"));
            QVERIFY(relay.command("cut"));
            QTRY_VERIFY_WITH_TIMEOUT(!camera.isStreaming(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(camera.pictureWidget()->statusLabel()->text(),
                                      QStringLiteral("Camera connection lost"), 10000);
            QVERIFY(relay.command("accept"));
            QVERIFY(opensStream(camera, relay.url()));
            QTRY_VERIFY_WITH_TIMEOUT(!camera.pictureWidget()->statusLabel()->isVisible(), 10000);
            const int now = acquisition.calls;
            QTRY_VERIFY_WITH_TIMEOUT(acquisition.calls >= now + 10, 10000);
            acquisition.stop();
            calls = acquisition.calls;
        }
        networkCamera::CameraGap gap;
        const QString video = work.filePath(QStringLiteral("reopened.avi"));
        QVERIFY(camera.slotStopEncoding(video, &gap).keptVideo.isEmpty());
        const VideoFileProbe probe(video);
        QCOMPARE(probe.pictures.size(), calls);
        QVERIFY2(gap.pictures >= 40 && gap.pictures < calls - 15, qPrintable(QString::number(gap.pictures)));
        QVERIFY(gap.ms >= 4000);  // the client's pause before it gives up
        // live, then marked (as many as counted), then live again
        int marked = 0;
        for (const QImage& p : probe.pictures)
            marked += picturecode::isMarkedLost(p) ? 1 : 0;
        QCOMPARE(marked, gap.pictures);
        QVERIFY(!picturecode::isMarkedLost(probe.pictures.first()));
        QVERIFY(!picturecode::isMarkedLost(probe.pictures.last()));
        // the next video starts without that gap
        camera.slotEncode();
        camera.slotStopEncoding(work.filePath(QStringLiteral("after.avi")), &gap);
        QCOMPARE(gap.pictures, 0);
    }

    // The acquisition thread encodes while the GUI thread disconnects,
    // reconnects and finishes recordings.
    void teardownWhileEncoding()
    {
        networkCamera camera;
        camera.pictureWidget()->show();
        Acquisition acquisition(camera, 2);
        for (int round = 0; round < 4; ++round) {
            QVERIFY(opensStream(camera, server.url()));
            QTRY_VERIFY_WITH_TIMEOUT(showsPicture(camera.pictureWidget()), 10000);
            QTest::qWait(100);
            if (round % 2)
                camera.slotStopEncoding(work.filePath(QStringLiteral("round%1.avi").arg(round)));
            camera.slotStopNetworkCamera();
            camera.pictureWidget()->clear();
        }
        QVERIFY(opensStream(camera, server.url()));
        QTest::qWait(200);
        // destroyed while streaming and encoding
    }
};

QTEST_MAIN(tst_networkCamera)
#include "tst_networkCamera.moc"

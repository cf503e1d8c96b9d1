// The RTSP client against the loopback camera and the broken stand-ins of
// peers/rtsp: a camera that works (with and without a password), one that
// never answers, one without pictures, a refused port, and a relay that
// stalls or cuts the stream.
#include "ffmpegNetworkCamera.h"

#include "PeerProcess.h"
#include "MessageLog.h"
#include "PictureCode.h"
#include "TestThread.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <unistd.h>

namespace {

constexpr char kMarkerPassword[] = "Zq7markerPW";

// Captures until a picture is there; the picture, or a null image.
QImage firstPicture(ffmpegNetworkCamera& client, int withinMs = 10000)
{
    QDeadlineTimer deadline(withinMs);
    while (!deadline.hasExpired()) {
        if (!client.captureFrame())
            return QImage();
        const QImage picture = client.copyPicture();
        if (!picture.isNull())
            return picture;
    }
    return QImage();
}

// Captures until the picture's size is `size`.
QImage pictureOfSize(ffmpegNetworkCamera& client, QSize size, int withinMs = 10000)
{
    QDeadlineTimer deadline(withinMs);
    while (!deadline.hasExpired()) {
        if (!client.captureFrame())
            return QImage();
        const QImage picture = client.copyPicture();
        if (picture.size() == size)
            return picture;
    }
    return QImage();
}

qint64 timedOpen(ffmpegNetworkCamera& client, const QString& url, bool* ok)
{
    QElapsedTimer clock;
    clock.start();
    *ok = client.openStream(url);
    return clock.elapsed();
}

}  // namespace

class tst_ffmpegNetworkCamera : public QObject
{
    Q_OBJECT

private:
    MessageLog log;
    PeerProcess camera;
    QTemporaryFile stderrCopy;
    int savedStderr = -1;

private slots:
    void initTestCase()
    {
        log.install();
        // FFmpeg's own log must stay silent: everything written to stderr
        // during the test is kept and searched at the end.
        QVERIFY(stderrCopy.open());
        fflush(stderr);
        savedStderr = dup(STDERR_FILENO);
        QVERIFY(dup2(stderrCopy.handle(), STDERR_FILENO) >= 0);
        QVERIFY(camera.start(QStringLiteral("rtsp_server.py")));
    }

    void cleanupTestCase()
    {
        camera.stop();
        fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
    }

    void opensAndCaptures()
    {
        ffmpegNetworkCamera client;
        QCOMPARE(client.getPictureSize(), QSize(640, 480));
        QVERIFY(client.openStream(camera.url()));
        QVERIFY(client.isOpened());
        QCOMPARE(client.getPictureSize(), QSize(640, 480));
        const QImage first = firstPicture(client);
        QCOMPARE(first.size(), QSize(640, 480));
        QCOMPARE(first.format(), QImage::Format_RGB888);
        const int code = picturecode::read(first);
        QVERIFY(code >= 0);
        // the stream moves on
        QDeadlineTimer deadline(10000);
        int later = code;
        while (later == code && !deadline.hasExpired()) {
            QVERIFY(client.captureFrame());
            later = picturecode::read(client.copyPicture());
        }
        QVERIFY(later != code);
        QCOMPARE(client.failure(), ffmpegNetworkCamera::NoFailure);

        // the camera is there, the stream is not
        ffmpegNetworkCamera elsewhere;
        QVERIFY(!elsewhere.openStream(camera.url({}, QStringLiteral("/nothing"))));
        QCOMPARE(elsewhere.failure(), ffmpegNetworkCamera::NoStreamThere);
    }

    // Rows of the RGB buffer are padded to 32 bytes: read with its stride, a
    // 720 wide picture shows without shear.
    void widthOf720()
    {
        PeerProcess wide;
        QVERIFY(wide.start(QStringLiteral("rtsp_server.py"), {QStringLiteral("--width=720"), QStringLiteral("--height=576")}));
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(wide.url()));
        const QImage picture = firstPicture(client);
        QCOMPARE(picture.size(), QSize(720, 576));
        const int top = picturecode::read(picture, 0.05);
        QVERIFY(top >= 0);
        QCOMPARE(picturecode::read(picture, 0.5), top);
        QCOMPARE(picturecode::read(picture, 0.95), top);
    }

    void audioBesideTheVideo()
    {
        PeerProcess withSound;
        QVERIFY(withSound.start(QStringLiteral("rtsp_server.py"), {QStringLiteral("--audio")}));
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(withSound.url()));
        QCOMPARE(firstPicture(client).size(), QSize(640, 480));
    }

    void passwords()
    {
        PeerProcess locked;
        QVERIFY(locked.start(QStringLiteral("rtsp_server.py"),
                             {QStringLiteral("--user=viewer"), QStringLiteral("--password=") + kMarkerPassword}));
        {
            ffmpegNetworkCamera client;
            QVERIFY(client.openStream(locked.url(QStringLiteral("viewer:") + kMarkerPassword)));
            QVERIFY(!firstPicture(client).isNull());
        }
        {
            ffmpegNetworkCamera client;
            QVERIFY(!client.openStream(locked.url(QStringLiteral("viewer:wrong") + kMarkerPassword)));
            QVERIFY(MessageLog::messages().contains(QStringLiteral("FFMPEG: Can not open this file\n")));
            QCOMPARE(client.failure(), ffmpegNetworkCamera::RefusedLogin);
        }
        {
            ffmpegNetworkCamera client;
            QVERIFY(!client.openStream(locked.url()));
            QCOMPARE(client.failure(), ffmpegNetworkCamera::RefusedLogin);
        }
    }

    // Fails after a little more than 4 s, whatever else is opening meanwhile:
    // each client keeps its own deadlines.
    void addressThatNeverAnswers()
    {
        PeerProcess silent;
        QVERIFY(silent.start(QStringLiteral("silent_listener.py")));
        bool silentOk = true;
        qint64 silentMs = 0;
        ffmpegNetworkCamera::Failure silentFailure = ffmpegNetworkCamera::NoFailure;
        TestThread other([&] {
            ffmpegNetworkCamera client;
            silentMs = timedOpen(client, silent.url(), &silentOk);
            silentFailure = client.failure();
        });
        QThread::msleep(1500);
        // a second opening while the first hangs does not move its deadline
        ffmpegNetworkCamera good;
        QVERIFY(good.openStream(camera.url()));
        QVERIFY(other.wait(20000));
        QVERIFY(!silentOk);
        QCOMPARE(silentFailure, ffmpegNetworkCamera::NoAnswer);
        QVERIFY2(silentMs >= 3900 && silentMs < 6500, qPrintable(QString::number(silentMs)));
    }

    // RTSP answered, never a picture: the stream information gives up 8 s
    // after the start of the opening.
    void cameraWithoutPictures()
    {
        PeerProcess mute;
        QVERIFY(mute.start(QStringLiteral("rtsp_no_media.py")));
        ffmpegNetworkCamera client;
        bool ok = true;
        const qint64 ms = timedOpen(client, mute.url(), &ok);
        QVERIFY(!ok);
        QVERIFY2(ms >= 7900 && ms < 10500, qPrintable(QString::number(ms)));
        // what the stream information found by then: nothing, or no size
        QVERIFY(MessageLog::messages().contains(QStringLiteral("FFMPEG: Unable to get stream info\n"))
                || MessageLog::messages().contains(QStringLiteral("FFMPEG: Wrong Picture size\n")));
        QCOMPARE(client.failure(), ffmpegNetworkCamera::NoPicture);
        QVERIFY(!client.captureFrame());
    }

    void refusedPort()
    {
        PeerProcess refused;
        QVERIFY(refused.start(QStringLiteral("silent_listener.py"), {QStringLiteral("--refuse")}));
        ffmpegNetworkCamera client;
        bool ok = true;
        const qint64 ms = timedOpen(client, refused.url(), &ok);
        QVERIFY(!ok);
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
        QCOMPARE(client.failure(), ffmpegNetworkCamera::NoAnswer);
    }

    // Disconnect acts at once, also during an opening that hangs.
    void abortDuringTheOpening()
    {
        PeerProcess silent;
        QVERIFY(silent.start(QStringLiteral("silent_listener.py")));
        ffmpegNetworkCamera client;
        bool ok = true;
        qint64 ms = 0;
        TestThread opener([&] { ms = timedOpen(client, silent.url(), &ok); });
        QThread::msleep(300);
        client.requestAbort();
        QVERIFY(opener.wait(10000));
        QVERIFY(!ok);
        QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
        QCOMPARE(client.failure(), ffmpegNetworkCamera::Cancelled);
    }

    // ... and during a read that the network holds up.
    void abortDuringAStalledRead()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(camera.port)}));
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(relay.url()));
        QVERIFY(!firstPicture(client).isNull());
        QVERIFY(relay.command("stall"));
        std::atomic<bool> done {false};
        qint64 ms = 0;
        TestThread capture([&] {
            QElapsedTimer clock;
            clock.start();
            // drain what was buffered until a read blocks, then the abort
            while (!client.abortRequested() && client.captureFrame()) {
            }
            client.captureFrame();
            ms = clock.elapsed();
            done = true;
        });
        QElapsedTimer sinceAbort;
        QThread::msleep(1500);
        QVERIFY(client.isCaptureRunning());  // held up in the network
        sinceAbort.start();
        client.requestAbort();
        QVERIFY(capture.wait(10000));
        QVERIFY2(sinceAbort.elapsed() < 1000, qPrintable(QString::number(sinceAbort.elapsed())));
        QVERIFY(client.captureFrame());  // after the abort: at once, untouched
        QVERIFY(done);
    }

    // A stream that breaks is reopened after a pause, and goes on.
    void cutStreamIsReopened()
    {
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(camera.port)}));
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(relay.url()));
        QVERIFY(!firstPicture(client).isNull());
        QVERIFY(relay.command("cut"));
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(MessageLog::messages().contains(QStringLiteral("Trying to Reconnect...\n"))
                                     || (client.captureFrame(), false),
                                 20000);
        QVERIFY(clock.elapsed() >= 3900);
        QVERIFY(client.isOpened());
        QVERIFY(!firstPicture(client).isNull());
    }

    // The camera changes its resolution mid-stream: the converter and the
    // buffer follow, nothing is read or written outside a picture.
    void resolutionChangesMidStream()
    {
        PeerProcess changing;
        QVERIFY(changing.start(QStringLiteral("rtsp_server.py")));
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(changing.url()));
        QCOMPARE(firstPicture(client).size(), QSize(640, 480));
        QVERIFY(changing.command("size 320x240"));
        const QImage smaller = pictureOfSize(client, QSize(320, 240));
        QCOMPARE(smaller.size(), QSize(320, 240));
        QVERIFY(picturecode::read(smaller) >= 0);
        QCOMPARE(picturecode::read(smaller, 0.9), picturecode::read(smaller, 0.1));
        QCOMPARE(client.getPictureSize(), QSize(320, 240));
        QVERIFY(changing.command("size 800x600"));
        QCOMPARE(pictureOfSize(client, QSize(800, 600)).size(), QSize(800, 600));
    }

    // Last: nothing written during the whole test carries the password, and
    // FFmpeg itself wrote nothing.
    void addressNeverLogged()
    {
        fflush(stderr);
        QFile written(stderrCopy.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray all = written.readAll();
        QVERIFY(!all.contains(kMarkerPassword));
        QVERIFY(!all.contains("rtsp://"));
        QVERIFY(!all.contains("401"));
        QVERIFY(!MessageLog::joined().contains(QLatin1String(kMarkerPassword)));
        QVERIFY(!MessageLog::joined().contains(QLatin1String("rtsp://")));
        QVERIFY(MessageLog::messages().contains(QStringLiteral("FFMPEG: initial successful\n")));
    }
};

QTEST_GUILESS_MAIN(tst_ffmpegNetworkCamera)
#include "tst_ffmpegNetworkCamera.moc"

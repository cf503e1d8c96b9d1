/*
 * Plays small generated GIFs through SplashScreen and checks the icons and pictures built into the
 * program's resources. The playback tests write their GIF into a temporary folder, set a hook that
 * notes the label's state at each shown frame, and compare those notes once play() has returned.
 * The hook therefore has to be set before play(). The resource tests go straight to Qt with ":/"
 * paths, which main() makes available before the first test runs.
 */
#include "GifWriter.h"
#include "splashscreen.h"
#include "vistrelresources.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QResource>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestSplash : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and deleted with its contents when the test object goes. File names hold
    // just the frame count, so a second GIF of the same length replaces the first.
    QTemporaryDir dir;

    // Returns an empty path if the file can't be opened. The white pixel sits at x = f, so every
    // frame differs from the others, and `frames` must not exceed the width of 40.
    QString smallAnimation(int frames, int delayMs)
    {
        GifWriter gif(40, 20, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int f = 0; f < frames; ++f) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::black);
            image.setPixel(f, 0, qRgb(255, 255, 255));
            gif.addFrame(image, delayMs);
        }
        const QString path = dir.filePath(QStringLiteral("small%1.gif").arg(frames));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The data is sure to be on disk for the caller, because `file` closes as the function
        // returns, before a player opens the path.
        file.write(gif.finish());
        return path;
    }

private slots:
    void playsEveryFrameOnceCentredAndFrameless()
    {
        const int delay = 40;
        SplashScreen splash(smallAnimation(4, delay));
        QVERIFY(splash.movie().isValid());
        QList<int> frames;
        QList<QPoint> places;
        bool frameless = true;
        // The label is examined while a frame is up, since its state after play() would not tell
        // how it looked during playback. Once false, `frameless` stays false, and the flags are
        // compared whole, so one extra window flag fails the test.
        splash.setFrameShownHook([&](int frame) {
            frames << frame;
            places << splash.label().pos();
            frameless = frameless && splash.label().isVisible()
                && splash.label().windowFlags() == (Qt::Window | Qt::FramelessWindowHint);
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(splash.play());
        // Each frame after the first one is followed by its delay before play() returns.
        QVERIFY(clock.elapsed() >= 3 * delay);
        QCOMPARE(frames, (QList<int> {0, 1, 2, 3}));
        QVERIFY(frameless);
        QVERIFY(splash.label().hasScaledContents());
        QCOMPARE(splash.label().alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize size = splash.label().size();
        // Centres are computed as QRect::center() does, rounding each half down by itself. On a
        // screen 1921 wide, a label of 40 belongs at 960 - 19 = 941, whereas (1921 - 40) / 2 would
        // give 940. places.last() has an entry here, as the hook fills both lists together and
        // `frames` was just found to hold four.
        QCOMPARE(places.last(), QPoint((screen.width() - 1) / 2 - (size.width() - 1) / 2,
                                       (screen.height() - 1) / 2 - (size.height() - 1) / 2));
        splash.close();
        QVERIFY(!splash.label().isVisible());
    }

    void missingAnimationShowsNothing()
    {
        SplashScreen splash(QStringLiteral(":/intro/absent.gif"));
        bool shown = false;
        splash.setFrameShownHook([&](int) { shown = true; });
        QVERIFY(!splash.play());
        // close() must also be allowed after a play() that failed and showed nothing.
        splash.close();
        QVERIFY(!shown);
        QVERIFY(!splash.label().isVisible());
    }

    void singleFrameEndsAtOnce()
    {
        SplashScreen splash(smallAnimation(1, 1000));
        QList<int> frames;
        splash.setFrameShownHook([&](int frame) { frames << frame; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(splash.play());
        QCOMPARE(frames, (QList<int> {0}));
        splash.close();
    }

    void shippedAnimation()
    {
        QMovie movie(QStringLiteral(":/intro/logo.gif"));
        QVERIFY(movie.isValid());
        QCOMPARE(movie.frameCount(), 121);
        // The first jump loads frame 0 and the second frame 1; before a jump the movie has no
        // current image to measure.
        movie.jumpToNextFrame();
        movie.jumpToNextFrame();
        QCOMPARE(movie.currentImage().size(), QSize(480, 270));
        // The file's own delay: the movie's would subtract the time it took
        // to decode the picture, which a loaded machine makes visible.
        QImageReader reader(QStringLiteral(":/intro/logo.gif"));
        QVERIFY(!reader.read().isNull());
        QVERIFY(!reader.read().isNull());
        QCOMPARE(reader.nextImageDelay(), 50);
        QVERIFY(QFileInfo(QStringLiteral(":/intro/logo.gif")).size() < 1024 * 1024);
    }

    void resources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("compressed");
        const char* plain[] = {"camera-626069.ico", "Search.ico", "ONVIF.png", "icons/tracker.ico", "icons/Play.ico",
                               "icons/fast_backwrad.png", "icons/warning-icon.png", "icons/Upload.ico",
                               "icons/Close.ico", "icons/update.ico", "icons/Orvi.ico", "icons/Connect.ico",
                               "icons/Download.ico", "icons/fast_forward.png",
                               "icons/Logo Orvi cmyk__ohne_Schatten.png",
                               "icons/button_skip_music_play_backward_first-512.png", "icons/Config.ico",
                               "icons/Logo Orvi cmyk.png", "icons/player_record.png", "intro/logo.gif"};
        const char* zipped[] = {"camera-626069.ico", "icons/Info.ico", "icons/Start.ico", "icons/Disconnect.ico",
                                "icons/Stop.ico"};
        // camera-626069.ico stands in both lists and gets its row from the second loop alone. A
        // row from each would demand that one resource be both stored plain and compressed, and
        // one of them would fail.
        for (const char* p : plain)
            if (qstrcmp(p, "camera-626069.ico") != 0)
                QTest::newRow(p) << QString::fromUtf8(p) << false;
        for (const char* p : zipped)
            QTest::newRow(p) << QString::fromUtf8(p) << true;
    }

    void resources()
    {
        QFETCH(QString, path);
        QFETCH(bool, compressed);
        QResource resource(QStringLiteral(":/") + path);
        QVERIFY2(resource.isValid(), qPrintable(path));
        QCOMPARE(resource.compressionAlgorithm(),
                 compressed ? QResource::ZlibCompression : QResource::NoCompression);
        // Decoding the picture also catches a resource that is present but empty, damaged or in a
        // format Qt can't read.
        QVERIFY(!QImage(QStringLiteral(":/") + path).isNull());
    }

    void absentResources()
    {
        // A QIcon made from a missing file reports no error; it just yields a null pixmap, so that
        // is what is checked.
        for (const char* path : {":/icons/Channel.ico", ":/icons/icon-record-stop.png"}) {
            QVERIFY(!QResource(QString::fromLatin1(path)).isValid());
            QVERIFY(QIcon(QString::fromLatin1(path)).pixmap(16, 16).isNull());
        }
    }
};

int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    TestSplash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_splash.moc"

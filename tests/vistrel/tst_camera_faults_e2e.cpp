// End to end on a real (virtual) display, with the network camera in the
// ways it fails: the simulated module recording while the loopback RTSP
// camera is killed and started again, stalls, or is replaced by another
// camera from the manager; a camera that never answers or sends no picture
// while the window has to stay usable; and the camera dock's picture size.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "ffmpegPicture.h"
#include "myNetCamDialog.h"
#include "myCamera.h"
#include "networkCamera.h"
#include "qVideoDecoder.h"
#include "videolabelclass.h"
#include "serialportlist.h"
#include "playbackControl.h"
#include "qPlaybackData.h"

#include "ModalBoxWatcher.h"
#include "SimModule.h"
#include "cameras/ManagerChoice.h"
#include "cameras/PeerProcess.h"
#include "cameras/PictureCode.h"
#include "cameras/VideoFileProbe.h"
#include "recording/FileDialogs.h"
#include "recording/RecordingTestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

bool isMarked(const QImage& picture)
{
    return picturecode::isMarkedLost(picture);
}

// The loopback camera, started again on the same port after a kill.
class RestartableCamera
{
public:
    bool start(const QStringList& arguments)
    {
        extra = arguments;
        return peer.start(QStringLiteral("rtsp_server.py"), extra);
    }
    void kill()
    {
        port = peer.port;
        peer.process.kill();
        peer.process.waitForFinished(10000);
    }
    // The same camera, its pictures numbered from `first`.
    bool restart(int first)
    {
        QStringList arguments = extra;
        arguments << QStringLiteral("--port=%1").arg(port) << QStringLiteral("--first=%1").arg(first);
        // The port may still be held for a moment by the killed one.
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (peer.start(QStringLiteral("rtsp_server.py"), arguments))
                return true;
            QTest::qWait(200);
        }
        return false;
    }
    QString url() const { return peer.url(); }
    PeerProcess peer;

private:
    QStringList extra;
    int port = 0;
};

}  // namespace

class TestCameraFaultsE2E : public QObject
{
    Q_OBJECT

private:
    // What of the window the tests look at.
    static myCamera* panelOf(MainWindow& window) { return window.cameraPanel; }
    static bool connectedToSensor(MainWindow& window) { return window.serialRead != nullptr; }
    static playbackControl* playbackOf(MainWindow& window) { return window.playbackControlWindow; }
    static qVideoDecoder* decoderOf(MainWindow& window) { return window.videoDecoder; }
    static bool playing(MainWindow& window) { return window.playbackWorker != nullptr; }

    // The viewer connected to the simulated module, its camera dock shown.
    struct Viewer {
        SimModule sim;
        std::unique_ptr<MainWindow> window;
        ModalBoxWatcher watcher;

        bool start()
        {
            if (!sim.start() || !sim.ok(QStringLiteral("set targets 5")))
                return false;
            const QString port = sim.portName();
            SerialPortList::setEnumerator(
                [port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });
            window = std::make_unique<MainWindow>();
            watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
            window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
            return connectedToSensor(*window);
        }
        ~Viewer()
        {
            window.reset();
            SerialPortList::setEnumerator({});
        }
        myCamera* panel() const { return panelOf(*window); }
        networkCamera* camera() const { return panel()->networkCameraSource(); }
        ffmpegPicture* picture() const { return camera()->pictureWidget(); }
        QPushButton* button(const char* name) const { return panel()->findChild<QPushButton*>(QLatin1String(name)); }
        // The status line of the dock's network picture, when shown.
        QString status() const
        {
            QLabel* line = picture()->statusLabel();
            return line->isVisible() ? line->text() : QString();
        }
        int newestCode() const { return picturecode::read(picture()->currentImage()); }

        // The panel's last entry, answered in the manager with `url`.
        void chooseNetworkCamera(const QString& url) { chooseInManager(panel(), watcher, url); }
        QAction* record() const { return window->findChild<QAction*>(QStringLiteral("actionRecord")); }
        // Ends the recording under `name`; the number of its frames.
        int stopRecording(const QString& name)
        {
            watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
            record()->trigger();
            qPlaybackData reader(nullptr);
            if (reader.chooseFile(name + QStringLiteral(".bin")) != name + QStringLiteral(".bin"))
                return -1;
            return reader.getFrameCount();
        }
        QStringList warnings() const
        {
            QStringList texts;
            for (const SeenBox& box : watcher.boxes())
                texts << box.text;
            return texts;
        }
    };

    // Which camera a live picture came from, by the number it carries.
    static int phaseOf(int code)
    {
        return code < 1000 ? 0 : code < 3000 ? 1 : 2;
    }

private slots:
    // Reconnect, and another camera from the manager, during a recording:
    // the video goes on, one picture for every frame, the later ones
    // scaled to the size the video was opened with.
    void reconnectAndAnotherCameraKeepTheVideo()
    {
        RestartableCamera first;
        QVERIFY(first.start({QStringLiteral("--first=1")}));
        PeerProcess second;
        QVERIFY(second.start(QStringLiteral("rtsp_server.py"), {QStringLiteral("--width=1280"),
                                                                  QStringLiteral("--height=720"),
                                                                  QStringLiteral("--first=3000")}));
        Viewer viewer;
        QVERIFY(viewer.start());
        viewer.chooseNetworkCamera(first.url());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.newestCode() > 0, 30000);

        viewer.record()->trigger();
        QTest::qWait(4000);
        // killed and started again: Reconnect
        first.kill();
        QVERIFY(first.restart(1000));
        QTest::mouseClick(viewer.button("pushButtonReconnect"), Qt::LeftButton);
        QCOMPARE(viewer.panel()->currentMode(), int(myCamera::NetworkCamera));
        QTRY_VERIFY_WITH_TIMEOUT(phaseOf(viewer.newestCode()) == 1, 30000);
        QTest::qWait(3000);
        // another camera, of another size, from the manager
        viewer.chooseNetworkCamera(second.url());
        QTRY_VERIFY_WITH_TIMEOUT(phaseOf(viewer.newestCode()) == 2, 30000);
        QTest::qWait(3000);

        const QString name = RecordingTestEnv::path("home") + QStringLiteral("/reconnected");
        const int frames = viewer.stopRecording(name);
        QVERIFY(frames >= 60);
        const VideoFileProbe probe(name + QStringLiteral(".avi"));
        QVERIFY(probe.ok);
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        QCOMPARE(probe.pictures.size(), frames);
        int phase = 0;
        QVector<int> live(3, 0);
        for (const QImage& p : probe.pictures) {
            if (isMarked(p))
                continue;
            const int now = phaseOf(picturecode::read(p));
            QVERIFY2(now >= phase, "the pictures of one camera came after those of the next");
            phase = now;
            ++live[now];
        }
        // every camera's part is there: the one before the reconnect too
        QVERIFY2(live[0] >= 20 && live[1] >= 15 && live[2] >= 15,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(live[0]).arg(live[1]).arg(live[2])));
        // what was not the camera's is told, and nothing else went wrong
        for (const QString& text : viewer.warnings())
            QVERIFY2(text.contains(QStringLiteral("the network camera was lost")), qPrintable(text));
    }

    // The camera stalls, then is killed and started again during a
    // recording: the dock says it is lost, every frame still gets a picture
    // (the last one, marked), the warning at the end says for how long, and
    // playback shows each frame's own picture.
    void lostCameraKeepsTheVideoInStep()
    {
        RestartableCamera source;
        QVERIFY(source.start({QStringLiteral("--first=1")}));
        PeerProcess relay;
        QVERIFY(relay.start(QStringLiteral("tcp_proxy.py"), {QString::number(source.peer.port)}));
        Viewer viewer;
        QVERIFY(viewer.start());
        viewer.chooseNetworkCamera(relay.url());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.newestCode() > 0, 30000);
        QVERIFY(viewer.status().isEmpty());

        viewer.record()->trigger();
        QTest::qWait(3000);
        // stalled: lost, and back when it goes on
        QVERIFY(relay.command("stall"));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.status(), QStringLiteral("Camera connection lost"), 10000);
        QVERIFY(viewer.picture()->showsConnectionLost());
        QVERIFY(relay.command("resume"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.status().isEmpty(), 20000);
        QTest::qWait(2000);
        // killed: lost until it is there again and reconnected
        source.kill();
        QTRY_COMPARE_WITH_TIMEOUT(viewer.status(), QStringLiteral("Camera connection lost"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.camera()->isStreaming(), 30000);
        QCOMPARE(viewer.status(), QStringLiteral("Camera connection lost"));
        QTest::qWait(3000);
        QVERIFY(source.restart(1000));
        QTest::mouseClick(viewer.button("pushButtonReconnect"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.newestCode() >= 1000, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.status().isEmpty(), 10000);
        QTest::qWait(3000);

        const QString name = RecordingTestEnv::path("home") + QStringLiteral("/lost");
        const int frames = viewer.stopRecording(name);
        const VideoFileProbe probe(name + QStringLiteral(".avi"));
        QVERIFY(probe.ok);
        QCOMPARE(probe.pictures.size(), frames);
        QVector<int> codes;
        int marked = 0;
        int firstMarked = -1;
        for (int i = 0; i < probe.pictures.size(); ++i) {
            const bool lost = isMarked(probe.pictures[i]);
            codes << (lost ? -2 : picturecode::read(probe.pictures[i]));
            if (lost) {
                ++marked;
                if (firstMarked < 0)
                    firstMarked = i;
            }
        }
        // about ten frames a second for the 4 s pause and more the camera was gone
        QVERIFY2(marked >= 40, qPrintable(QString::number(marked)));
        QVERIFY(codes.last() >= 1000);
        QVERIFY(codes.first() > 0 && codes.first() < 1000);

        const QStringList warnings = viewer.warnings();
        QCOMPARE(warnings.size(), 1);
        const QRegularExpression gap(QStringLiteral("for (\\d+\\.\\d) s of it the network camera was lost, and its "
                                                    "(\\d+) pictures of that time show \"Camera connection lost\""));
        const QRegularExpressionMatch said = gap.match(warnings.first());
        QVERIFY2(said.hasMatch(), qPrintable(warnings.first()));
        QCOMPARE(said.captured(2).toInt(), marked);
        QVERIFY2(said.captured(1).toDouble() >= 4.0, qPrintable(warnings.first()));

        // Playback: frame k shows picture k - 1, inside the gap and after it.
        viewer.watcher.clear();
        viewer.window->findChild<QAction*>(QStringLiteral("actionPlayback"))->trigger();
        playbackControl* control = playbackOf(*viewer.window);
        QVERIFY(control);
        const QString stream = name + QStringLiteral(".bin");
        viewer.watcher.setDialogHandler([stream](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, stream)); });
        control->findChild<QPushButton*>(QStringLiteral("bFile"))->click();
        QVERIFY(decoderOf(*viewer.window)->isVideoOpen());
        auto shows = [&](int frame, const std::function<bool(const QImage&)>& expected) {
            control->findChild<QSpinBox*>(QStringLiteral("sbGoTo"))->setValue(frame);
            control->findChild<QPushButton*>(QStringLiteral("pbGoToFrame"))->click();
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired()) {
                if (expected(decoderOf(*viewer.window)->getVideoLabel()->image))
                    return true;
                QTest::qWait(10);
            }
            return false;
        };
        QVERIFY(shows(firstMarked + 1, isMarked));
        const int after = frames - 5;
        QVERIFY(codes.at(after - 1) >= 1000);
        QVERIFY(shows(after, [&](const QImage& p) {
            return !isMarked(p) && picturecode::read(p) == codes.at(after - 1);
        }));
        control->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        QTRY_VERIFY(!playing(*viewer.window));
    }

    // A camera that never answers: the window goes on while it is reached,
    // the dock says so, and Disconnect ends the opening at once. A camera
    // without pictures is told as such when its opening gives up.
    void openingKeepsTheWindowUsable()
    {
        PeerProcess silent;
        QVERIFY(silent.start(QStringLiteral("silent_listener.py")));
        PeerProcess mute;
        QVERIFY(mute.start(QStringLiteral("rtsp_no_media.py")));
        Viewer viewer;
        QVERIFY(viewer.start());

        // The GUI thread's pace while the camera is being reached.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticks;
        ticks.setInterval(20);
        connect(&ticks, &QTimer::timeout, [&] {
            longestGap = qMax(longestGap, sinceTick.restart());
        });

        viewer.chooseNetworkCamera(silent.url());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.camera()->isOpening(), 10000);
        sinceTick.start();
        ticks.start();
        QCOMPARE(viewer.status(), QStringLiteral("Connecting..."));
        QCOMPARE(viewer.panel()->currentMode(), int(myCamera::NetworkCamera));
        QVERIFY(viewer.button("pushButtonDisconnect")->isVisible());
        QTest::qWait(2500);
        QVERIFY(viewer.camera()->isOpening());
        QElapsedTimer click;
        click.start();
        QTest::mouseClick(viewer.button("pushButtonDisconnect"), Qt::LeftButton);
        QVERIFY2(click.elapsed() < 1000, qPrintable(QString::number(click.elapsed())));
        QVERIFY(!viewer.camera()->isOpening());
        QCOMPARE(viewer.panel()->currentMode(), int(myCamera::NetworkDisconnected));
        QVERIFY(!viewer.button("pushButtonDisconnect")->isVisible());
        QVERIFY(viewer.status().isEmpty());
        // both attempts would have given up by now: cancelled, nobody is told
        QTest::qWait(9000);
        QCOMPARE(viewer.watcher.count(), 0);
        QVERIFY(!viewer.camera()->isStreaming());

        viewer.chooseNetworkCamera(mute.url());
        QTRY_COMPARE_WITH_TIMEOUT(viewer.watcher.count(), 1, 60000);
        ticks.stop();
        const SeenBox box = viewer.watcher.last();
        QCOMPARE(box.title, QStringLiteral("Network Camera Manager"));
        QCOMPARE(box.text, QString::fromUtf8("Can\u00B4t connect to camera!"));
        QCOMPARE(box.informativeText, QStringLiteral("The camera answered, but its stream has no picture."));
        QVERIFY(!viewer.camera()->isOpening());
        // a busy machine may hold up a tick for a while, never for an opening
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
    }

    // The camera dock gives its picture 16:9 of its width in the default
    // window, and keeps what the user makes of it.
    void cameraDockShowsThePicture()
    {
        Viewer viewer;
        QVERIFY(viewer.start());
        MainWindow& window = *viewer.window;
        window.showNormal();
        window.resize(1280, 800);
        QWidget* area = viewer.panel()->pictureArea();
        QTRY_VERIFY_WITH_TIMEOUT(area->width() > 100 && area->height() >= area->width() * 9 / 16 - 2, 10000);
        QVERIFY(area->height() <= area->width() * 9 / 16 + 40);

        // The user drags the edge below the dock upwards: that size stays,
        // also when the window changes its size afterwards.
        auto* dock = window.findChild<QDockWidget*>(QStringLiteral("dockCamera"));
        const int before = dock->height();
        auto mouse = [&window](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(&window, &event);
        };
        // The edge is a few pixels high, just below the dock.
        for (int below = 1; below <= 8 && dock->height() >= before - 40; ++below) {
            const QPoint edge(dock->geometry().center().x(), dock->geometry().bottom() + below);
            mouse(QEvent::MouseMove, edge, Qt::NoButton);
            mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
            for (int dy = 10; dy <= 80; dy += 10) {
                mouse(QEvent::MouseMove, edge - QPoint(0, dy), Qt::LeftButton);
                QTest::qWait(30);  // the window moves its edges on a timer
            }
            mouse(QEvent::MouseButtonRelease, edge - QPoint(0, 80), Qt::NoButton);
            QTest::qWait(50);
        }
        QTRY_VERIFY_WITH_TIMEOUT(dock->height() < before - 40, 5000);
        const int users = dock->height();
        window.resize(1280, 820);
        QTRY_COMPARE_WITH_TIMEOUT(window.height(), 820, 5000);
        QTest::qWait(300);
        QVERIFY2(qAbs(dock->height() - users) <= 20, qPrintable(QStringLiteral("%1 %2").arg(dock->height()).arg(users)));
    }
};

RECORDING_TEST_MAIN(TestCameraFaultsE2E)
#include "tst_camera_faults_e2e.moc"

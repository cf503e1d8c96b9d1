// End to end on a real (virtual) display: the simulated module, the loopback
// RTSP camera chosen through the camera panel's network entry, a 30-second
// recording, the video beside the stream file, and playback showing for each
// frame the picture recorded with it.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "ffmpegPicture.h"
#include "myCamera.h"
#include "myNetCamDialog.h"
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
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

class TestCameraE2E : public QObject
{
    Q_OBJECT

private:
    // The code of the picture the decoder shows for `frame`, once it is there.
    static bool showsCode(MainWindow& window, playbackControl* control, int frame, int code)
    {
        control->findChild<QSpinBox*>(QStringLiteral("sbGoTo"))->setValue(frame);
        control->findChild<QPushButton*>(QStringLiteral("pbGoToFrame"))->click();
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (picturecode::read(window.videoDecoder->getVideoLabel()->image) == code)
                return true;
            QTest::qWait(10);
        }
        qWarning() << "frame" << frame << "shows" << picturecode::read(window.videoDecoder->getVideoLabel()->image)
                   << "instead of" << code;
        return false;
    }

private slots:
    void recordWithTheNetworkCameraAndPlayBack()
    {
        SimModule sim;
        QVERIFY(sim.start());
        QVERIFY(sim.ok(QStringLiteral("set targets 5")));
        PeerProcess rtsp;
        QVERIFY(rtsp.start(QStringLiteral("rtsp_server.py")));
        const QString port = sim.portName();
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });

        auto window = std::make_unique<MainWindow>();
        QVERIFY(window->cameraPanel->isVisibleTo(window.get()));
        QVERIFY(!window->videoDecoder->getVideoLabel()->isVisibleTo(window.get()));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(window->serialRead);

        // The network camera, chosen through the panel's last entry.
        auto* cameras = window->cameraPanel->findChild<QComboBox*>(QStringLiteral("comboBoxCameraSelection"));
        QCOMPARE(cameras->itemText(cameras->count() - 1), QStringLiteral("choose network camera..."));
        chooseInManager(window->cameraPanel, watcher, rtsp.url());
        QCOMPARE(window->cameraPanel->currentMode(), int(myCamera::NetworkCamera));
        ffmpegPicture* picture = window->cameraPanel->networkCameraSource()->pictureWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!picture->currentImage().isNull(), 10000);

        // Thirty seconds of recording.
        QAction* record = window->findChild<QAction*>(QStringLiteral("actionRecord"));
        record->trigger();
        QTest::qWait(30000);
        const QString name = RecordingTestEnv::path("home") + QStringLiteral("/camera");
        watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        record->trigger();
        const QString stream = name + QStringLiteral(".bin");
        const QString video = name + QStringLiteral(".avi");
        QVERIFY(QFile::exists(stream));
        QVERIFY(QFile::exists(video));
        QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.texts().join(", ")));

        int frames = 0;
        {
            qPlaybackData reader(nullptr);
            QCOMPARE(reader.chooseFile(stream), stream);
            frames = reader.getFrameCount();
        }
        QVERIFY2(frames >= 150, qPrintable(QString::number(frames)));

        // The video: WMV2 at 25 pictures a second, the camera's 640 x 480
        // fitted into 640 x 360, one picture for every recorded frame.
        const VideoFileProbe probe(video);
        QVERIFY(probe.ok);
        QCOMPARE(probe.container, QStringLiteral("avi"));
        QCOMPARE(probe.codec, QStringLiteral("wmv2"));
        QCOMPARE(av_q2d(probe.frameRate), 25.0);
        QCOMPARE(QSize(probe.width, probe.height), QSize(480, 360));
        QCOMPARE(probe.pictures.size(), frames);
        QVector<int> codes;
        for (const QImage& p : probe.pictures)
            codes << picturecode::read(p);
        QVERIFY(!codes.contains(-1));
        QVERIFY(codes.first() != codes.last());

        // Playback: the decoder's display takes the panel's place, and every
        // frame shows the picture recorded with it.
        window->findChild<QAction*>(QStringLiteral("actionPlayback"))->trigger();
        playbackControl* control = window->playbackControlWindow;
        QVERIFY(control);
        watcher.setDialogHandler([stream](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, stream)); });
        control->findChild<QPushButton*>(QStringLiteral("bFile"))->click();
        QVERIFY(window->videoDecoder->isVideoOpen());
        QVERIFY(!window->cameraPanel->isVisibleTo(window.get()));
        QVERIFY(window->videoDecoder->getVideoLabel()->isVisibleTo(window.get()));
        const int middle = (frames + 1) / 2;
        QVERIFY(showsCode(*window, control, 1, codes.first()));
        QVERIFY(showsCode(*window, control, middle, codes.at(middle - 1)));
        QVERIFY(showsCode(*window, control, frames, codes.last()));
        QVERIFY(showsCode(*window, control, 2, codes.at(1)));

        // The window as the user sees it: the plot and the camera dock.
        QTest::qWait(200);
        const QImage screenshot = window->grab().toImage();
        QVERIFY(!screenshot.isNull());
        const QString shot = QDir::current().absoluteFilePath(QStringLiteral("tst_camera_e2e.png"));
        QVERIFY(screenshot.save(shot));
        qInfo().noquote() << "screenshot:" << shot;
        auto* dock = window->findChild<QDockWidget*>(QStringLiteral("dockCamera"));
        QVERIFY(dock && dock->isVisible());

        // Closing the playback window brings the panel back.
        control->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        QTRY_VERIFY(!window->playbackWorker);
        QVERIFY(window->cameraPanel->isVisibleTo(window.get()));
        QVERIFY(!window->videoDecoder->getVideoLabel()->isVisibleTo(window.get()));
        QVERIFY(!window->videoDecoder->isVideoOpen());

        window.reset();
        SerialPortList::setEnumerator({});
    }
};

RECORDING_TEST_MAIN(TestCameraE2E)
#include "tst_camera_e2e.moc"

// The camera panel: its form, the modes between local and network camera,
// and where the recorder's pictures and its end of recording go.
#include "camera.h"
#include "ffmpegPicture.h"
#include "myCamera.h"
#include "myNetCamDialog.h"
#include "networkCamera.h"
#include "StreamAddress.h"
#include "videolabelclass.h"

#include "../ModalBoxWatcher.h"
#include "FileSizeLimit.h"
#include "PeerProcess.h"
#include "MessageLog.h"
#include "PictureCode.h"
#include "StreamOpening.h"
#include "TempFolder.h"
#include "TestThread.h"
#include "VideoFileProbe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <optional>

namespace {

// The server asks for this password and credentialsUrl() puts it into the address, so one search
// for it in widget texts and log lines finds out whether an address got through. It must be a
// string that no ordinary text contains.
constexpr char kMarkerPassword[] = "Pw4markerZz";

// Gives one code per picture in the video's order, so a comparison with {9} checks two things at
// once: the video holds exactly one picture, and it is the one handed in.
QVector<int> codesIn(const QString& video)
{
    QVector<int> codes;
    for (const QImage& p : VideoFileProbe(video).pictures)
        codes << picturecode::read(p);
    return codes;
}

}  // namespace

// Log, server and folders are set up once in initTestCase and shared, while each test builds a
// panel of its own. Qt Test runs the slots in the order they are declared, which the test marked
// as last relies on.
class tst_myCamera : public QObject
{
    Q_OBJECT

private:
    MessageLog log;
    PeerProcess server;
    QTemporaryDir work;
    QString tempFolder;
    // Optional because its path is known only once initTestCase has run. Members are destroyed in
    // reverse order, so this one goes before the directory in work that it points into; keep it
    // declared after work.
    std::optional<TempFolder> inTempFolder;

    // Looks the button up by object name and gives null if the form has none of that name. Callers
    // use the result unchecked, so renaming a button in the form crashes these tests.
    static QPushButton* button(myCamera& panel, const char* name)
    {
        return panel.findChild<QPushButton*>(QLatin1String(name));
    }
    // Folds four states into one answer. isVisible() is true only once the panel itself is shown,
    // so a test that expects true must call show() first. With a panel never shown the answer can
    // only be false, but a button left enabled there still ends the run, because enabled and
    // visible would differ.
    static bool buttonsShown(myCamera& panel)
    {
        QPushButton* d = button(panel, "pushButtonDisconnect");
        QPushButton* r = button(panel, "pushButtonReconnect");
        // qFatal ends the whole program instead of failing one test, since a bool helper cannot
        // use QVERIFY, which returns without a value.
        if (d->isVisible() != r->isVisible() || d->isEnabled() != r->isEnabled() || d->isVisible() != d->isEnabled())
            qFatal("the two buttons are shown and enabled together");
        return d->isVisible();
    }
    static QStackedWidget* stack(myCamera& panel) { return panel.findChild<QStackedWidget*>(QStringLiteral("stackedWidget")); }
    QString credentialsUrl() const { return server.url(QStringLiteral("viewer:") + kMarkerPassword); }
    // The panel's opening, to its end.
    static bool connects(myCamera& panel, const QString& url)
    {
        // The lambda only starts the opening and hands on the panel's own answer; the result comes
        // from opensStream. The address is captured by value, so the lambda does not depend on the
        // caller's string.
        return opensStream(*panel.networkCameraSource(), [&panel, url] { return panel.connectNetworkCamera(url); });
    }
    static bool reconnects(myCamera& panel)
    {
        // The slot's call yields no answer to pass on, so the lambda reports true in every case.
        // Whether the stream came back is told by opensStream alone: failedReconnect gets false
        // here although the lambda said true.
        return opensStream(*panel.networkCameraSource(), [&panel] {
            panel.on_pushButtonReconnect_clicked();
            return true;
        });
    }

    // The recorder's calls from the acquisition thread.
    static void encodeFromAnotherThread(myCamera& panel, int pictures, int periodMs)
    {
        // The panel is captured by reference, which holds only because this function waits for the
        // thread before it returns.
        TestThread acquisition([&panel, pictures, periodMs] {
            for (int i = 0; i < pictures; ++i) {
                panel.slotEncode();
                QThread::msleep(periodMs);
            }
        });
        // After the wait all calls have been made, so a caller may count on them: 8 pictures asked
        // for means 8 finished slotEncode() calls. A failure here is recorded but returns only
        // from this helper; the calling test goes on.
        QVERIFY(acquisition.wait());
    }

private slots:
    // Runs once before the tests. If a check in here fails, Qt Test runs none of them.
    void initTestCase()
    {
        log.install();
        QVERIFY(work.isValid());
        tempFolder = work.filePath(QStringLiteral("tmp"));
        // The folder has to exist before TempFolder is given its path. Being this test's own, it
        // lets later tests demand that no *.avi is left in it without meeting files of other
        // programs.
        QVERIFY(QDir().mkpath(tempFolder));
        inTempFolder.emplace(tempFolder);
        // the camera manager's list: an empty one of this test's own
        qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
        // User and password must match credentialsUrl(); refusedPasswordIsTold relies on the
        // server turning away any other password.
        QVERIFY(server.start(QStringLiteral("rtsp_server.py"),
                             {QStringLiteral("--user=viewer"), QStringLiteral("--password=") + kMarkerPassword}));
    }

    // Without a local camera: only the network entry; page 0 holds the local
    // camera's display, page 1 the network picture.
    void form()
    {
        myCamera panel;
        panel.show();
        QCOMPARE(panel.objectName(), QStringLiteral("myCamera"));
        auto* combo = panel.findChild<QComboBox*>(QStringLiteral("comboBoxCameraSelection"));
        QVERIFY(combo);
        // With the network entry alone in the list its index is 0, which is why the later tests
        // call slotSetCamera(0) to reach the manager.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("choose network camera..."));
        QVERIFY(!combo->itemData(0).isValid());
        QCOMPARE(stack(panel)->count(), 2);
        // QCOMPARE wants the same type on both sides, hence the casts to QWidget*.
        QCOMPARE(stack(panel)->widget(0), static_cast<QWidget*>(panel.localCameraSource()->display()));
        QCOMPARE(stack(panel)->widget(1), static_cast<QWidget*>(panel.networkCameraSource()->pictureWidget()));
        QCOMPARE(stack(panel)->currentIndex(), 0);
        QCOMPARE(panel.currentMode(), int(myCamera::LocalCamera));
        QVERIFY(!buttonsShown(panel));
        QCOMPARE(button(panel, "pushButtonDisconnect")->text(), QStringLiteral("Disconnect"));
        QCOMPARE(button(panel, "pushButtonReconnect")->text(), QStringLiteral("Reconnect"));
        QVERIFY(panel.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout")));
        QVERIFY(panel.findChild<QGridLayout*>(QStringLiteral("gridLayout_2")));
    }

    // The network entry goes through the camera manager. Cancelled, or
    // without a camera chosen, nothing changes but the local device, which
    // stops.
    void networkEntryWithoutAChoice_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("no camera chosen") << true;
    }
    void networkEntryWithoutAChoice()
    {
        QFETCH(bool, accept);
        myCamera panel;
        // Hands a picture straight to the local source, so no device is needed. Code 9 is what the
        // video must hold at the end, after the dialog has come and gone.
        panel.localCameraSource()->slotCamTimeout(picturecode::make(9, 640, 480));
        ModalBoxWatcher boxes;
        // The handler must be set before slotSetCamera(), which does not come back until the modal
        // dialog has been closed.
        boxes.setDialogHandler([accept](QDialog* dialog) {
            QVERIFY(qobject_cast<myNetCamDialog*>(dialog));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Network Camera Manager"));
            // Accepting without having set streamUrl is the case where no camera was chosen.
            accept ? dialog->accept() : dialog->reject();
        });
        panel.slotSetCamera(0);
        // Dialogs and message boxes are counted apart: the manager was seen once, and no box
        // followed it.
        QCOMPARE(boxes.dialogsSeen(), 1);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(panel.currentMode(), int(myCamera::LocalCamera));
        QCOMPARE(stack(panel)->currentIndex(), 0);
        QVERIFY(!buttonsShown(panel));
        // the recording video repeats the last local picture
        panel.slotEncode();
        const QString video = work.filePath(QStringLiteral("local.avi"));
        // An empty result means the video got the name asked for; otherwise the result is the path
        // where it was kept, as in keptVideoIsReported.
        QVERIFY(panel.slotStopEncoder(video).isEmpty());
        QCOMPARE(codesIn(video), QVector<int> {9});
    }

    // A camera chosen in the manager: its stream in the panel.
    void networkCameraChosen()
    {
        myCamera panel;
        panel.show();
        ModalBoxWatcher boxes;
        const QString url = credentialsUrl();
        // Stands in for the user: it sets the address the panel reads from the dialog, then
        // accepts it.
        boxes.setDialogHandler([url](QDialog* dialog) {
            static_cast<myNetCamDialog*>(dialog)->streamUrl = url;
            dialog->accept();
        });
        QVERIFY(opensStream(*panel.networkCameraSource(), [&panel] {
            panel.slotSetCamera(0);
            return true;
        }));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(panel.currentMode(), int(myCamera::NetworkCamera));
        QCOMPARE(stack(panel)->currentIndex(), 1);
        QVERIFY(buttonsShown(panel));
        QCOMPARE(panel.networkUrl, url);
        // An open stream need not have delivered a picture yet, so the first one is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.networkCameraSource()->pictureWidget()->currentImage().isNull(), 10000);
        // Reconnect uses the same address
        QVERIFY(reconnects(panel));
        QVERIFY(panel.networkCameraSource()->isStreaming());
    }

    // A chosen camera whose stream does not open, or an address that is no
    // RTSP address: the user is told, and the panel stays as it was.
    void networkCameraRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // "refused" is no address but a keyword. The test replaces it with the address of a
        // listener it starts itself, which does not exist yet while the rows are built.
        QTest::newRow("no stream there") << QStringLiteral("refused") << int(QMessageBox::Information)
                                         << QString::fromUtf8("Can\u00B4t connect to camera!");
        QTest::newRow("not RTSP") << QStringLiteral("file:///etc/passwd") << int(QMessageBox::Warning)
                                  << notRtspAddressText();
        // The scheme is right here, so this row gets its warning only if white space is checked
        // for as well as the scheme.
        QTest::newRow("white space inside") << QStringLiteral("rtsp://127.0.0.1/a\r\nInjected: x")
                                            << int(QMessageBox::Warning) << notRtspAddressText();
    }
    void networkCameraRefused()
    {
        QFETCH(QString, address);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // Declared outside the if so that the listener lives until the end of the test and not
        // just to the closing brace.
        PeerProcess refused;
        if (address == QLatin1String("refused")) {
            QVERIFY(refused.start(QStringLiteral("silent_listener.py"), {QStringLiteral("--refuse")}));
            address = refused.url();
        }
        myCamera panel;
        ModalBoxWatcher boxes;
        boxes.setDialogHandler([address](QDialog* dialog) {
            static_cast<myNetCamDialog*>(dialog)->streamUrl = address;
            dialog->accept();
        });
        // Earlier tests did open cameras. Without clearing, their messages could be found by the
        // search at the end.
        MessageLog::clear();
        panel.slotSetCamera(0);
        // The box for a failed opening comes only after the attempts have ended, so
        // slotSetCamera() has long returned by then. The wait covers the address warnings too.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 60000);
        QCOMPARE(boxes.last().title, QStringLiteral("Network Camera Manager"));
        QCOMPARE(int(boxes.last().icon), icon);
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(panel.currentMode(), int(myCamera::LocalCamera));
        QCOMPARE(stack(panel)->currentIndex(), 0);
        QVERIFY(!panel.networkCameraSource()->isStreaming());
        // FFmpeg never saw an address that is not RTSP
        if (icon == int(QMessageBox::Warning))
            QVERIFY(!MessageLog::joined().contains(QStringLiteral("Open network camera")));
    }

    void connectDisconnectReconnect()
    {
        myCamera panel;
        panel.show();
        MessageLog::clear();
        QVERIFY(connects(panel, credentialsUrl()));
        QCOMPARE(panel.currentMode(), int(myCamera::NetworkCamera));
        QCOMPARE(stack(panel)->currentIndex(), 1);
        QVERIFY(buttonsShown(panel));
        ffmpegPicture* picture = panel.networkCameraSource()->pictureWidget();
        // A picture must have arrived first, or the empty label after Disconnect would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!picture->currentImage().isNull(), 10000);

        QTest::mouseClick(button(panel, "pushButtonDisconnect"), Qt::LeftButton);
        QCOMPARE(panel.currentMode(), int(myCamera::NetworkDisconnected));
        // Disconnecting changes the mode but not the page: the network page stays in front, only
        // emptied.
        QCOMPARE(stack(panel)->currentIndex(), 1);
        QVERIFY(!buttonsShown(panel));
        QVERIFY(picture->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!panel.networkCameraSource()->isStreaming());

        // Reconnect is reached again through a connection
        QVERIFY(connects(panel, credentialsUrl()));
        // Disconnect has hidden both buttons, so the click needs the connection made just before.
        // Reconnect is thus pressed while a stream is running.
        QVERIFY(opensStream(*panel.networkCameraSource(), [&panel] {
            QTest::mouseClick(button(panel, "pushButtonReconnect"), Qt::LeftButton);
            return true;
        }));
        QCOMPARE(panel.currentMode(), int(myCamera::NetworkCamera));
        QVERIFY(panel.networkCameraSource()->isStreaming());
        QVERIFY(buttonsShown(panel));

        // back to the local camera
        panel.slotSetCamera(-1);
        QCOMPARE(panel.currentMode(), int(myCamera::LocalCamera));
        QCOMPARE(stack(panel)->currentIndex(), 0);
        QVERIFY(!panel.networkCameraSource()->isStreaming());
        QVERIFY(!buttonsShown(panel));
    }

    // A refused password gets the same box as an unreachable camera, with
    // the reason beside it; the password shows nowhere in it.
    void refusedPasswordIsTold()
    {
        myCamera panel;
        panel.show();
        ModalBoxWatcher boxes;
        // The password sent is "wrong" followed by the marker, so it is refused and yet still
        // found by the search for the marker below.
        QVERIFY(!connects(panel, server.url(QStringLiteral("viewer:wrong") + kMarkerPassword)));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(boxes.last().text, QString::fromUtf8("Can\u00B4t connect to camera!"));
        QCOMPARE(boxes.last().informativeText, QStringLiteral("The camera refused the user name or password."));
        QVERIFY(!boxes.last().informativeText.contains(QLatin1String(kMarkerPassword)));
        QVERIFY(!buttonsShown(panel));
        // A refused address is not kept, so a later Reconnect has nothing to open.
        QVERIFY(panel.networkUrl.isEmpty());
    }

    // networkUrl is still empty, so the slot must leave mode and page as they were.
    void reconnectWithoutAnEarlierConnection()
    {
        myCamera panel;
        panel.on_pushButtonReconnect_clicked();
        QCOMPARE(panel.currentMode(), int(myCamera::LocalCamera));
        QCOMPARE(stack(panel)->currentIndex(), 0);
    }

    // The camera has gone: the user is told, the panel is in mode 1 without
    // a stream and without buttons.
    void failedReconnect()
    {
        // A server of its own, since it is stopped midway and the shared one is needed by later
        // tests.
        PeerProcess gone;
        QVERIFY(gone.start(QStringLiteral("rtsp_server.py")));
        myCamera panel;
        panel.show();
        QVERIFY(connects(panel, gone.url()));
        gone.stop();
        ModalBoxWatcher boxes;
        QVERIFY(!reconnects(panel));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(boxes.last().title, QStringLiteral("Network Camera Manager"));
        QCOMPARE(boxes.last().text, QString::fromUtf8("Can\u00B4t connect to camera!"));
        QCOMPARE(boxes.last().informativeText, QStringLiteral("The camera did not answer."));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        // Unlike a first connection that fails, which leaves the panel in local mode, a failed
        // reconnect stays in network mode.
        QCOMPARE(panel.currentMode(), int(myCamera::NetworkCamera));
        QVERIFY(!buttonsShown(panel));
        QVERIFY(!panel.networkCameraSource()->isStreaming());
    }

    // A recording that ends while the network camera is disconnected still
    // finishes the video its pictures went to.
    void recordingEndsWhileDisconnected()
    {
        myCamera panel;
        panel.show();
        QVERIFY(connects(panel, credentialsUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.networkCameraSource()->pictureWidget()->currentImage().isNull(), 10000);
        encodeFromAnotherThread(panel, 8, 40);
        panel.on_pushButtonDisconnect_clicked();
        // If these three calls were recorded, the video would hold 11 pictures and not 8.
        encodeFromAnotherThread(panel, 3, 1);  // mode 2: nothing goes anywhere
        const QString video = work.filePath(QStringLiteral("disconnected.avi"));
        QVERIFY(panel.slotStopEncoder(video).isEmpty());
        const QVector<int> codes = codesIn(video);
        QCOMPARE(codes.size(), 8);
        // The codes of live pictures are not known beforehand, so it is only checked that each can
        // be read.
        for (int code : codes)
            QVERIFY(code >= 0);
        QVERIFY(QDir(tempFolder).entryList({QStringLiteral("*.avi")}, QDir::Files).isEmpty());
    }

    // A switch of camera during a recording: the video is the camera's the
    // recording ended with; nothing of the other is carried into the next.
    void switchDuringARecording()
    {
        myCamera panel;
        panel.show();
        panel.localCameraSource()->slotCamTimeout(picturecode::make(1, 640, 480));
        panel.slotEncode();
        panel.slotEncode();
        QVERIFY(connects(panel, credentialsUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.networkCameraSource()->pictureWidget()->currentImage().isNull(), 10000);
        panel.slotEncode();
        const QString video = work.filePath(QStringLiteral("switched.avi"));
        QVERIFY(panel.slotStopEncoder(video).isEmpty());
        // One slotEncode() came after the switch, so one picture. The two local ones must turn up
        // in the part checked below.
        QCOMPARE(codesIn(video).size(), 1);
        QVERIFY(QDir(tempFolder).entryList({QStringLiteral("*.avi")}, QDir::Files).isEmpty());
        // the local camera's part is a video of its own, and the user is told
        const QString part = work.filePath(QStringLiteral("switched-before-switch.avi"));
        QCOMPARE(codesIn(part), (QVector<int> {1, 1}));
        QVERIFY2(panel.videoProblem().contains(QDir::toNativeSeparators(part)), qPrintable(panel.videoProblem()));

        panel.slotSetCamera(-1);
        panel.slotEncode();
        const QString next = work.filePath(QStringLiteral("next.avi"));
        panel.slotStopEncoder(next);
        // The local source still holds picture 1 and was asked once since the switch back.
        // Anything carried over would make the list longer.
        QCOMPARE(codesIn(next), QVector<int> {1});
    }

    // The video cannot get its name: the recorder learns where it was kept.
    void keptVideoIsReported()
    {
        myCamera panel;
        panel.localCameraSource()->slotCamTimeout(picturecode::make(4, 640, 480));
        panel.slotEncode();
        // The folder in this path does not exist, so the finished video cannot be moved there.
        const QString kept = panel.slotStopEncoder(work.filePath(QStringLiteral("missing/folder/x.avi")));
        QVERIFY(!kept.isEmpty());
        QVERIFY(QFile::exists(kept));
        QCOMPARE(codesIn(kept), QVector<int> {4});
        // The kept video stays on disk until someone removes it; here the test does.
        QFile::remove(kept);
    }

    // A video cut short by a write that failed (here: the file-size limit):
    // the recorder is told why; the next video starts without that news.
    void failedVideoWriteIsReported()
    {
        myCamera panel;
        panel.localCameraSource()->slotCamTimeout(picturecode::make(1, 640, 480));
        panel.slotEncode();
        {
            // The limit of 65536 bytes holds until the closing brace. It starts after the first
            // picture, when the recording is already under way, and covers slotStopEncoder() too,
            // so writes made while finishing meet it as well.
            FileSizeLimit full(64 * 1024);
            QVERIFY(full.isActive());
            for (int i = 0; i < 200; ++i) {
                // Pictures that do not compress make the file grow with every call, so 200 of them
                // pass the limit.
                panel.localCameraSource()->slotCamTimeout(FileSizeLimit::incompressiblePicture(i));
                panel.slotEncode();
            }
            panel.slotStopEncoder(work.filePath(QStringLiteral("cut-short.avi")));
        }
        QVERIFY(!panel.videoProblem().isEmpty());

        panel.localCameraSource()->slotCamTimeout(picturecode::make(2, 640, 480));
        panel.slotEncode();
        const QString next = work.filePath(QStringLiteral("whole.avi"));
        QVERIFY(panel.slotStopEncoder(next).isEmpty());
        // The problem belongs to one recording: it can be read after that one has ended and must
        // be gone after the next good one.
        QVERIFY2(panel.videoProblem().isEmpty(), qPrintable(panel.videoProblem()));
        QCOMPARE(codesIn(next), QVector<int> {2});
    }

    // Last: the address with its password was never shown or logged.
    void addressNeverShown()
    {
        myCamera panel;
        panel.show();
        QVERIFY(connects(panel, credentialsUrl()));
        // findChildren() searches the whole tree below the panel, so widgets nested in the stacked
        // pages are looked at too.
        for (QWidget* widget : panel.findChildren<QWidget*>()) {
            QVERIFY(!widget->windowTitle().contains(QLatin1String(kMarkerPassword)));
            QVERIFY(!widget->toolTip().contains(QLatin1String(kMarkerPassword)));
            if (auto* label = qobject_cast<QLabel*>(widget))
                QVERIFY(!label->text().contains(QLatin1String(kMarkerPassword)));
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                for (int i = 0; i < combo->count(); ++i)
                    QVERIFY(!combo->itemText(i).contains(QLatin1String(kMarkerPassword)));
        }
        QVERIFY(!MessageLog::joined().contains(QLatin1String(kMarkerPassword)));
    }
};

// Creates the QApplication that widgets need, then runs the test class.
QTEST_MAIN(tst_myCamera)
#include "tst_myCamera.moc"

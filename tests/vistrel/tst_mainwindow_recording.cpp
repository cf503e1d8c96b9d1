// The main window's record, recording-size and playback actions against the
// fake library: what a recording holds, how it ends (also when the window
// closes), and playback into the plot and the table.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "serialportlist.h"
#include "targettablemodel.h"
#include "serialread.h"
#include "playbackControl.h"
#include "playbackThread.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include "FakeRadarlink.h"
#include "ModalBoxWatcher.h"
#include "recording/FileDialogs.h"
#include "recording/RecordingTestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Shared by all tests in the process, so settings made in one test last until init() resets them.
FakeRadarlink& fake()
{
    return FakeRadarlink::instance();
}

// Builds two targets that differ in each value, the second 10 further out than `range`.
// sampleList(12.5f) gives ranges 12.5 and 22.5, so a test can tell lists apart by the range it
// passed in.
VRD5300_TargetList_t sampleList(float range)
{
    // The braces zero the unused target slots, which matters because the tests compare the whole
    // structure byte by byte.
    VRD5300_TargetList_t list {};
    list.nrOfTargets = 2;
    list.targets[0] = {range, -1.25f, 40.0f, 3.0f};
    list.targets[1] = {range + 10.0f, 2.0f, 20.5f, 7.5f};
    return list;
}

// Makes a deep copy of the bytes, so the result stays valid after the record is gone. QCOMPARE can
// then compare whole structures.
QByteArray bytesOf(const void* record, int size)
{
    return QByteArray(static_cast<const char*>(record), size);
}

} // namespace

// Each test gets a fresh window from init() and drives it through its actions, while a
// ModalBoxWatcher answers the dialogs that open on the way. Most tests connect, record until the
// temporary file has grown far enough, stop, and read the saved file back with qPlaybackData.
class TestMainWindowRecording : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    // Evaluated when the test object is constructed, so the environment's path must be available
    // before initTestCase() runs.
    QString saved = RecordingTestEnv::path("home") + QStringLiteral("/recordings");

    // Finds the action by its object name. An unknown name gives null, which the callers
    // dereference unchecked.
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    QString status() const { return window->statusLabelMessage->text(); }
    void connectModule(ModalBoxWatcher& watcher)
    {
        // The handler stays installed after the connect. A test that expects another kind of
        // dialog must replace it first, as stop() does.
        watcher.setDialogHandler([](QDialog* dialog) {
            // Must match the one port name that the enumerator in init() reports.
            dialog->findChild<QComboBox*>(QStringLiteral("comboBox_COMPortList"))->setCurrentText(QStringLiteral("ttyUSB3"));
            dialog->accept();
        });
        action("actionConnect")->trigger();
        QVERIFY(window->serialRead);
    }
    // Stops the running recording, answering its save dialog with `name`
    // (empty: cancel).
    void stop(ModalBoxWatcher& watcher, const QString& name)
    {
        watcher.setDialogHandler([name](QDialog* dialog) {
            if (name.isEmpty())
                dialog->reject();
            else
                QVERIFY(answerFileDialog(dialog, name));
        });
        // The same action starts and stops a recording, so this only stops one if it is already
        // running.
        action("actionRecord")->trigger();
    }
    // Waits until the temporary file holds `frames` frames.
    bool waitForFrames(int frames, int stride)
    {
        const QString temp = window->recorder ? window->recorder->getFileName() : QString();
        // The file starts with 168 bytes, then each frame takes `stride` bytes: the frame itself
        // plus 8. Four target lists of 328 bytes need 168 + 4 * 336 = 1512 bytes.
        return RecordingTestEnv::waitForSize(temp, 168 + qint64(frames) * stride, 10000);
    }

    // Closing the window quits the application, and after a quit no event
    // loop runs until the application's own has run again.
    static void resumeAfterQuit()
    {
        // The quit is queued rather than called directly, because a quit before exec() would have
        // no effect. The timer fires once the loop runs and ends it again.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

private slots:
    // The tests put files straight into this folder, so it has to exist before the first one runs.
    void initTestCase() { QDir().mkpath(saved); }

    void init()
    {
        // The reset comes first so that it can't undo the target list set next. The window is
        // created last and finds the fake and the port list ready.
        fake().reset();
        fake().setTargetList(sampleList(12.5f));
        SerialPortList::setEnumerator([] { return QList<SerialPortEntry> {{QStringLiteral("ttyUSB3"), QString()}}; });
        window = std::make_unique<MainWindow>();
    }
    void cleanup()
    {
        ModalBoxWatcher watcher;
        // A test that fails halfway can leave a recording running, and deleting the window then
        // opens the save dialog. Rejecting it keeps the cleanup from waiting for an answer.
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        window.reset();
        SerialPortList::setEnumerator({});
    }

    void recordAndStop_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("target lists") << false;
        QTest::newRow("raw data") << true;
    }
    void recordAndStop()
    {
        QFETCH(bool, raw);
        VRD5300_RawData_t rawData {};
        rawData.nrOfSamples = 256;
        // Every sample gets its own pair of values, from (0, 0) to (255, -255), so a shifted or
        // swapped sample shows up in the byte comparison at the end.
        for (int i = 0; i < 256; ++i)
            rawData.fa[i] = {int16_t(i), int16_t(-i)};
        fake().setRawData(rawData);
        ModalBoxWatcher watcher;
        connectModule(watcher);
        if (raw) {
            window->ui->checkBoxRawDataMode->click();
            QVERIFY(window->ui->checkBoxRawDataMode->isChecked());
        }
        QVERIFY(action("actionRecord")->isEnabled());
        action("actionRecord")->trigger();
        QVERIFY(action("actionRecord")->isChecked());
        QVERIFY(window->recorder);
        QCOMPARE(status(), QStringLiteral("Recording active: 0.0 MB"));
        QCOMPARE(action("actionRecord")->text(), QStringLiteral("Stop Recording"));
        QVERIFY(!action("actionPlayback")->isEnabled());
        QVERIFY(!window->ui->checkBoxRawDataMode->isEnabled());

        // Size of one frame without the 8 bytes stored with it. Raw frames therefore advance the
        // file by 2064 bytes, target lists by 336.
        const int size = raw ? 2056 : 328;
        QVERIFY(waitForFrames(4, size + 8));
        const QString name = saved + (raw ? QStringLiteral("/raw") : QStringLiteral("/targets"));
        stop(watcher, name);
        // One dialog for the connect and one for saving.
        QCOMPARE(watcher.dialogsSeen(), 2);
        QVERIFY(!window->recorder);
        QCOMPARE(status(), QString());
        QCOMPARE(action("actionRecord")->text(), QStringLiteral("Start Recording"));
        QVERIFY(!action("actionRecord")->isChecked());
        QVERIFY(action("actionPlayback")->isEnabled());
        QVERIFY(window->ui->checkBoxRawDataMode->isEnabled());

        qPlaybackData reader(nullptr);
        // The name was given without a suffix, so this also checks that saving added ".bin".
        QCOMPARE(reader.chooseFile(name + QStringLiteral(".bin")), name + QStringLiteral(".bin"));
        QCOMPARE(reader.getSystemInformation().frameSize, uint32_t(size));
        QCOMPARE(reader.getSystemInformation().infoWord3, 27u);
        // At least four, not exactly four: more frames may arrive between the wait and the stop.
        QVERIFY(reader.getFrameCount() >= 4);
        QCOMPARE(reader.getCutBytes(), qint64(0));
        QByteArray frame(size, '\0');
        uint32_t got = uint32_t(size);
        QCOMPARE(reader.readNextFrame(frame.data(), &got), 0);
        const VRD5300_TargetList_t list = sampleList(12.5f);
        QCOMPARE(frame, raw ? bytesOf(&rawData, size) : bytesOf(&list, size));
    }

    void recordingSize()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        // The size shown each second: 1.5 MB for 1572864 bytes.
        const QString big = saved + QStringLiteral("/big.bin");
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Gives the file its length without writing any data, as only the size is of interest
        // here.
        QVERIFY(f.resize(1572864));
        f.close();
        window->recordFile.setFileName(big);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Recording active: 1.5 MB"), 5000);
        window->recordFile.setFileName(saved + QStringLiteral("/none.bin"));
        window->statusLabelMessage->setText(QStringLiteral("kept"));
        // Called directly instead of waiting for the next update. No event loop runs between
        // setting the text and checking it, so only this call could change it. With the file
        // missing, the old text must stay.
        window->slotSetFileSize();
        QCOMPARE(status(), QStringLiteral("kept"));
        stop(watcher, QString());
    }

    void cancellingDiscards()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        // Read before stopping, because the recorder is gone afterwards.
        const QString temp = window->recorder->getFileName();
        // Without a frame in the file, stopping would take the path with the "no frames" message
        // instead of the save dialog.
        QVERIFY(waitForFrames(2, 336));
        stop(watcher, QString());
        QVERIFY(!QFile::exists(temp));
        QCOMPARE(watcher.count(), 0);
    }

    void aRecordingWithoutFramesIsNotOffered()
    {
        ModalBoxWatcher watcher;
        action("actionConnect")->setEnabled(true);
        // Not connected: nothing is recorded.
        window->ui->actionRecord->setEnabled(true);
        // QAction ignores trigger() while it is disabled, hence the forced enabling before it.
        action("actionRecord")->trigger();
        const QString temp = window->recorder->getFileName();
        stop(watcher, saved + QStringLiteral("/empty"));
        // The name passed to stop() is never used: a message box appears in place of the save
        // dialog.
        QCOMPARE(watcher.dialogsSeen(), 0);
        QCOMPARE(watcher.count(), 1);
        QVERIFY(watcher.last().text.contains(QStringLiteral("no frames")));
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!QFile::exists(saved + QStringLiteral("/empty.bin")));
    }

    // Closing the window while recording: the recording is finished with
    // its dialog, and nothing of it is lost.
    void closingTheWindowFinishesTheRecording()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(3, 336));
        const QString name = saved + QStringLiteral("/closed");
        // Replaces the connect handler, which would look for a port list in the save dialog.
        watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        window->close();
        QCOMPARE(watcher.dialogsSeen(), 2);
        QVERIFY(!window->recorder);
        window.reset();
        // Still two: deleting the window after the close must not offer the recording a second
        // time.
        QCOMPARE(watcher.dialogsSeen(), 2);
        resumeAfterQuit();
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.chooseFile(name + QStringLiteral(".bin")), name + QStringLiteral(".bin"));
        QVERIFY(reader.getFrameCount() >= 3);
        QCOMPARE(reader.getCutBytes(), qint64(0));
    }

    // Deleting the window with a recording running (the program's end after
    // Quit): the recording is finished there, before the camera side goes.
    void deletingTheWindowFinishesTheRecording()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(2, 336));
        const QString name = saved + QStringLiteral("/deleted");
        watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        // The save dialog opens from within this call, so its handler has to be set beforehand.
        window.reset();
        QCOMPARE(watcher.dialogsSeen(), 2);
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.chooseFile(name + QStringLiteral(".bin")), name + QStringLiteral(".bin"));
        QVERIFY(reader.getFrameCount() >= 2);
    }

    // A recording running when the module is disconnected goes on with the
    // frames of the next connection, at the same frame size.
    void aRecordingOutlivesADisconnect()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(2, 336));
        action("actionDisconnect")->trigger();
        // It can be stopped without the module.
        QVERIFY(action("actionRecord")->isEnabled());
        const qint64 atDisconnect = QFileInfo(window->recorder->getFileName()).size();
        // A different range marks the frames of the second connection.
        fake().setTargetList(sampleList(30.0f));
        connectModule(watcher);
        QVERIFY(action("actionRecord")->isEnabled());
        // Raw data mode stays locked while the recording runs, since switching it would change the
        // frame size.
        QVERIFY(!window->ui->checkBoxRawDataMode->isEnabled());
        // Asks for two frames beyond those present at the disconnect. With 1176 bytes there were
        // (1176 - 168) / 336 = 3, so it waits for five.
        QVERIFY(waitForFrames(int((atDisconnect - 168) / 336) + 2, 336));
        const QString name = saved + QStringLiteral("/twice");
        stop(watcher, name);
        QVERIFY(window->ui->checkBoxRawDataMode->isEnabled());
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.chooseFile(name + QStringLiteral(".bin")), name + QStringLiteral(".bin"));
        QByteArray frame(328, '\0');
        uint32_t size = 328;
        // The frame count serves as the number of the last frame, which must come from the second
        // connection.
        QCOMPARE(reader.readFrameNr(uint32_t(reader.getFrameCount()), frame.data(), &size, false), 0);
        const VRD5300_TargetList_t later = sampleList(30.0f);
        QCOMPARE(frame, bytesOf(&later, 328));
    }

    void playbackIntoThePlotAndTheTable()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(3, 336));
        const QString name = saved + QStringLiteral("/play");
        stop(watcher, name);

        // From here on the fake delivers other values than the file holds, so live data can't pass
        // for played back data.
        fake().setTargetList(sampleList(44.0f));
        action("actionPlayback")->trigger();
        // Starting playback drops the connection to the module.
        QVERIFY(!window->handle);
        QVERIFY(!window->serialRead);
        QVERIFY(window->playbackControlWindow);
        QVERIFY(window->playbackControlWindow->isVisible());
        QVERIFY(window->playbackWorker);
        playbackControl* first = window->playbackControlWindow;
        // A second trigger keeps the control window that is already open.
        action("actionPlayback")->trigger();
        QCOMPARE(window->playbackControlWindow, first);

        // Empties the table, so the values checked next can only come from the loaded file.
        window->targetModel->setTargetList(VRD5300_TargetList_t {});
        window->playbackWorker->slotLoadFile(name + QStringLiteral(".bin"));
        const VRD5300_TargetList_t recorded = sampleList(12.5f);
        QCOMPARE(bytesOf(&window->targetModel->targetList(), 328), bytesOf(&recorded, 328));
        // Column 1 shows the range. The second row follows with 12.5 + 10 = 22.5.
        QCOMPARE(window->targetModel->index(0, 1).data().toString().toDouble(), 12.5);
        QCOMPARE(window->targetModel->index(1, 1).data().toString().toDouble(), 22.5);

        // Closing the window ends playback.
        QPointer<playbackControl> closing = window->playbackControlWindow;
        closing->close();
        QVERIFY(!window->playbackControlWindow);
        QVERIFY(!window->playbackWorker);
        // The window's pointers are cleared at once, but the control window itself is deleted
        // later from the event loop, so this check has to wait.
        QTRY_VERIFY(closing.isNull());

        // A connect ends a playback that is still open.
        action("actionPlayback")->trigger();
        QPointer<playbackControl> open = window->playbackControlWindow;
        connectModule(watcher);
        // Checked without waiting: the control window must already be deleted when the connect
        // returns.
        QVERIFY(open.isNull());
        QVERIFY(!window->playbackWorker);
    }
};

RECORDING_TEST_MAIN(TestMainWindowRecording)
#include "tst_mainwindow_recording.moc"

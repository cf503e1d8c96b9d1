// Recording and playback through the window, on a real (virtual) display
// with the simulated module, where only the window shows what goes wrong:
// the raw-data box and the record action as any change of their state sets
// them, a disk that fills up, stopping after the module went, and playback
// that shows only what the file holds.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "serialportlist.h"
#include "serialread.h"
#include "swplot.h"
#include "targettablemodel.h"
#include "playbackControl.h"
#include "playbackThread.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include "ModalBoxWatcher.h"
#include "SimModule.h"
#include "recording/FileDialogs.h"
#include "recording/FullDevice.h"
#include "recording/RecordingTestEnv.h"
#include "recording/TestStreams.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestRecordingGui : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimModule> sim;
    std::unique_ptr<MainWindow> window;
    QString saved = RecordingTestEnv::path("home") + QStringLiteral("/gui");
    // Every list the plot draws, live or played back.
    QList<VRD5300_TargetList_t> drawn;

    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    QString tableCell(int row, int column) { return window->targetModel->index(row, column).data().toString(); }

    void connectModule(ModalBoxWatcher& watcher)
    {
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        action("actionConnect")->trigger();
        QVERIFY(window->serialRead);
    }
    // The stream file being recorded once it holds `frames` frames of `stride` bytes.
    bool waitForFrames(int frames, int stride)
    {
        const QString temp = window->recorder ? window->recorder->getFileName() : QString();
        return RecordingTestEnv::waitForSize(temp, 168 + qint64(frames) * stride, 20000);
    }
    // Stops the recording with the record action, answering the save dialog.
    QString stopAs(ModalBoxWatcher& watcher, const QString& name)
    {
        watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        action("actionRecord")->setChecked(false);
        return name + QStringLiteral(".bin");
    }
    static PlaybackSystemInfo headerOf(const QString& path, int* frames)
    {
        qPlaybackData reader(nullptr);
        *frames = reader.chooseFile(path) == path && reader.getCutBytes() == 0 ? reader.getFrameCount() : -1;
        return reader.getSystemInformation();
    }

private slots:
    void initTestCase() { QDir().mkpath(saved); }
    void init()
    {
        sim = std::make_unique<SimModule>();
        QVERIFY(sim->start());
        QVERIFY(sim->ok(QStringLiteral("set targets 5")));
        const QString port = sim->portName();
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });
        window = std::make_unique<MainWindow>();
        drawn.clear();
        connect(window->plot, &swplot::signalSetDataGrid, [this](VRD5300_TargetList_t list, QList<QColor>) { drawn << list; });
    }
    void cleanup()
    {
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        window.reset();
        SerialPortList::setEnumerator({});
        sim.reset();
    }

    // A screen reader toggles the box without a click; the worker follows,
    // and a recording started by any change of the action's state carries
    // the frame size the worker reads.
    void theRawDataBoxAndTheRecordActionFollowEveryToggle()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        auto* box = window->ui->checkBoxRawDataMode;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(box->isChecked());

        action("actionRecord")->setChecked(true);
        QVERIFY(window->recorder);
        QCOMPARE(action("actionRecord")->text(), QStringLiteral("Stop Recording"));
        QVERIFY(waitForFrames(5, 2064));
        int frames = 0;
        const QString raw = stopAs(watcher, saved + QStringLiteral("/toggled"));
        QVERIFY(!window->recorder);
        QCOMPARE(headerOf(raw, &frames).frameSize, 2056u);
        QVERIFY2(frames >= 5, qPrintable(QString::number(frames)));

        // The worker told to read target lists while the box still says raw
        // data: the header follows the worker.
        emit window->signalSetRawDataMode(false);
        action("actionRecord")->setChecked(true);
        QVERIFY(waitForFrames(5, 336));
        const QString targets = stopAs(watcher, saved + QStringLiteral("/worker"));
        QCOMPARE(headerOf(targets, &frames).frameSize, 328u);
        QVERIFY2(frames >= 5, qPrintable(QString::number(frames)));
        QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.texts().join(QStringLiteral(" | "))));
    }

    // The disk runs full while recording: the status bar says so in the
    // system's words, and at Stop the user learns what the file holds
    // before naming it.
    void aFullDiskIsTold()
    {
        ModalBoxWatcher* seen = nullptr;
        int dialogsBeforeTheBox = -1;
        ModalBoxWatcher watcher([&](QMessageBox*) { dialogsBeforeTheBox = seen->dialogsSeen(); });
        seen = &watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(3, 336));
        const QString temp = window->recorder->getFileName();
        {
            FullDevice full(temp);
            QVERIFY(full.isActive());
            QTRY_COMPARE_WITH_TIMEOUT(window->statusLabelMessage->text(),
                                      QStringLiteral("Recording Error: No space left on device"), 10000);
            // It stays in view: the size shown every second does not hide it.
            QTest::qWait(1500);
            QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("Recording Error: No space left on device"));
        }
        const qint64 whole = QFileInfo(temp).size();
        QVERIFY(waitForFrames(int((whole - 168) / 336) + 2, 336));
        const int dialogs = watcher.dialogsSeen();
        const QString file = stopAs(watcher, saved + QStringLiteral("/full"));
        QCOMPARE(dialogsBeforeTheBox, dialogs);
        QCOMPARE(watcher.dialogsSeen(), dialogs + 1);
        const QString told = watcher.last().text;
        QVERIFY2(told.contains(QStringLiteral("could not be stored, the first at 00:00:")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("No space left on device")), qPrintable(told));
        int frames = 0;
        headerOf(file, &frames);
        QVERIFY2(told.endsWith(QStringLiteral("The file holds %1 whole frames.").arg(frames)), qPrintable(told));
    }

    // The module goes while recording: Stop still ends the recording with
    // its dialog, and afterwards nothing can be recorded until the next connect.
    void stopWorksWithoutTheModule()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        action("actionRecord")->trigger();
        QVERIFY(waitForFrames(4, 336));
        action("actionDisconnect")->trigger();
        QVERIFY(!window->handle);
        QVERIFY(action("actionRecord")->isEnabled());
        QCOMPARE(action("actionRecord")->text(), QStringLiteral("Stop Recording"));

        const QString file = saved + QStringLiteral("/gone.bin");
        watcher.setDialogHandler([file](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, file)); });
        action("actionRecord")->trigger();
        QVERIFY(!window->recorder);
        int frames = 0;
        headerOf(file, &frames);
        QVERIFY2(frames >= 4, qPrintable(QString::number(frames)));
        QVERIFY(!action("actionRecord")->isEnabled());
        QVERIFY(!window->ui->checkBoxRawDataMode->isEnabled());
        QVERIFY(action("actionPlayback")->isEnabled());
    }

    // Live targets, then recordings: the plot and the table show a file's
    // targets, or none for a file that holds none, and the Information panel
    // what the file says of its module.
    void playbackShowsOnlyWhatTheFileHolds()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        QTRY_VERIFY_WITH_TIMEOUT(!tableCell(4, 1).isEmpty(), 10000);

        TestStreams::Header targets;
        TestStreams::Header raw;
        raw.frameSize = 2056;
        raw.versions[0] = 2;  // firmware 2.0.15
        raw.versions[2] = 15;
        raw.serialNumber = 4242;
        TestStreams::Header other;
        other.productCode = 7140;
        const QString targetFile = saved + QStringLiteral("/three.bin");
        QVERIFY(TestStreams::write(targetFile, TestStreams::file(targets, 4, {}, [](int k) {
            VRD5300_TargetList_t list {};
            list.nrOfTargets = 3;
            for (int t = 0; t < 3; ++t)
                list.targets[t] = {float(10 * k + t), 1.0f, 30.0f, 2.0f};
            return QByteArray(reinterpret_cast<const char*>(&list), sizeof list);
        })));
        const QString rawFile = saved + QStringLiteral("/raw.bin");
        QVERIFY(TestStreams::write(rawFile, TestStreams::file(raw, 6)));
        const QString otherFile = saved + QStringLiteral("/other.bin");
        QVERIFY(TestStreams::write(otherFile, TestStreams::file(other, 3)));

        action("actionPlayback")->trigger();
        playbackControl* control = window->playbackControlWindow;
        QVERIFY(control);
        // What the worker sent before it went may still be on its way.
        QCoreApplication::sendPostedEvents();
        auto choose = [&](const QString& path) {
            watcher.setDialogHandler([path](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, path)); });
            control->findChild<QPushButton*>(QStringLiteral("bFile"))->click();
        };
        auto step = [&] { control->findChild<QPushButton*>(QStringLiteral("bStepForward"))->click(); };
        auto label = [&](const char* name) { return window->findChild<QLabel*>(QLatin1String(name))->text(); };

        choose(targetFile);
        QCOMPARE(tableCell(0, 1).toDouble(), 10.0);
        QCOMPARE(tableCell(2, 1).toDouble(), 12.0);
        QVERIFY(tableCell(3, 1).isEmpty());
        QCOMPARE(label("labelProductCodeValue"), QStringLiteral("VRD-5300"));
        QCOMPARE(label("labelSerialNoValueMaster"), QStringLiteral("0"));

        for (const QString& file : {rawFile, otherFile}) {
            choose(file);
            step();
            step();
            QCOMPARE(control->findChild<QLabel*>(QStringLiteral("lActFrame"))->text(), QStringLiteral("3"));
            QCOMPARE(drawn.last().nrOfTargets, uint16_t(0));
            for (int row = 0; row < 5; ++row)
                QVERIFY2(tableCell(row, 1).isEmpty(), qPrintable(QFileInfo(file).fileName()));
            if (file == rawFile) {
                QCOMPARE(label("labelProductCodeValue"), QStringLiteral("VRD-5300"));
                QCOMPARE(label("labelSensorFirmwareValueMaster"), QStringLiteral("v 2.015"));
                QCOMPARE(label("labelSerialNoValueMaster"), QStringLiteral("4242"));
            } else {
                QCOMPARE(label("labelProductCodeValue"), QStringLiteral("7140"));
                QCOMPARE(label("labelSensorFirmwareValueMaster"), QStringLiteral("v 0.000"));
                QCOMPARE(label("labelSerialNoValueMaster"), QStringLiteral("0"));
            }
        }
        QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.texts().join(QStringLiteral(" | "))));
    }

    // A cancelled choice, or a file that is refused, leaves the file that
    // plays loaded, playable and named in the window.
    void aFailedChoiceKeepsWhatPlays()
    {
        const QString file = saved + QStringLiteral("/kept.bin");
        QVERIFY(TestStreams::write(file, TestStreams::file(328, 5)));
        const QString refused = saved + QStringLiteral("/refused.bin");
        QVERIFY(TestStreams::write(refused, TestStreams::header(328)));
        ModalBoxWatcher watcher;
        action("actionPlayback")->trigger();
        playbackControl* control = window->playbackControlWindow;
        auto* bFile = control->findChild<QPushButton*>(QStringLiteral("bFile"));
        auto* actFrame = control->findChild<QLabel*>(QStringLiteral("lActFrame"));
        watcher.setDialogHandler([file](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, file)); });
        bFile->click();
        control->findChild<QPushButton*>(QStringLiteral("bStepForward"))->click();
        QCOMPARE(actFrame->text(), QStringLiteral("2"));

        int expected = 2;
        for (const QString& choice : {QString(), refused}) {
            watcher.setDialogHandler([choice](QDialog* dialog) {
                if (choice.isEmpty())
                    dialog->reject();
                else
                    QVERIFY(answerFileDialog(dialog, choice));
            });
            bFile->click();
            QCOMPARE(watcher.last().text, QStringLiteral("File is not a valid playback file."));
            QCOMPARE(control->findChild<QLabel*>(QStringLiteral("lMaxFrames"))->text(), QStringLiteral("5"));
            QCOMPARE(control->findChild<QComboBox*>(QStringLiteral("cbFile"))->currentData().toString(), file);
            control->findChild<QPushButton*>(QStringLiteral("bStepForward"))->click();
            QCOMPARE(actFrame->text(), QString::number(++expected));
        }
    }
};

RECORDING_TEST_MAIN(TestRecordingGui)
#include "tst_recording_gui.moc"

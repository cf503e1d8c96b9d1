// End to end on a real (virtual) display with the simulated module: a
// 30-second recording of moving targets, stopped under a name, opened in the
// playback window, and played back into the plot list by list, in order and
// at the recorded pace.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "serialportlist.h"
#include "swplot.h"
#include "targettablemodel.h"
#include "playbackControl.h"
#include "playbackThread.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include "ModalBoxWatcher.h"
#include "SimModule.h"
#include "recording/FileDialogs.h"
#include "recording/RecordingTestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QByteArray bytesOf(const VRD5300_TargetList_t& list)
{
    return QByteArray(reinterpret_cast<const char*>(&list), sizeof list);
}

} // namespace

class TestRecordingE2E : public QObject
{
    Q_OBJECT

private slots:
    void recordThenPlayBack()
    {
        SimModule sim;
        QVERIFY(sim.start());
        QVERIFY(sim.ok(QStringLiteral("set targets 5")));
        const QString port = sim.portName();
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });

        auto window = std::make_unique<MainWindow>();
        // Every list the plot draws, live or played back.
        QList<QByteArray> drawn;
        connect(window->plot, &swplot::signalSetDataGrid,
                [&drawn](VRD5300_TargetList_t list, QList<QColor>) { drawn << bytesOf(list); });

        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(watcher.boxes().isEmpty());
        QVERIFY(window->serialRead);

        // Thirty seconds of recording, the size shown as it grows.
        QAction* record = window->findChild<QAction*>(QStringLiteral("actionRecord"));
        record->trigger();
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("Recording active: 0.0 MB"));
        const QString temp = window->recorder->getFileName();
        QElapsedTimer clock;
        clock.start();
        QSet<QString> sizes;
        while (clock.elapsed() < 30000) {
            QTest::qWait(200);
            sizes << window->statusLabelMessage->text();
        }
        QVERIFY2(sizes.contains(QStringLiteral("Recording active: 0.1 MB")), qPrintable(QStringList(sizes.values()).join(", ")));

        const QString name = RecordingTestEnv::path("home") + QStringLiteral("/thirty");
        watcher.setDialogHandler([name](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        record->trigger();
        const QString file = name + QStringLiteral(".bin");
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(temp));
        QVERIFY(watcher.boxes().isEmpty());

        // What the file holds: the lists the worker read, in order.
        QList<QByteArray> recorded;
        int cycle = 0;
        {
            qPlaybackData reader(nullptr);
            QCOMPARE(reader.chooseFile(file), file);
            // About 306 lists at 98 ms; fewer on a machine too busy to keep the pace.
            QVERIFY2(reader.getFrameCount() >= 150, qPrintable(QString::number(reader.getFrameCount())));
            cycle = reader.getCycleTime();
            QVERIFY2(cycle >= 95 && cycle <= 200, qPrintable(QString::number(cycle)));
            QByteArray frame(328, '\0');
            uint32_t size = 328;
            while (reader.readNextFrame(frame.data(), &size) == 0)
                recorded << frame;
        }
        // The plot drew each of them too (the last one may still be on its way).
        QTRY_VERIFY_WITH_TIMEOUT(drawn.contains(recorded.last()), 5000);
        const QList<QByteArray> live = drawn;
        const int start = live.indexOf(recorded.first());
        QVERIFY(start >= 0);
        QCOMPARE(live.mid(start, recorded.size()), recorded);
        QVERIFY(recorded.first() != recorded.last());

        // Playback: the module is let go of, the file chosen in the window.
        window->findChild<QAction*>(QStringLiteral("actionPlayback"))->trigger();
        QVERIFY(!window->handle);
        playbackControl* control = window->playbackControlWindow;
        QVERIFY(control && control->isVisible());
        // Lists the worker sent before it went may still be on their way.
        QCoreApplication::sendPostedEvents();
        drawn.clear();
        watcher.setDialogHandler([file](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, file)); });
        control->findChild<QPushButton*>(QStringLiteral("bFile"))->click();
        QCOMPARE(control->findChild<QLabel*>(QStringLiteral("lMaxFrames"))->text(), QString::number(recorded.size()));
        QCOMPARE(control->findChild<QSpinBox*>(QStringLiteral("cycleTime"))->value(), cycle);
        QCOMPARE(drawn, recorded.mid(0, 1));
        QCOMPARE(bytesOf(window->targetModel->targetList()), recorded.first());

        // Played at the recorded pace for a few seconds ...
        auto* startButton = control->findChild<QToolButton*>(QStringLiteral("bStart"));
        startButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(drawn.size() >= 30, 20000);
        // ... then faster to the end, every list in order.
        auto* pace = control->findChild<QSpinBox*>(QStringLiteral("cycleTime"));
        pace->setValue(5);
        emit pace->editingFinished();
        QTRY_VERIFY_WITH_TIMEOUT(drawn.size() >= recorded.size(), 30000);
        startButton->click();
        QCOMPARE(drawn.mid(0, recorded.size()), recorded);
        QCOMPARE(control->findChild<QLabel*>(QStringLiteral("lActFrame"))->text(), QString::number(recorded.size()));

        // Steps, slider, go-to-frame and rewind show the frames they name.
        drawn.clear();
        control->findChild<QPushButton*>(QStringLiteral("bStepBack"))->click();
        QCOMPARE(drawn.last(), recorded.at(recorded.size() - 2));
        emit control->findChild<QSlider*>(QStringLiteral("sPosition"))->sliderMoved(100);
        QCOMPARE(drawn.last(), recorded.at(99));
        control->findChild<QSpinBox*>(QStringLiteral("sbGoTo"))->setValue(42);
        control->findChild<QPushButton*>(QStringLiteral("pbGoToFrame"))->click();
        QCOMPARE(drawn.last(), recorded.at(41));
        control->findChild<QPushButton*>(QStringLiteral("bStepForward"))->click();
        QCOMPARE(drawn.last(), recorded.at(42));
        control->findChild<QPushButton*>(QStringLiteral("bRewind"))->click();
        QCOMPARE(drawn.last(), recorded.first());
        QCOMPARE(bytesOf(window->targetModel->targetList()), recorded.first());

        // Closing the playback window ends playback; the recent list has the file.
        QPointer<playbackControl> closing = control;
        control->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        QVERIFY(!window->playbackWorker);
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(playbackControl::recentFiles().value(0), file);
        QVERIFY(watcher.boxes().isEmpty());

        window.reset();
        SerialPortList::setEnumerator({});
    }
};

RECORDING_TEST_MAIN(TestRecordingE2E)
#include "tst_recording_e2e.moc"

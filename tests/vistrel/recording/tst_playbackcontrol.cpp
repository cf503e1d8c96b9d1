// The playback window on its own: its form, the recent files, the times it
// shows, and which signals each control gives, in which order.
#include "ModalBoxWatcher.h"
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "playbackControl.h"
#include "recording/ui_playbackControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Drives a real playbackControl window through its slots and child widgets and compares what it
// shows and which signals it gives. QTest runs init before each test function, which empties the
// stored recent files, clears log and builds a new window. watch then connects the window's
// signals to log as short strings, so a test compares whole sequences, order included. A test that
// needs another recent list stores it first and builds the window again, since the file box is
// filled during construction.
class TestPlaybackControl : public QObject
{
    Q_OBJECT

    QString dir = RecordingTestEnv::path("home");
    // Owned here and replaced between tests, and within those that change the recent list first.
    // Its signal connections go with it, so each new window needs its own call to watch before log
    // receives anything from it.
    std::unique_ptr<playbackControl> window;
    QStringList log;

    // Fetched through window on every call, because a stored pointer would dangle once window is
    // reset. It reads the member ui of playbackControl directly, so the test class needs access to
    // it.
    Ui::playbackControl* ui() { return window->ui; }
    static void storeRecent(const QStringList& files)
    {
        // QSettings() without arguments finds its store by these two names, so they are set before
        // it is built and must match the ones the window reads under. RecordingTestEnv has already
        // pointed the configuration folder below its own temporary root.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvalis GmbH"));
        QCoreApplication::setApplicationName(QStringLiteral("Vistrel - VRD-5300"));
        QSettings().setValue(QStringLiteral("playbackfiles"), files);
    }
    // Writes a real stream file with one frame of 328 bytes and returns its full path. The file
    // has to exist on disk: recentFiles shows that the box leaves out entries whose file is gone.
    QString recording(const char* name)
    {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        TestStreams::write(path, TestStreams::file(328, 1));
        return path;
    }
    // Every signal of the window, in the order given.
    void watch()
    {
        auto* w = window.get();
        using W = playbackControl;
        // The lambdas have no context object, so each connection lasts as long as the window that
        // sends. Booleans pass through arg as numbers: true is logged as "ready 1" or "auto 1".
        connect(w, &W::signalChangeCycleTime, [this](int ms) { log << QStringLiteral("cycle %1").arg(ms); });
        connect(w, &W::signalSetFrameNr, [this](int n) { log << QStringLiteral("frame %1").arg(n); });
        connect(w, &W::signalPlaybackStart, [this] { log << "start"; });
        connect(w, &W::signalPlaybackPause, [this] { log << "pause"; });
        connect(w, &W::signalNextFrame, [this] { log << "next"; });
        connect(w, &W::signalPreviousFrame, [this] { log << "previous"; });
        connect(w, &W::signalRewind, [this] { log << "rewind"; });
        connect(w, &W::signalSetAutoRewind, [this](bool on) { log << QStringLiteral("auto %1").arg(on); });
        connect(w, &W::signalSetReadyForNextFrameFlag, [this](bool on) { log << QStringLiteral("ready %1").arg(on); });
        connect(w, &W::signalPlaybackClose, [this] { log << "close"; });
        connect(w, &W::signalChooseFile, [this] { log << "choose"; });
        connect(w, &W::signalLoadFile, [this](const QString& f) { log << QStringLiteral("load ") + f; });
    }

private slots:
    void init()
    {
        // Must come before the window is built, or entries stored by an earlier test would appear
        // in its file box.
        storeRecent({});
        log.clear();
        // The new window is constructed before reset deletes the old one, so both exist for a
        // moment.
        window.reset(new playbackControl);
        watch();
    }

    void theForm()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Playback Control"));
        QCOMPARE(window->objectName(), QStringLiteral("playbackControl"));
        QCOMPARE(ui()->bFile->text(), QStringLiteral("Choose File..."));
        QCOMPARE(ui()->lActTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(ui()->lEndTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(ui()->lActFrame->text(), QStringLiteral("0"));
        QCOMPARE(ui()->lMaxFrames->text(), QStringLiteral("0"));
        QCOMPARE(ui()->lActFrame->frameShape(), QFrame::Box);
        QCOMPARE(ui()->lActTime->font().pointSize(), 9);
        // Without tracking, the slider's value follows a drag only on release. While the handle
        // moves, sliderMoved is what reports the position, and sliderAndGoTo emits that signal.
        QVERIFY(!ui()->sPosition->hasTracking());
        QCOMPARE(ui()->sPosition->orientation(), Qt::Horizontal);
        QVERIFY(ui()->bStart->isCheckable());
        QCOMPARE(ui()->bStart->toolTip(), QStringLiteral("Start playback"));
        QCOMPARE(ui()->bStart->styleSheet(), QStringLiteral("padding: 2px;"));
        QCOMPARE(ui()->bStart->iconSize(), QSize(19, 19));
        QCOMPARE(ui()->bRewind->toolTip(), QStringLiteral("Rewind file"));
        QCOMPARE(ui()->bStepBack->toolTip(), QStringLiteral("Step one frame back"));
        QCOMPARE(ui()->bStepForward->toolTip(), QStringLiteral("Step one frame forward"));
        QCOMPARE(ui()->bStepBack->shortcut(), QKeySequence(QStringLiteral("b")));
        QCOMPARE(ui()->bStepForward->shortcut(), QKeySequence(QStringLiteral("n")));
        QCOMPARE(ui()->bStepForward->iconSize(), QSize(21, 21));
        QCOMPARE(ui()->cbAutoRewind->text(), QStringLiteral("Auto Rewind"));
        QVERIFY(!ui()->cbAutoRewind->isChecked());
        QCOMPARE(ui()->cycleTime->minimum(), 0);
        QCOMPARE(ui()->cycleTime->maximum(), 5000);
        QCOMPARE(ui()->cycleTime->value(), 120);
        QCOMPARE(ui()->cycleTime->suffix(), QStringLiteral(" ms"));
        QCOMPARE(ui()->sbGoTo->maximum(), 100000);
        QCOMPARE(ui()->sbGoTo->prefix(), QStringLiteral("Go to Frame: "));
        QCOMPARE(ui()->pbGoToFrame->text(), QStringLiteral("Go to Frame"));
        QCOMPARE(ui()->pushButton->text(), QStringLiteral("Close Playback"));
        // Row by row as laid out.
        int row, column, rows, columns;
        // getItemPosition fills all four variables, but only row and column are returned; the
        // spans are not compared. lActTime, for example, gives {1, 0}.
        auto at = [&](QWidget* w) {
            ui()->gridLayout->getItemPosition(ui()->gridLayout->indexOf(w), &row, &column, &rows, &columns);
            return QList<int>({row, column});
        };
        QCOMPARE(at(ui()->lActTime), QList<int>({1, 0}));
        QCOMPARE(at(ui()->lEndTime), QList<int>({1, 2}));
        QCOMPARE(at(ui()->sPosition), QList<int>({2, 1}));
        QCOMPARE(ui()->horizontalLayout->indexOf(ui()->cycleTime), 6);
    }

    void recentFiles()
    {
        const QString a = recording("a.trip.bin");
        const QString b = recording("b.bin");
        const QString gone = dir + QStringLiteral("/gone.bin");
        storeRecent({a, gone, b});
        window.reset(new playbackControl);
        // Three entries from three stored paths: an empty one first, then a and b. The missing
        // file gets no entry, yet stays in the stored list, as recentFiles() shows below.
        QCOMPARE(ui()->cbFile->count(), 3);
        QCOMPARE(ui()->cbFile->itemText(0), QString());
        // Only the last suffix is dropped: "a.trip.bin" is shown as "a.trip". The full path is
        // kept as the entry's data.
        QCOMPARE(ui()->cbFile->itemText(1), QStringLiteral("a.trip"));
        QCOMPARE(ui()->cbFile->itemData(1).toString(), a);
        QCOMPARE(ui()->cbFile->itemData(2).toString(), b);
        QCOMPARE(ui()->cbFile->currentIndex(), 0);
        QCOMPARE(playbackControl::recentFiles(), QStringList({a, gone, b}));

        // Loaded twice: once in the list, first; twice in the box.
        window->slotFileValid(b, true);
        // The stored list moves b to the front without repeating it, {a, gone, b} becoming {b, a,
        // gone}, while the box gains one more entry at the top for each call.
        window->slotFileValid(b, true);
        QCOMPARE(playbackControl::recentFiles(), QStringList({b, a, gone}));
        QCOMPARE(ui()->cbFile->itemData(0).toString(), b);
        QCOMPARE(ui()->cbFile->itemData(1).toString(), b);
        // QComboBox moves its current index along when an entry is inserted above it, so 0 here
        // means the newly added file is the selected one.
        QCOMPARE(ui()->cbFile->currentIndex(), 0);
        // storeRecent sets no domain, so this value does not come from the test's own setup.
        QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("korvalis.com"));
    }

    void timesShown()
    {
        window->slotSetFileInfo(1500, 120);
        // 1500 frames of 120 ms are 180000 ms, exactly three minutes.
        QCOMPARE(ui()->lEndTime->text(), QStringLiteral("00:03:00"));
        QCOMPARE(ui()->lMaxFrames->text(), QStringLiteral("1500"));
        QCOMPARE(ui()->sPosition->maximum(), 1500);
        QCOMPARE(ui()->sbGoTo->maximum(), 1500);
        window->slotSetCurrentFrame(1499);
        // Frame number times cycle time, with the fraction cut off: 1499 * 120 = 179880 ms, or
        // 179.88 s, shows as 2:59 and not 3:00.
        QCOMPARE(ui()->lActTime->text(), QStringLiteral("00:02:59"));
        QCOMPARE(ui()->lActFrame->text(), QStringLiteral("1499"));
        QCOMPARE(ui()->sPosition->value(), 1499);
        // A day's recording does not start again at midnight.
        window->slotSetFileInfo(881633, 98);
        // 881633 * 98 = 86400034 ms, just 34 ms past 24 hours. A clock time that wraps at midnight
        // would show 00:00:00 here.
        QCOMPARE(ui()->lEndTime->text(), QStringLiteral("24:00:00"));

        window->slotSetFileInfo(10, 100);
        window->slotSetCurrentFrame(4);
        // Has to be announced before the call that prints it; QTest also fails the test if the
        // message never comes. Frame 11 of 10 is refused, and label and slider stay at 4.
        QTest::ignoreMessage(QtDebugMsg, "that shouldnt happen");
        window->slotSetCurrentFrame(11);
        QCOMPARE(ui()->lActFrame->text(), QStringLiteral("4"));
        QCOMPARE(ui()->sPosition->value(), 4);
        // Covers the whole test: setting file info or the current frame from outside gives no
        // signal, so the window does not echo a position back to its sender.
        QVERIFY(log.isEmpty());
    }

    // "Go to Frame" at once names a frame of the file: the first, not 0,
    // which would move to nothing.
    void goToStartsAtTheFirstFrame()
    {
        QCOMPARE(ui()->sbGoTo->minimum(), 1);
        window->slotSetFileInfo(10, 100);
        QCOMPARE(ui()->sbGoTo->value(), 1);
        ui()->pbGoToFrame->click();
        QCOMPARE(log, QStringList {"frame 1"});
        ui()->sbGoTo->setValue(0);
        // The spin box clamps 0 to its minimum of 1.
        QCOMPARE(ui()->sbGoTo->value(), 1);
    }

    void sliderAndGoTo()
    {
        window->slotSetFileInfo(10, 100);
        // Emitted by hand, as a drag would do it. With 10 frames the valid positions are 1 to 10,
        // so 0 and 11 lie just outside and must give no signal.
        emit ui()->sPosition->sliderMoved(0);
        emit ui()->sPosition->sliderMoved(11);
        QVERIFY(log.isEmpty());
        emit ui()->sPosition->sliderMoved(5);
        QCOMPARE(log, QStringList {"frame 5"});
        QCOMPARE(ui()->lActFrame->text(), QStringLiteral("5"));
        ui()->sbGoTo->setValue(7);
        ui()->pbGoToFrame->click();
        QCOMPARE(log.last(), QStringLiteral("frame 7"));
        // Go to Frame moves the slider as well, and log.last() shows that this adds no further
        // signal after "frame 7".
        QCOMPARE(ui()->sPosition->value(), 7);
    }

    void transportButtons()
    {
        ui()->bStart->click();
        QCOMPARE(ui()->bStart->toolTip(), QStringLiteral("Pause playback"));
        QVERIFY(ui()->bStart->isChecked());
        ui()->bStart->click();
        QCOMPARE(ui()->bStart->toolTip(), QStringLiteral("Start playback"));
        ui()->bStepForward->click();
        ui()->bStepBack->click();
        ui()->bRewind->click();
        ui()->cbAutoRewind->click();
        // Each transport command is preceded by "ready 1"; the auto rewind box sends its own state
        // alone. The start button alternates between start and pause with its checked state.
        QCOMPARE(log, (QStringList {"ready 1", "start", "ready 1", "pause", "ready 1", "next", "ready 1", "previous",
                                    "ready 1", "rewind", "auto 1"}));
    }

    void choosingAFileWhilePlayingPausesFirst()
    {
        const QString a = recording("pick.bin");
        storeRecent({a});
        window.reset(new playbackControl);
        watch();
        ui()->bStart->click();
        log.clear();
        // Entry 0 is the empty one, so 1 is pick.bin. Playback is paused and rewound before the
        // load is requested, each step with its own ready signal.
        ui()->cbFile->setCurrentIndex(1);
        QCOMPARE(log, (QStringList {"ready 1", "pause", "ready 1", "rewind", "load " + a}));
        QCOMPARE(ui()->bStart->toolTip(), QStringLiteral("Start playback"));
        // The empty entry loads nothing.
        log.clear();
        // Nothing has answered the load with slotFileValid, so the box is unchanged and 0 is still
        // the empty entry.
        ui()->cbFile->setCurrentIndex(0);
        QVERIFY(log.isEmpty());

        ui()->bStart->click();
        log.clear();
        ui()->bFile->click();
        // The button pauses too, but does not rewind: at this point no other file has been picked
        // yet.
        QCOMPARE(log, (QStringList {"ready 1", "pause", "choose"}));
    }

    void cycleTimeOnlyFromTheUser()
    {
        window->slotSetCycleTime(300);
        QCOMPARE(ui()->cycleTime->value(), 300);
        QVERIFY(log.isEmpty());
        // Stands for the user leaving the field. The signal carries the value the field holds,
        // here the 300 set by the slot, which by itself was not reported.
        emit ui()->cycleTime->editingFinished();
        QCOMPARE(log, QStringList {"cycle 300"});
    }

    void closing()
    {
        window->show();
        ui()->pushButton->click();
        QCOMPARE(log, QStringList {"close"});
        QVERIFY(!window->isVisible());
    }

    void notesAndRefusals()
    {
        // Created before the first slotFileValid so that it is in place when a message box opens.
        // Its count adds up over the whole test: 1, 2, then still 2.
        ModalBoxWatcher watcher;
        // The note comes before the verdict, because slotFileValid uses the one set last. For a
        // refused file it becomes the informative text below the fixed message; for an accepted
        // one it is the message itself.
        window->slotSetFileNote(QStringLiteral("Its header is damaged."), false);
        window->slotFileValid(QStringLiteral("x.bin"), false);
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().title, QStringLiteral("Playback"));
        QCOMPARE(watcher.last().text, QStringLiteral("File is not a valid playback file."));
        QCOMPARE(watcher.last().informativeText, QStringLiteral("Its header is damaged."));
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        // A refused file does not enter the recent list.
        QVERIFY(playbackControl::recentFiles().isEmpty());

        const QString a = recording("cut.bin");
        window->slotSetFileNote(QStringLiteral("The recording ends in a cut frame."), true);
        window->slotFileValid(a, true);
        QCOMPARE(watcher.count(), 2);
        QCOMPARE(watcher.last().text, QStringLiteral("The recording ends in a cut frame."));
        // The window is not shown in this test, so isVisible would be false in either case;
        // isHidden tells whether the label itself was hidden.
        QVERIFY(!ui()->lNote->isHidden());
        QCOMPARE(ui()->lNote->text(), QStringLiteral("The recording ends in a cut frame."));

        window->slotSetFileNote(QString(), false);
        window->slotFileValid(a, true);
        // An empty note on a valid file opens no box and hides the label left from the previous
        // file.
        QCOMPARE(watcher.count(), 2);
        QVERIFY(ui()->lNote->isHidden());
    }
};

// The macro sets up the environment before QApplication starts and before the test object exists,
// whose dir member already asks for a path in it.
RECORDING_TEST_MAIN(TestPlaybackControl)
#include "tst_playbackcontrol.moc"

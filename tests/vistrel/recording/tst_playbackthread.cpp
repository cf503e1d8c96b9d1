// The playback worker: what loading a file gives, the pace rules, which
// frames reach the plot, and the whole transport through the playback
// window, wired as the main window wires them.
#include "Fakes.h"
#include "FileDialogs.h"
#include "ModalBoxWatcher.h"
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "PlaybackWiring.h"
#include "playbackControl.h"
#include "playbackThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// All slots are filled, whatever the count says, so the count may be set above the array size
// without anything being written past its end. The values vary with k and t: for k = 1, slot 2
// holds 3, -1, 21 and 1.
VRD5300_TargetList_t listOf(int k, uint16_t count)
{
    VRD5300_TargetList_t list {};
    list.nrOfTargets = count;
    for (int t = 0; t < VRD5300_MAX_TARGETS; ++t)
        list.targets[t] = {float(k + t), -0.5f * t, 20.0f + k, 1.0f};
    return list;
}

// A recorded payload is the memory image of the struct. Comparing two such images also checks the
// slots beyond the count.
QByteArray bytesOf(const VRD5300_TargetList_t& list)
{
    return QByteArray(reinterpret_cast<const char*>(&list), sizeof list);
}

// A pace of 0 gives equal stamps, and a negative one a clock that runs backwards; the pace tests
// use both.
QVector<qint64> paced(int frames, qint64 ms)
{
    QVector<qint64> t;
    for (int k = 0; k < frames; ++k)
        t << TestStreams::startTime + ms * k;
    return t;
}

} // namespace

// The slots are called directly in the test's thread, and the worker's signals are written to one
// log. A test thus compares both what was sent and in which order. A fresh worker and video are
// made for each test.
class TestPlaybackThread : public QObject
{
    Q_OBJECT

    QString dir = RecordingTestEnv::path("home");
    std::unique_ptr<FakeVideoPosition> video;
    std::unique_ptr<playbackThread> worker;
    // One line per signal in order of arrival. Tests clear it after loading when just the later
    // signals matter.
    QStringList log;
    // The lists as they came, for checks that need more than the count the log holds.
    QList<VRD5300_TargetList_t> plotted;

    // Names are reused between data rows, so a path stands for the bytes written last.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        TestStreams::write(path, bytes);
        return path;
    }
    // A target recording whose frame k holds k targets (of 20 at most).
    QString targets(const char* name, int frames, qint64 paceMs = 100)
    {
        // The default header describes a recording whose target lists are plotted. As frame k
        // holds k targets, a log line such as plot 4 also tells which frame was shown, up to frame
        // 20.
        TestStreams::Header h;
        return file(name, TestStreams::file(h, frames, paced(frames, paceMs),
                                            [](int k) { return bytesOf(listOf(k, uint16_t(qMin(k, 20)))); }));
    }
    // The lambdas are connected without a receiver, so they run inside the emitting call and the
    // log is complete when a slot returns. The connections end with the worker, which is why
    // init() calls this for each new one.
    void watch()
    {
        using P = playbackThread;
        auto* w = worker.get();
        // The flag prints as 0 or 1, and an empty note leaves a trailing blank, as in the "note 0
        // " expected after a clean load.
        connect(w, &P::signalFileNote, [this](const QString& n, bool warn) { log << QStringLiteral("note %1 %2").arg(warn).arg(n); });
        // Just the file name is logged, so expectations do not depend on the test folder. Without
        // a name, two blanks stand before the flag.
        connect(w, &P::signalFileLoaded, [this](const QString& f, bool ok) { log << QStringLiteral("loaded %1 %2").arg(QFileInfo(f).fileName()).arg(ok); });
        connect(w, &P::signalSetFileInfo, [this](int n, int c) { log << QStringLiteral("info %1 %2").arg(n).arg(c); });
        connect(w, &P::signalSetCycleTime, [this](int c) { log << QStringLiteral("cycle %1").arg(c); });
        connect(w, &P::signalCurrentFrame, [this](int n) { log << QStringLiteral("current %1").arg(n); });
        connect(w, &P::signalPlotTargetData, [this](VRD5300_TargetList_t l) {
            plotted << l;
            log << QStringLiteral("plot %1").arg(l.nrOfTargets);
        });
    }
    // The interval is read from the worker's own timer, so the tests see the pace really used and
    // not merely the one announced.
    int interval() const { return worker->timer.interval(); }
    QList<int> plottedCounts() const
    {
        QList<int> counts;
        for (const VRD5300_TargetList_t& list : plotted)
            counts << list.nrOfTargets;
        return counts;
    }

private slots:
    void init()
    {
        log.clear();
        plotted.clear();
        video.reset(new FakeVideoPosition);
        // The worker gets a plain pointer to the video, so the video has to be made first.
        worker.reset(new playbackThread(video.get()));
        watch();
    }
    void cleanup()
    {
        // The worker goes before the video it was given.
        worker.reset();
        video.reset();
    }

    void loadingGivesFileInfoThenTheFirstFrame()
    {
        // Before any file is loaded, the timer is set to 100 ms and stands still.
        QCOMPARE(interval(), 100);
        QVERIFY(!worker->timer.isActive());
        const QString path = targets("three.bin", 3);
        worker->slotLoadFile(path);
        // The file's length and pace are sent before the first frame is shown, and the empty note
        // says there is nothing to remark on.
        QCOMPARE(log, (QStringList {"note 0 ", "loaded three.bin 1", "info 3 100", "cycle 100", "plot 1", "current 1"}));
        QCOMPARE(bytesOf(plotted.first()), bytesOf(listOf(1, 1)));
        QCOMPARE(interval(), 100);
        // Loading shows frame 1 but does not start playback.
        QVERIFY(!worker->timer.isActive());
        QCOMPARE(video->calls, (QStringList {"cycle 100", "frames 3", "open " + path, "position 1"}));
    }

    void pace_data()
    {
        QTest::addColumn<qint64>("fileMs");
        QTest::addColumn<int>("timerMs");
        QTest::addColumn<QString>("debug");
        QTest::newRow("200") << qint64(200) << 200 << "";
        // A pace near 200 is rounded to it: 190 becomes 200, while 180 and 220 stay as they are.
        // The third column holds the debug line that goes with a changed pace and is empty where
        // none is expected.
        QTest::newRow("190 is 200") << qint64(190) << 200 << "set cycle time to 200";
        QTest::newRow("180 stays") << qint64(180) << 180 << "";
        QTest::newRow("220 stays") << qint64(220) << 220 << "";
        QTest::newRow("150") << qint64(150) << 150 << "";
        // A pace outside 1 to 5000 ms is replaced by 98, not moved to the nearer limit: 6000 does
        // not become 5000.
        QTest::newRow("0 plays at 98") << qint64(0) << 98 << "Cycle time of 0 ms is outside 1 to 5000 ms: playing at 98 ms";
        QTest::newRow("-40 plays at 98") << qint64(-40) << 98 << "Cycle time of -40 ms is outside 1 to 5000 ms: playing at 98 ms";
        QTest::newRow("6000 plays at 98") << qint64(6000) << 98 << "Cycle time of 6000 ms is outside 1 to 5000 ms: playing at 98 ms";
    }
    void pace()
    {
        QFETCH(qint64, fileMs);
        QFETCH(int, timerMs);
        QFETCH(QString, debug);
        // The expectation has to be set before the call that prints. QTest fails the test if an
        // announced message does not come.
        if (!debug.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
        // Four frames give three equal gaps, so the median is exactly the row's pace.
        worker->slotLoadFile(targets("pace.bin", 4, fileMs));
        QCOMPARE(interval(), timerMs);
        // The pace sent to the window has to be the one the timer uses, not the one measured in
        // the file.
        QVERIFY(log.contains(QStringLiteral("cycle %1").arg(timerMs)));
    }

    // Only a file's pace must lie within 1 to 5000 ms: the user's 0 plays
    // as fast as the frames can be shown, and the timer keeps running.
    void theUsersPaceIsHonoured()
    {
        worker->slotLoadFile(targets("fast.bin", 40));
        log.clear();
        // A file's pace of 0 would become 98; from the user it is taken as it is. A QTimer at 0
        // fires as soon as the event loop has nothing else to do.
        worker->slotChangeCycleTime(0);
        QCOMPARE(interval(), 0);
        QCOMPARE(log, QStringList {"cycle 0"});
        worker->slotPlaybackStart();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("current 40")), 20000);
        // Reaching frame 40, the last one, does not stop the timer.
        QVERIFY(worker->timer.isActive());
        worker->slotPlaybackPause();
        worker->slotChangeCycleTime(30);
        QCOMPARE(interval(), 30);
    }

    // The frames come no sooner than the pace says: a busy machine may only
    // make them later, never earlier.
    void neverFasterThanThePace()
    {
        worker->slotLoadFile(targets("ticks.bin", 30, 100));
        QCOMPARE(interval(), 100);
        QElapsedTimer clock;
        QList<qint64> at;
        // Connected after loading, so the frame shown by the load is not among the times.
        connect(worker.get(), &playbackThread::signalCurrentFrame, [&](int) { at << clock.elapsed(); });
        // The clock starts before the playback does, so the measured times can only be too long
        // and never hide an early frame.
        clock.start();
        worker->slotPlaybackStart();
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 15, 30000);
        worker->slotPlaybackPause();
        // Frame k of the playback is due k intervals after the start, so the first comes after 100
        // ms and not at once. Measuring from the start lets no early tick pass: a timer firing 5
        // percent too soon would show up as 95 instead of 100.
        for (int k = 1; k <= at.size(); ++k)
            QVERIFY2(at[k - 1] >= k * 100, qPrintable(QStringLiteral("frame %1 of the playback after %2 ms").arg(k).arg(at[k - 1])));
    }

    void aCancelledDialogIsAFailedLoad()
    {
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* d) { d->reject(); });
        worker->slotChooseFile();
        // No name came back, so the loaded line has none. Neither file information nor a frame
        // follows.
        QCOMPARE(log, (QStringList {"note 0 No file was chosen.", "loaded  0"}));
        log.clear();
        worker->slotLoadFile(dir + QStringLiteral("/missing.bin"));
        // The missing file brought up a dialog too. When that is cancelled, the failure is
        // reported under the name that was asked for.
        QCOMPARE(watcher.dialogsSeen(), 2);
        QCOMPARE(log.last(), QStringLiteral("loaded missing.bin 0"));
    }

    void chosenInTheDialog()
    {
        const QString path = targets("chosen.bin", 2);
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&](QDialog* d) { QVERIFY(answerFileDialog(d, path)); });
        worker->slotChooseFile();
        QVERIFY(log.contains(QStringLiteral("loaded chosen.bin 1")));
    }

    void readsThatFail()
    {
        worker->slotLoadFile(targets("four.bin", 4));
        log.clear();
        // Each announcement covers one message, so it is repeated before the second bad number.
        QTest::ignoreMessage(QtDebugMsg, "playback error");
        worker->slotSetFrameNr(0);
        QTest::ignoreMessage(QtDebugMsg, "playback error");
        worker->slotSetFrameNr(5);
        // Numbers 0 and 5 lie outside 1 to 4. Such a read sends no signal at all, so plot and
        // window keep showing the last good frame.
        QVERIFY(log.isEmpty());
        worker->slotSetFrameNr(4);
        QCOMPARE(log, (QStringList {"plot 4", "current 4"}));
    }

    void endOfFile()
    {
        worker->slotLoadFile(targets("two.bin", 2));
        // Loading showed frame 1, so this step already reaches the last frame.
        worker->slotNextFrame();
        log.clear();
        // Nothing more, and nothing logged.
        worker->slotNextFrame();
        worker->slotNextFrame();
        QVERIFY(log.isEmpty());
        // Auto rewind also takes effect when it is switched on at the end: the next step wraps to
        // frame 1.
        worker->slotSetAutoRewind(true);
        worker->slotNextFrame();
        QCOMPARE(log, (QStringList {"plot 1", "current 1"}));
    }

    void stepsAndRewind()
    {
        worker->slotLoadFile(targets("five.bin", 5));
        worker->slotSetFrameNr(4);
        log.clear();
        worker->slotPreviousFrame();
        // Repeating a frame sends it to the plot again. Rewinding does not just move the position,
        // it shows frame 1 as well.
        worker->slotSameFrame();
        worker->slotRewind();
        QCOMPARE(log, (QStringList {"plot 3", "current 3", "plot 3", "current 3", "plot 1", "current 1"}));
    }

    void withoutAFileNothingHappens()
    {
        worker->slotRewind();
        worker->slotNextFrame();
        // Stepping back without a file prints the message; rewinding and stepping forward before
        // it are not expected to print one.
        QTest::ignoreMessage(QtDebugMsg, "playback error");
        worker->slotPreviousFrame();
        QVERIFY(log.isEmpty());
    }

    void anotherProductPlaysWithoutThePlot()
    {
        TestStreams::Header h;
        h.productCode = 7140;
        h.reserved0 = 3;
        worker->slotLoadFile(file("other.bin", TestStreams::file(h, 2)));
        // A foreign product is not a failed load: the note has warning flag 0 and the frames can
        // still be stepped through.
        QVERIFY(log.first().startsWith(QStringLiteral("note 0 This recording is of product 7140")));
        // The text is matched letter for letter, blanks included, so it has to change together
        // with the worker's message.
        QTest::ignoreMessage(QtDebugMsg, "Playback File not supported. Unkown product code:  7140  and/or reserved[0] Flag:  3");
        worker->slotNextFrame();
        // The plot and the table are emptied once, and stay so.
        QCOMPARE(plottedCounts(), QList<int> {0});
        QCOMPARE(log.last(), QStringLiteral("current 2"));
    }

    void rawDataPlaysWithoutThePlot()
    {
        worker->slotLoadFile(file("raw.bin", TestStreams::file(2056, 3)));
        QVERIFY(log.first().startsWith(QStringLiteral("note 0 This recording holds raw data (2056 bytes per frame)")));
        worker->slotNextFrame();
        worker->slotSetFrameNr(3);
        // One empty list clears what an earlier recording may have left on the plot; the frames
        // after it send none.
        QCOMPARE(plottedCounts(), QList<int> {0});
        QCOMPARE(log.filter(QStringLiteral("current")), (QStringList {"current 1", "current 2", "current 3"}));
        // The video follows all the frames, although the plot gets no data from them.
        QCOMPARE(video->positions(), (QStringList {"position 1", "position 2", "position 3"}));
    }

    void framesOfOtherSizesNeverReachThePlot()
    {
        worker->slotLoadFile(file("small.bin", TestStreams::file(200, 2)));
        QVERIFY(log.first().contains(QStringLiteral("frames of 200 bytes, not target lists")));
        worker->slotNextFrame();
        QCOMPARE(plottedCounts(), QList<int> {0});
    }

    void moreTargetsThanTheRecordHolds()
    {
        TestStreams::Header h;
        // The record claims 31 targets while the struct has room for 20. The count is cut to 20
        // before the list is sent, so a receiver looping up to it stays inside the array.
        worker->slotLoadFile(file("many.bin", TestStreams::file(h, 1, {}, [](int) { return bytesOf(listOf(1, 31)); })));
        QCOMPARE(plotted.size(), 1);
        QCOMPARE(plotted.first().nrOfTargets, uint16_t(20));
    }

    void aCutFileWarns_data()
    {
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("info");
        // The rows differ in grammar too: byte or bytes, frame is or frames are.
        QTest::newRow("3 and 17") << 3 << 17 << "(17 bytes, left by an interrupted recording): its 3 whole frames are played."
                                  << "info 3 100";
        // One frame has no interval: it plays at the default pace.
        QTest::newRow("1 and 1") << 1 << 1 << "(1 byte, left by an interrupted recording): its 1 whole frame is played."
                                 << "info 1 98";
    }
    void aCutFileWarns()
    {
        QFETCH(int, whole);
        QFETCH(int, cut);
        QFETCH(QString, note);
        QFETCH(QString, info);
        if (whole == 1)
            QTest::ignoreMessage(QtDebugMsg, "Cycle time of 0 ms is outside 1 to 5000 ms: playing at 98 ms");
        // One frame too many is built and then cut off, so the rest is the true beginning of a
        // record. For 3 and 17 that leaves 168 + 3 * 336 + 17 = 1193 bytes.
        worker->slotLoadFile(file("cut.bin", TestStreams::file(328, whole + 1).left(168 + whole * 336 + cut)));
        QCOMPARE(log.first(), QStringLiteral("note 1 The recording ends in a cut frame ") + note);
        // The first two entries are the note and the loaded line; the file information comes third
        // and counts whole frames only.
        QCOMPARE(log.at(2), info);
    }

    void aRefusedFileSaysWhy()
    {
        worker->slotLoadFile(file("bad.bin", QByteArray(100, 'x')));
        // The reason comes before the failed result, and no information, pace or frame follows.
        QCOMPARE(log, (QStringList {"note 0 It is shorter than a stream-file header (100 of 168 bytes).", "loaded bad.bin 0"}));
    }

    void playingAtTheRecordedPace()
    {
        worker->slotLoadFile(targets("paced.bin", 30, 20));
        QCOMPARE(interval(), 20);
        log.clear();
        QElapsedTimer clock;
        clock.start();
        worker->slotPlaybackStart();
        // Frame 1 was shown by the load, so frame 6 is the fifth tick, due after 5 * 20 = 100 ms.
        // The check below allows 5 ms less.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("current 6")) == 1, 10000);
        worker->slotPlaybackPause();
        // Five ticks of 20 ms at the least.
        QVERIFY(clock.elapsed() >= 5 * 20 - 5);
        const int seen = log.size();
        // The pause lasts as long as five ticks, so a timer that still ran would add to the log.
        QTest::qWait(100);
        QCOMPARE(log.size(), seen);
    }

    // The whole transport, wired as the main window does it.
    void throughThePlaybackWindow()
    {
        const QString path = targets("window.bin", 12);
        // A QSettings made without arguments finds its store by these two names, so they are set
        // before the list of files is written. The list in turn is written before the window is
        // made.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvalis GmbH"));
        QCoreApplication::setApplicationName(QStringLiteral("Vistrel - VRD-5300"));
        QSettings().setValue(QStringLiteral("playbackfiles"), QStringList {path});
        playbackControl window;
        connectPlaybackWindow(&window, worker.get());
        // Widgets are found by their object names. A name changed in the window gives a null
        // pointer here.
        auto* cbFile = window.findChild<QComboBox*>("cbFile");
        auto* lMaxFrames = window.findChild<QLabel*>("lMaxFrames");
        auto* lEndTime = window.findChild<QLabel*>("lEndTime");
        auto* lActFrame = window.findChild<QLabel*>("lActFrame");
        auto* lActTime = window.findChild<QLabel*>("lActTime");
        auto* cycleTime = window.findChild<QSpinBox*>("cycleTime");
        auto* sbGoTo = window.findChild<QSpinBox*>("sbGoTo");
        auto* sPosition = window.findChild<QSlider*>("sPosition");
        auto* bStepForward = window.findChild<QPushButton*>("bStepForward");
        auto* bStepBack = window.findChild<QPushButton*>("bStepBack");
        auto* bRewind = window.findChild<QPushButton*>("bRewind");
        auto* pbGoToFrame = window.findChild<QPushButton*>("pbGoToFrame");
        auto* cbAutoRewind = window.findChild<QCheckBox*>("cbAutoRewind");
        auto* bStart = window.findChild<QToolButton*>("bStart");

        // The recording is the second entry of the box. Selecting it is enough to load the file
        // and show frame 1.
        cbFile->setCurrentIndex(1);
        QCOMPARE(lMaxFrames->text(), QStringLiteral("12"));
        // Twelve frames at 100 ms last little more than a second, and the label shows whole
        // seconds.
        QCOMPARE(lEndTime->text(), QStringLiteral("00:00:01"));
        QCOMPARE(lActFrame->text(), QStringLiteral("1"));
        QCOMPARE(cycleTime->value(), 100);
        QCOMPARE(cbFile->currentData().toString(), path);

        bStepForward->click();
        bStepForward->click();
        QCOMPARE(lActFrame->text(), QStringLiteral("3"));
        bStepBack->click();
        QCOMPARE(sPosition->value(), 2);
        // Setting a slider's value in code does not emit sliderMoved, which stands for a drag by
        // the user, so the signal is sent by hand.
        emit sPosition->sliderMoved(9);
        QCOMPARE(lActFrame->text(), QStringLiteral("9"));
        sbGoTo->setValue(11);
        pbGoToFrame->click();
        QCOMPARE(lActFrame->text(), QStringLiteral("11"));
        QCOMPARE(lActTime->text(), QStringLiteral("00:00:01"));
        bRewind->click();
        QCOMPARE(lActFrame->text(), QStringLiteral("1"));

        cycleTime->setValue(10);
        // The same holds for the spin box: editingFinished comes from Enter or a lost focus, not
        // from setValue.
        emit cycleTime->editingFinished();
        QCOMPARE(interval(), 10);
        cbAutoRewind->click();
        // The wait that follows needs both its conditions. Before frame 12 is logged its last
        // index is -1, so the frame 1 already in the log would satisfy the comparison at once.
        // List entries are compared whole, so current 1 does not match current 12.
        bStart->click();
        // Past the end and round again.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("current 12")) >= 1
                                     && log.lastIndexOf(QStringLiteral("current 1")) > log.lastIndexOf(QStringLiteral("current 12")),
                                 10000);
        // The same button starts and stops the playback.
        bStart->click();
        QVERIFY(!worker->timer.isActive());
        QVERIFY(worker->readyForNextFrame);
        // Frame k holds k targets, and 12 frames stay below the limit of 20, so the count plotted
        // last has to equal the frame number in the window.
        QCOMPARE(plotted.last().nrOfTargets, uint16_t(lActFrame->text().toInt()));
    }
};

RECORDING_TEST_MAIN(TestPlaybackThread)
#include "tst_playbackthread.moc"

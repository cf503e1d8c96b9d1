// The stream-file reader: which frame each read delivers, what it tells the
// video on the way, its statistics and its file dialog.
#include "Fakes.h"
#include "FileDialogs.h"
#include "ModalBoxWatcher.h"
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "qPlaybackData.h"

#include <QFileDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Files built by TestStreams are fed to a real qPlaybackData, and the tests compare the frame
// numbers, return codes, signals and video calls that come back. Tests of plain stepping use
// load() and its Loaded bundle; those that need special stamps, headers or no video build a reader
// of their own.
class TestPlaybackData : public QObject
{
    Q_OBJECT

    QString folder = RecordingTestEnv::path("tmp");

    // The empty string stands for a failed write. Names such as rec.bin are used by several tests,
    // so no test may count on a file that another one wrote.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        return TestStreams::write(path, bytes) ? path : QString();
    }
    // The number of the frame whose payload a read delivered.
    static int frameNumber(const QByteArray& buffer) { return qFromLittleEndian<uint16_t>(buffer.constData()); }

    // The reader is declared after the video and so destroyed before it, which lets its destructor
    // still reach the video. The video lives on the heap, so the pointer the reader was given
    // stays valid when the bundle is moved out of load().
    struct Loaded {
        std::unique_ptr<FakeVideoPosition> video {new FakeVideoPosition};
        std::unique_ptr<qPlaybackData> reader;
        QByteArray buffer;
        // Folds a read into one number: the delivered frame on success, the negated return code on
        // failure. A test can then compare either in a single line, such as 3 for frame 3 or
        // -EndOfFile. The reader has already filled the buffer here, because arguments are
        // evaluated before the call.
        int read(int rc)
        {
            return rc == 0 ? frameNumber(buffer) : -rc;
        }
        int next()
        {
            // The size goes in as the room in the buffer and comes out as the bytes delivered, so
            // it is set afresh for every read.
            uint32_t size = uint32_t(buffer.size());
            return read(reader->readNextFrame(buffer.data(), &size));
        }
        int previous()
        {
            uint32_t size = uint32_t(buffer.size());
            return read(reader->readPreviousFrame(buffer.data(), &size));
        }
        int same()
        {
            uint32_t size = uint32_t(buffer.size());
            return read(reader->readSameFrame(buffer.data(), &size));
        }
        // The last argument, true, makes the video move to the frame as well;
        // videoFollowsTheFrames passes false and sees no position call.
        int number(int n)
        {
            uint32_t size = uint32_t(buffer.size());
            return read(reader->readFrameNr(uint32_t(n), buffer.data(), &size, true));
        }
    };
    // Success is recognised by chooseFile returning the very path it was given. A failed load is
    // merely logged here with its reason; the comparisons in the calling test then fail.
    Loaded load(int frames, uint32_t frameSize = 328)
    {
        Loaded l;
        l.reader.reset(new qPlaybackData(l.video.get()));
        // The buffer holds exactly one payload, so these reads neither cut a frame nor leave room
        // behind it.
        l.buffer = QByteArray(int(frameSize), '\0');
        const QString path = writeFile(QStringLiteral("rec.bin"), TestStreams::file(frameSize, frames));
        if (l.reader->chooseFile(path) != path)
            qWarning() << "load failed:" << l.reader->getLoadProblem();
        return l;
    }

private slots:
    void forwardToTheEndThenStop()
    {
        Loaded l = load(4);
        QSignalSpy finished(l.reader.get(), &qPlaybackData::signalPlaybackFileFinished);
        // The spies are made after load(), so the reset that loading itself emits is not counted.
        // The one expected below comes from reading frame 1.
        QSignalSpy reset(l.reader.get(), &qPlaybackData::signalResetAllTracks);
        QCOMPARE(l.next(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(l.next(), 2);
        QCOMPARE(l.next(), 3);
        QCOMPARE(l.next(), 4);
        QCOMPARE(l.next(), -int(qPlaybackData::EndOfFile));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), l.reader->getFileName());
        // The failed read past the end leaves the position on frame 4 and causes no further reset.
        QCOMPARE(l.reader->getCurrentFrame(), 4);
        QCOMPARE(reset.count(), 1);
    }

    void autoRewindStartsOver()
    {
        Loaded l = load(2);
        l.reader->slotSetAutoRewindEnable(true);
        QSignalSpy reset(l.reader.get(), &qPlaybackData::signalResetAllTracks);
        QCOMPARE(l.next(), 1);
        QCOMPARE(l.next(), 2);
        // With two frames, the third read wraps to frame 1 instead of returning EndOfFile. Tracks
        // are reset at both deliveries of frame 1, hence two signals.
        QCOMPARE(l.next(), 1);
        QCOMPARE(reset.count(), 2);
    }

    void framesByNumber()
    {
        Loaded l = load(9);
        // Frame numbers start at 1, so with nine frames both 0 and 10 lie just outside the range.
        QCOMPARE(l.number(0), -int(qPlaybackData::InvalidFrame));
        QCOMPARE(l.number(10), -int(qPlaybackData::InvalidFrame));
        QCOMPARE(l.number(9), 9);
        QCOMPARE(l.number(3), 3);
        QCOMPARE(l.number(7), 7);
        // A jump also moves the place from which stepping goes on: after frame 7 the next one is
        // 8. Asking for 8 again, by number or as the same frame, delivers it once more without
        // advancing.
        QCOMPARE(l.next(), 8);
        QCOMPARE(l.number(8), 8);
        QCOMPARE(l.same(), 8);
    }

    void backToTheFirstFrame()
    {
        Loaded l = load(3);
        QSignalSpy restart(l.reader.get(), &qPlaybackData::signalPlaybackFileRestart);
        // Stepping back before anything was read delivers frame 1 and signals the restart.
        QCOMPARE(l.previous(), 1);
        QCOMPARE(restart.count(), 1);
        QCOMPARE(l.number(3), 3);
        QCOMPARE(l.previous(), 2);
        QCOMPARE(l.previous(), 1);
        QCOMPARE(l.previous(), 1);
        // The three steps back from frame 3 (to 2, to 1, and 1 again) add one restart signal
        // between them, not one for every call that delivers frame 1.
        QCOMPARE(restart.count(), 2);
    }

    void sameFrame()
    {
        Loaded l = load(6);
        // Loading alone delivers no frame, so there is nothing to repeat yet.
        QCOMPARE(l.same(), -int(qPlaybackData::InvalidFrame));
        QCOMPARE(l.number(5), 5);
        QCOMPARE(l.same(), 5);
        // Restarting sets the current frame to 0, meaning before the first one. Repeating is
        // therefore invalid again, although frame 5 had been read, and the next read gives frame
        // 1.
        QCOMPARE(l.reader->restartFile(), 0);
        QCOMPARE(l.reader->getCurrentFrame(), 0);
        QCOMPARE(l.same(), -int(qPlaybackData::InvalidFrame));
        QCOMPARE(l.next(), 1);
    }

    void nothingLoaded()
    {
        // A null video is accepted. Without a file the number getters answer -1, while the actions
        // report failure by false or by codes of their own.
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.getFrameCount(), -1);
        QCOMPARE(reader.getCurrentFrame(), -1);
        QCOMPARE(reader.getCycleTime(), -1);
        QCOMPARE(reader.getProductCode(), -1);
        QCOMPARE(reader.getSerialNumber(), int64_t(-1));
        QCOMPARE(reader.restartFile(), 2);
        QVERIFY(!reader.rewindFile());
        QCOMPARE(reader.setVideoDelayMs(100), 7);
        int a = 0;
        // One variable serves for all three parts, because just the false result matters here.
        QVERIFY(!reader.getFirmwareVersion(&a, &a, &a));
        char buffer[8];
        uint32_t size = sizeof buffer;
        QCOMPARE(reader.readNextFrame(buffer, &size), int(qPlaybackData::InvalidFrame));
        QCOMPARE(reader.readPreviousFrame(buffer, &size), int(qPlaybackData::InvalidFrame));
    }

    // A recording paced by its usual interval, whatever pause or jump of the
    // clock it holds: a module reconnected after 4.3 s, a clock set back.
    void paceIsTheMedianInterval_data()
    {
        QTest::addColumn<QVector<qint64>>("gaps");
        QTest::addColumn<int>("pace");
        // Builds n equal gaps, so that a row reads as a run of normal frames with an odd gap put
        // in between.
        auto steady = [](int n, qint64 gap) { return QVector<qint64>(n, gap); };
        QTest::newRow("steady 98 ms") << steady(40, 98) << 98;
        QTest::newRow("one pause of 4.3 s") << steady(20, 98) + QVector<qint64> {4300} + steady(19, 98) << 98;
        QTest::newRow("clock set back an hour") << steady(20, 100) + QVector<qint64> {-3600000} + steady(19, 100) << 100;
        // With an even number of gaps the two middle ones are averaged: (100 + 110) / 2 = 105. The
        // mean of all four would be 1075.
        QTest::newRow("two middles") << QVector<qint64> {90, 100, 110, 4000} << 105;
        // Here the expected value is the mean, not the median: (5 * 100000 + 100) / 6 = 83350,
        // whereas the median would be 100000. The row pins that a median this long is not taken as
        // the pace.
        QTest::newRow("mostly minutes apart") << steady(5, 100000) + QVector<qint64> {100} << 83350;
    }
    void paceIsTheMedianInterval()
    {
        QFETCH(QVector<qint64>, gaps);
        QFETCH(int, pace);
        // The stamps are running sums of the gaps, so there is one frame more than there are gaps.
        QVector<qint64> times {TestStreams::startTime};
        for (qint64 gap : gaps)
            times << times.last() + gap;
        FakeVideoPosition video;
        qPlaybackData reader(&video);
        const QString path = writeFile(QStringLiteral("paced.bin"), TestStreams::file(328, times.size(), times));
        QCOMPARE(reader.chooseFile(path), path);
        QCOMPARE(reader.getCycleTime(), pace);
        // The reader reports the pace as measured, but the video is given what playableCycleTime
        // makes of it, and this before any other call.
        QCOMPARE(video.calls.first(), QStringLiteral("cycle %1").arg(qPlaybackData::playableCycleTime(pace)));
    }

    // Another choice that is cancelled or refused leaves the file that plays
    // loaded where it was.
    void aFailedChoiceKeepsTheFileThatPlays()
    {
        Loaded l = load(4);
        const QString path = l.reader->getFileName();
        QCOMPARE(l.next(), 1);
        QCOMPARE(l.next(), 2);
        // A header with no frame behind it is refused.
        const QString refused = writeFile(QStringLiteral("refused.bin"), TestStreams::header(328));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        for (const QString& choice : {refused, QString()}) {
            QVERIFY(l.reader->chooseFile(choice).isEmpty());
            QCOMPARE(l.reader->getFileName(), path);
            QCOMPARE(l.reader->getFrameCount(), 4);
            QCOMPARE(l.reader->getCurrentFrame(), 2);
        }
        // The refused file fails without asking the user; the empty name is what opens the one
        // dialog. The problem text afterwards belongs to the latest attempt.
        QCOMPARE(watcher.dialogsSeen(), 1);
        QCOMPARE(l.reader->getLoadProblem(), QStringLiteral("No file was chosen."));
        // Reading goes on after frame 2, so the failed attempts disturbed neither the open file
        // nor the place in it.
        QCOMPARE(l.next(), 3);
        QCOMPARE(l.previous(), 2);
        QCOMPARE(l.number(4), 4);
    }

    void statistics()
    {
        qPlaybackData reader(nullptr);
        // The gaps are 100, 150 and 100 ms.
        const QString path = writeFile(QStringLiteral("stats.bin"), TestStreams::file(328, 4, {1000, 1100, 1250, 1350}));
        QCOMPARE(reader.chooseFile(path), path);
        // The pace is the median interval; the bounds are the extremes.
        QCOMPARE(reader.getCycleTime(), 100);
        QCOMPARE(reader.getMinInterval(), 100);
        QCOMPARE(reader.getMaxInterval(), 150);

        const QString one = writeFile(QStringLiteral("one.bin"), TestStreams::file(328, 1));
        QCOMPARE(reader.chooseFile(one), one);
        QCOMPARE(reader.getCycleTime(), 0);
        // One frame has no gap, so both bounds keep their starting values. A minimum above the
        // maximum thus means that no interval was measured.
        QCOMPARE(reader.getMinInterval(), 100000000);
        QCOMPARE(reader.getMaxInterval(), -100000000);

        // A clock that jumps back, and stamps far apart, never overflow.
        const QString wild = writeFile(QStringLiteral("wild.bin"),
                                       TestStreams::file(328, 3, {LLONG_MAX, LLONG_MIN, LLONG_MAX}));
        // The step from LLONG_MAX to LLONG_MIN does not fit into 64 bits. The test asks that the
        // file loads with its three frames and pins no pace.
        QCOMPARE(reader.chooseFile(wild), wild);
        QCOMPARE(reader.getFrameCount(), 3);
    }

    void callerBufferSizes()
    {
        qPlaybackData reader(nullptr);
        const QString raw = writeFile(QStringLiteral("raw.bin"), TestStreams::file(2056, 2));
        QCOMPARE(reader.chooseFile(raw), raw);
        QByteArray buffer(328, '\0');
        uint32_t size = 328;
        // A frame larger than the buffer is no error: the first 328 of its 2056 bytes are
        // delivered and the size stays at 328.
        QCOMPARE(reader.readNextFrame(buffer.data(), &size), 0);
        QCOMPARE(size, 328u);
        QCOMPARE(buffer, TestStreams::payload(1, 2056).left(328));

        const QString small = writeFile(QStringLiteral("small.bin"), TestStreams::file(200, 2));
        QCOMPARE(reader.chooseFile(small), small);
        // Cleared so that bytes of the previous read cannot be mistaken for something this read
        // wrote behind the 200 bytes of the frame.
        buffer.fill('\0');
        size = 328;
        QCOMPARE(reader.readNextFrame(buffer.data(), &size), 0);
        QCOMPARE(size, 200u);
        QCOMPARE(buffer.left(200), TestStreams::payload(1, 200));
        QCOMPARE(buffer.mid(200), QByteArray(128, '\0'));
    }

    void systemInformation()
    {
        qPlaybackData reader(nullptr);
        QSignalSpy info(&reader, &qPlaybackData::signalUpdateSystemInformation);
        QSignalSpy reset(&reader, &qPlaybackData::signalResetAllTracks);
        // Before a file is loaded the product code is 0, and asking for it emits nothing.
        QCOMPARE(reader.getSystemInformation().productCode, 0u);
        QCOMPARE(reset.count(), 0);

        const QString ours = writeFile(QStringLiteral("ours.bin"), TestStreams::file(328, 1));
        reader.chooseFile(ours);
        QCOMPARE(reader.getSystemInformation().productCode, 5300u);
        // Product 5300 loads without the system information signal, which the 7140 file below does
        // cause. The track reset comes from loading itself.
        QCOMPARE(info.count(), 0);
        QCOMPARE(reset.count(), 1);

        TestStreams::Header h;
        h.productCode = 7140;
        // The words form four groups of three: major, fixed, minor. The signal joins major and
        // minor, padding minor to three digits, and sends the groups in the order first, fourth,
        // third, second. So 2, 0, 15 becomes 2.015, 12, 0, 1234 becomes 12.1234, and 3, 9, 44
        // becomes 3.044 with its 9 left out.
        const uint16_t words[12] = {2, 0, 15, 3, 9, 44, 1, 0, 7, 12, 0, 1234};
        std::copy(words, words + 12, h.versions);
        h.serialNumber = 987654321;
        const QString other = writeFile(QStringLiteral("other.bin"), TestStreams::file(h, 1));
        reader.chooseFile(other);
        const PlaybackSystemInfo got = reader.getSystemInformation();
        QCOMPARE(got.serialNumber, uint64_t(987654321));
        QCOMPARE(reader.getSerialNumber(), int64_t(987654321));
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.at(0), (QVariantList {QStringLiteral("7140"), QStringLiteral("2.015"), QStringLiteral("12.1234"),
                                            QStringLiteral("1.007"), QStringLiteral("3.044")}));
        int major = 0, fixed = 0, minor = 0;
        QVERIFY(reader.getFirmwareVersion(&major, &fixed, &minor));
        // This getter, unlike the signal's text, hands out the middle word too.
        QCOMPARE(QList<int>({major, fixed, minor}), QList<int>({2, 0, 15}));
    }

    // What the video hears: its pace and length at loading, then the
    // picture of every frame before the frame is read.
    void videoFollowsTheFrames()
    {
        Loaded l = load(3);
        const QString path = l.reader->getFileName();
        QCOMPARE(l.video->calls, (QStringList {"cycle 100", "frames 3", "open " + path}));
        l.video->calls.clear();
        l.next();
        l.number(3);
        l.previous();
        uint32_t size = 328;
        // Passing false reads frame 1 without moving the video, so the list below has three
        // positions for four reads.
        l.reader->readFrameNr(1, l.buffer.data(), &size, false);
        QCOMPARE(l.video->calls, (QStringList {"position 1", "position 3", "position 2"}));

        QCOMPARE(l.reader->setVideoDelayMs(250), 0);
        // The delay reaches the video in whole frames: 250 ms at a pace of 100 ms is 2.5 frames,
        // passed on as 2.
        QCOMPARE(l.video->calls.last(), QStringLiteral("delay 2"));

        // A failed load leaves the video of the file that plays, and opens none.
        l.video->calls.clear();
        // At 200 bytes the file is longer than a 168-byte header, so it is refused for its content
        // and not for its length.
        QVERIFY(l.reader->chooseFile(writeFile(QStringLiteral("bad.bin"), QByteArray(200, 'x'))).isEmpty());
        QVERIFY(l.video->calls.isEmpty());
        // Destroying the reader closes the video, which must still exist at that moment to record
        // the call.
        l.reader.reset();
        QCOMPARE(l.video->calls, QStringList {"close"});
    }

    void unplayablePaceGivesTheVideoTheDefault()
    {
        FakeVideoPosition video;
        qPlaybackData reader(&video);
        const QString path = writeFile(QStringLiteral("fast.bin"),
                                       TestStreams::file(328, 3, {TestStreams::startTime, TestStreams::startTime,
                                                                  TestStreams::startTime}));
        QCOMPARE(reader.chooseFile(path), path);
        // Equal stamps give a measured pace of 0, which the reader reports unchanged while the
        // video gets 98.
        QCOMPARE(reader.getCycleTime(), 0);
        QCOMPARE(video.calls.first(), QStringLiteral("cycle 98"));
        // The delay is counted in the pace the video was given: 196 / 98 = 2 frames. Counting with
        // the measured 0 would divide by zero.
        QCOMPARE(reader.setVideoDelayMs(196), 0);
        QCOMPARE(video.calls.last(), QStringLiteral("delay 2"));
    }

    // A damaged file whose two stamps lie decades apart, forward or back:
    // its mean interval is more milliseconds than an int holds, and is held
    // at the bound on its side instead of being converted out of range.
    void paceBeyondAnInt_data()
    {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("cycle");
        // 2 to the power of 40 ms is about 35 years. With two frames there is a single gap, so the
        // span is itself the mean.
        QTest::newRow("forward") << (qint64(1) << 40) << INT_MAX;
        QTest::newRow("back") << -(qint64(1) << 40) << INT_MIN;
    }
    void paceBeyondAnInt()
    {
        QFETCH(qint64, span);
        QFETCH(int, cycle);
        FakeVideoPosition video;
        qPlaybackData reader(&video);
        const QString path = writeFile(QStringLiteral("decades.bin"),
                                       TestStreams::file(328, 2, {TestStreams::startTime, TestStreams::startTime + span}));
        QCOMPARE(reader.chooseFile(path), path);
        QCOMPARE(reader.getCycleTime(), cycle);
        // Either bound is unplayable, so the video gets the default, and the delay below is again
        // counted in 98 ms.
        QCOMPARE(video.calls.first(), QStringLiteral("cycle 98"));
        QCOMPARE(reader.setVideoDelayMs(196), 0);
        QCOMPARE(video.calls.last(), QStringLiteral("delay 2"));
    }

    void videoGoneIsLeftAlone()
    {
        auto video = std::make_unique<FakeVideoPosition>();
        qPlaybackData reader(video.get());
        const QString path = writeFile(QStringLiteral("rec.bin"), TestStreams::file(328, 2));
        QCOMPARE(reader.chooseFile(path), path);
        // The video dies before the reader that was given it. The reader has to notice this and go
        // on delivering frames; a delay then fails with 7, as it does for a reader made without a
        // video.
        video.reset();
        QByteArray buffer(328, '\0');
        uint32_t size = 328;
        QCOMPARE(reader.readNextFrame(buffer.data(), &size), 0);
        QCOMPARE(reader.setVideoDelayMs(100), 7);
    }

    // A file cut shorter while it is played gives a read error, not garbage.
    void fileShrinksUnderneath()
    {
        Loaded l = load(3);
        // What remains is the 168-byte header, one whole record of 336 bytes (328 of payload and 8
        // more) and 100 bytes of the second. The reader still goes by the three frames it found at
        // loading, so the second read ends in FrameIncomplete and not in EndOfFile.
        QFile::resize(l.reader->getFileName(), 168 + 336 + 100);
        QCOMPARE(l.next(), 1);
        QCOMPARE(l.next(), -int(qPlaybackData::FrameIncomplete));
    }

    void dialogWhenNoFileIsNamed()
    {
        const QString dir = folder + QStringLiteral("/chosen");
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/pick.bin");
        QVERIFY(TestStreams::write(path, TestStreams::file(328, 2)));
        // With no remembered folder the first dialog has to start in the home folder; an entry
        // left by an earlier run would change that.
        QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).remove(QStringLiteral("playback data dir"));

        // The dialog exists only while chooseFile runs, so the handler copies what is to be
        // checked and the comparisons follow afterwards.
        QString caption, startFolder;
        QStringList filters;
        qPlaybackData reader(nullptr);
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            // The reader is not locked while the user chooses.
            QCOMPARE(reader.getFrameCount(), -1);
            caption = files->windowTitle();
            startFolder = files->directory().absolutePath();
            filters = files->nameFilters();
            QVERIFY(answerFileDialog(files, path));
        });
        // A name that does not exist leads to the dialog, as an empty one does, and the result is
        // the user's pick rather than the name asked for.
        QCOMPARE(reader.chooseFile(folder + QStringLiteral("/missing.bin")), path);
        QCOMPARE(caption, QStringLiteral("Choose playback file"));
        QCOMPARE(startFolder, QDir::homePath());
        QCOMPARE(filters, QStringList {"Logfiles (*.bin)"});
        // The folder of the picked file is remembered, not the file itself.
        QCOMPARE(QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).value("playback data dir").toString(), dir);

        // The next dialog opens there; a cancelled one keeps what was loaded.
        watcher.setDialogHandler([&](QDialog* dialog) {
            startFolder = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
            dialog->reject();
        });
        QVERIFY(reader.chooseFile(QString()).isEmpty());
        QCOMPARE(startFolder, dir);
        QCOMPARE(reader.getFileName(), path);
        QCOMPARE(reader.getFrameCount(), 2);
        QCOMPARE(watcher.dialogsSeen(), 2);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below it; without that
// its meta-object would have no definition to link.
RECORDING_TEST_MAIN(TestPlaybackData)
#include "tst_playbackdata.moc"

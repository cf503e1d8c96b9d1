// The recorder: what it writes, how it ends a recording (dialog, names,
// moves across file systems) and that no failure ever loses what was
// recorded.
#include "Fakes.h"
#include "FileDialogs.h"
#include "FullDevice.h"
#include "ModalBoxWatcher.h"
#include "PlayedFrames.h"
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "CompanionFile.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include <QDateTime>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QtTest>

#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The size given here goes into the file header and is the one size saveFrame then accepts. Each
// stored frame takes 8 bytes more than that, for its time stamp, so the file grows by 336 bytes a
// frame for the default 328 and by 2064 bytes for 2056.
PlaybackSystemInfo targetInfo(uint32_t frameSize = 328)
{
    return PlaybackSystemInfo::forViewerRecording(frameSize);
}

#ifdef Q_OS_UNIX
// Lets files grow to `bytes` at most, like a disk that runs full there.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first, because its default action would end the process at the first
    // write past the limit; ignored, that write fails with EFBIG, "File too large". Only the soft
    // limit is lowered, so the destructor can raise it again without privileges. The limit holds
    // for the whole process, not for one file, so keep the scope of an instance small.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old {};
};
#endif

} // namespace

// Each slot builds recorders on a FakeCameraSink or on none, stores numbered frames, ends the
// recording in one way and then checks three things: the stream file read back through
// playedFrames or byte by byte, the names the sink was told, and the boxes and dialogs a
// ModalBoxWatcher met. An empty name in sink.stops stands for a video to be discarded. In the
// watcher, count() is about message boxes and dialogsSeen() about file dialogs. Several tests
// allocate the recorder with new, so that its destructor, which also ends a recording, runs at a
// chosen moment.
class TestRecorder : public QObject
{
    Q_OBJECT

    QString tmp = RecordingTestEnv::path("tmp");
    QString home = RecordingTestEnv::path("home");
    // Where recordings grow.
    QString unsaved = RecordingTestEnv::unsaved();

    // The number k makes each payload recognisable, so playedFrames can tell which frames came
    // back and in which order.
    static QByteArray record(int k) { return TestStreams::payload(k, 328); }
    // Both ends are included: store(recorder, 1, 3) stores three frames. A failing QVERIFY marks
    // the test as failed but returns only from this helper, so the calling test runs on.
    static void store(qRecordData& recorder, int from, int to)
    {
        for (int k = from; k <= to; ++k)
            QVERIFY(recorder.saveFrame(record(k).constData(), 328));
    }
    // QSettings cannot be copied; returning it by value relies on C++17 building the object
    // directly in the caller. Each call opens the same settings anew.
    static QSettings caldrix() { return QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")); }

private slots:
    // QtTest runs this before each test function and each data row. Without it a folder remembered
    // by one test would become the start folder of the next one's dialog, and kept recordings
    // would pile up. The tmp and home folders are not emptied, so tests use file names of their
    // own there.
    void init()
    {
        QDir(unsaved).removeRecursively();
        caldrix().remove(QStringLiteral("recording_data_dir"));
    }

    void writesHeaderAndTimeStampedFrames()
    {
        FakeCameraSink sink;
        qRecordData recorder(targetInfo(), &sink);
        QVERIFY(recorder.isRecording());
        const QString temp = recorder.getFileName();
        // Where a reboot keeps it, and the video beside it.
        QCOMPARE(QFileInfo(temp).absolutePath(), unsaved);
        // Eight digits, an underscore and six digits come before the fixed part. The pattern is
        // anchored at both ends, so an added counter would fail here.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_5300_dataStream\\.bin$")).match(QFileInfo(temp).fileName()).hasMatch(),
                 qPrintable(temp));
        // The sink is started once, by the constructor, and gets the stream file's own name, from
        // which the video's place follows.
        QCOMPARE(sink.starts, QStringList {temp});

        // The two clock readings enclose the three saves, so each time stamp must lie between
        // them, ends included.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        store(recorder, 1, 3);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(sink.encodes.load(), 3);

        // Every frame is in the file at once, before the recording ends.
        QFile file(temp);
        // The file is opened a second time while the recorder still holds it, so bytes still
        // sitting in a buffer of the recorder would be missing here.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A header of 168 bytes and three frames of 8 + 328 bytes: 168 + 3 * 336 = 1176.
        QCOMPARE(bytes.size(), 1176);
        QCOMPARE(bytes.left(168).toHex(), TestStreams::header(328).toHex());
        for (int k = 1; k <= 3; ++k) {
            // Frame k starts at 168 + (k - 1) * 336, so frame 3 covers bytes 840 to 1175, the end
            // of the file. Its first eight bytes are the time stamp in milliseconds, little endian
            // on any host, and the payload follows unchanged.
            const QByteArray f = bytes.mid(168 + (k - 1) * 336, 336);
            const qint64 t = qFromLittleEndian<qint64>(f.constData());
            QVERIFY(t >= before && t <= after);
            QCOMPARE(f.mid(8), record(k));
        }
        // A successful finish returns the name the file now has. The temporary file is gone
        // afterwards, and further frames are refused rather than written anywhere.
        QCOMPARE(recorder.finishRecording(tmp + QStringLiteral("/done.bin")), tmp + QStringLiteral("/done.bin"));
        QCOMPARE(playedFrames(tmp + QStringLiteral("/done.bin")), QList<int>({1, 2, 3}));
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.saveFrame(record(4).constData(), 328));
    }

    void rawFramesAreWrittenAsGiven()
    {
        qRecordData recorder(targetInfo(2056), nullptr);
        const QByteArray raw = TestStreams::payload(1, 2056);
        QVERIFY(recorder.saveFrame(raw.constData(), 2056));
        QCOMPARE(QFileInfo(recorder.getFileName()).size(), qint64(168 + 2064));
        const QString saved = recorder.finishRecording(tmp + QStringLiteral("/raw.bin"));
        // The reader is told nothing about the size: it has to find 2056 in the header the
        // recorder wrote.
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.chooseFile(saved), saved);
        QCOMPARE(reader.getSystemInformation().frameSize, 2056u);
    }

    // File names resolve time only to the second, and both recorders are made right after each
    // other, so the second must find another name. The different frame counts, 2 and 5, give sizes
    // of 840 and 1848 bytes and show that neither recorder writes into the other's file.
    void twoRecordingsInOneSecondNeverShareAFile()
    {
        qRecordData first(targetInfo(), nullptr);
        qRecordData second(targetInfo(), nullptr);
        QVERIFY(first.isRecording() && second.isRecording());
        QVERIFY(first.getFileName() != second.getFileName());
        store(first, 1, 2);
        store(second, 1, 5);
        QCOMPARE(QFileInfo(first.getFileName()).size(), qint64(168 + 2 * 336));
        QCOMPARE(QFileInfo(second.getFileName()).size(), qint64(168 + 5 * 336));
        first.finishRecording(tmp + QStringLiteral("/a.bin"));
        second.finishRecording(tmp + QStringLiteral("/b.bin"));
    }

    void encodesInTheCallersThread()
    {
        FakeCameraSink sink;
        qRecordData recorder(targetInfo(), &sink);
        // QThread::currentThread() has to be called inside the std::thread, where Qt creates an
        // object for the foreign thread. The comparison is made there too, while that object still
        // exists; a failing QCOMPARE returns from the lambda only.
        std::thread acquisition([&] {
            QThread* me = QThread::currentThread();
            for (int k = 1; k <= 5; ++k)
                recorder.saveFrame(record(k).constData(), 328);
            QCOMPARE(sink.encodeThread.load(), me);
        });
        // The thread uses the recorder and the sink by reference, so it must have ended before the
        // recording is finished and both go out of scope.
        acquisition.join();
        QCOMPARE(sink.encodes.load(), 5);
        recorder.finishRecording(tmp + QStringLiteral("/t.bin"));
    }

    void savingNamesTheVideoAfterTheStreamFile()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        store(*recorder, 1, 2);
        QDir().mkpath(tmp + QStringLiteral("/v1.2"));
        // Both the folder and the base name contain a dot. Only the last suffix of the file name
        // may be exchanged for the video: "v1.2/trip.2024.bin" gives "v1.2/trip.2024.avi", not
        // "v1.2/trip.avi" or "v1.avi".
        const QString target = tmp + QStringLiteral("/v1.2/trip.2024.bin");
        // A file of that name already exists. Given an explicit name, finishRecording replaces it
        // without asking, and playedFrames below would fail on the old text.
        QVERIFY(TestStreams::write(target, "an older recording"));
        QCOMPARE(recorder->finishRecording(target), target);
        QCOMPARE(sink.stops, QStringList {tmp + QStringLiteral("/v1.2/trip.2024.avi")});
        QCOMPARE(playedFrames(target), QList<int>({1, 2}));
        // A successful save under an explicit name remembers the folder, where a later save dialog
        // will open.
        QCOMPARE(caldrix().value(QStringLiteral("recording_data_dir")).toString(), tmp + QStringLiteral("/v1.2"));
        // Nothing is left to finish when it goes.
        ModalBoxWatcher watcher;
        delete recorder;
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(sink.stops.size(), 1);
    }

    // The video is written to its name after the stream file is in place:
    // a stream file named like a video would be replaced by it.
    void aStreamFileNamedLikeAVideoIsNotItsVideo()
    {
        {
            FakeCameraSink sink;
            qRecordData recorder(targetInfo(), &sink);
            store(recorder, 1, 2);
            // ".bin" is added to the whole name instead of replacing ".avi", and the video's
            // suffix then replaces that ".bin": "trip.avi" becomes "trip.avi.bin" and
            // "trip.avi.avi", two different files.
            const QString saved = recorder.finishRecording(tmp + QStringLiteral("/trip.avi"));
            QCOMPARE(saved, tmp + QStringLiteral("/trip.avi.bin"));
            QCOMPARE(sink.stops, QStringList {tmp + QStringLiteral("/trip.avi.avi")});
            QCOMPARE(playedFrames(saved), QList<int>({1, 2}));
        }
        {
            FakeCameraSink sink;
            qRecordData recorder(targetInfo(), &sink);
            store(recorder, 1, 3);
            // The same rule holds for saving in a folder, and the suffix is recognised in capitals
            // as well. The name keeps its spelling: "run.AVI" gives "run.AVI.bin".
            const QString saved = recorder.finishRecordingInFolder(tmp, QStringLiteral("run.AVI"));
            QCOMPARE(saved, tmp + QStringLiteral("/run.AVI.bin"));
            QCOMPARE(sink.stops, QStringList {tmp + QStringLiteral("/run.AVI.avi")});
            QCOMPARE(playedFrames(saved), QList<int>({1, 2, 3}));
        }
    }

    void stoppingAsksForTheName()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        store(*recorder, 1, 4);
        const QString dir = home + QStringLiteral("/saved");
        QDir().mkpath(dir);

        QString caption, proposed, startFolder, suffix;
        bool saveMode = false;
        ModalBoxWatcher watcher;
        // The handler runs while the dialog is open, which here is inside the recorder's
        // destructor, so the object must still answer calls at that point. What is to be compared
        // is copied out of the dialog and checked after it has closed. A QVERIFY in here leaves
        // only the handler.
        watcher.setDialogHandler([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            // Nothing waits on the recorder while the user chooses, and it
            // takes no more frames.
            QCOMPARE(recorder->getFileName(), temp);
            QVERIFY(!recorder->saveFrame(record(9).constData(), 328));
            caption = files->windowTitle();
            proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
            startFolder = files->directory().absolutePath();
            suffix = files->defaultSuffix();
            saveMode = files->acceptMode() == QFileDialog::AcceptSave;
            QVERIFY(answerFileDialog(files, dir + QStringLiteral("/run")));
        });
        // Destroying a recorder that holds frames and was not finished opens the save dialog; the
        // calls in the handler happen before this line returns.
        delete recorder;
        QCOMPARE(caption, QStringLiteral("Choose file name for stream data..."));
        QCOMPARE(proposed, QFileInfo(temp).fileName());
        // init() has removed the remembered folder, so the dialog falls back to the home folder.
        QCOMPARE(startFolder, QDir::homePath());
        QCOMPARE(suffix, QStringLiteral("bin"));
        QVERIFY(saveMode);
        // The name typed without suffix gets ".bin".
        QCOMPARE(playedFrames(dir + QStringLiteral("/run.bin")), QList<int>({1, 2, 3, 4}));
        QCOMPARE(sink.stops, QStringList {dir + QStringLiteral("/run.avi")});
        QVERIFY(!QFile::exists(temp));
        QCOMPARE(watcher.count(), 0);

        // The next dialog opens where this one saved; once that folder is
        // gone, in the home folder again.
        for (const QString& expected : {dir, QDir::homePath()}) {
            // In the second pass the remembered folder is deleted before the dialog opens, so the
            // setting still names a folder that no longer exists.
            if (expected == QDir::homePath())
                QDir(dir).removeRecursively();
            qRecordData next(targetInfo(), nullptr);
            store(next, 1, 1);
            watcher.setDialogHandler([&](QDialog* dialog) {
                startFolder = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
                dialog->reject();
            });
            // An empty name means that the user is to be asked; finishRecording opens the dialog
            // itself. The handler rejects it, so this one-frame recording is thrown away.
            next.finishRecording(QString());
            QCOMPARE(startFolder, expected);
        }
    }

    // Cancelling is a decision by the user, unlike a failed save: the stream file is deleted, the
    // sink gets an empty name, and finishRecording returns an empty string. The recording counts
    // as ended, so the destructor does not ask a second time.
    void cancellingDiscardsStreamAndVideo()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        store(*recorder, 1, 2);
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        QVERIFY(recorder->finishRecording(QString()).isEmpty());
        QCOMPARE(watcher.dialogsSeen(), 1);
        QVERIFY(!QFile::exists(temp));
        QCOMPARE(sink.stops, QStringList {QString()});
        delete recorder;
        QCOMPARE(watcher.dialogsSeen(), 1);
    }

    void aRecordingWithoutFramesIsNotOffered()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        ModalBoxWatcher watcher;
        // No dialog is expected. Should one open, it is rejected and counted instead of blocking
        // the test.
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        delete recorder;
        QCOMPARE(watcher.dialogsSeen(), 0);
        // The one box is plain information: with no frame stored nothing is lost, so the empty
        // file and its video are removed without a question.
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().icon, QMessageBox::Information);
        QCOMPARE(watcher.last().title, QStringLiteral("Vistrel - VRD-5300"));
        QVERIFY(watcher.last().text.contains(QStringLiteral("no frames")));
        QVERIFY(!QFile::exists(temp));
        QCOMPARE(sink.stops, QStringList {QString()});
    }

    void noTemporaryFileNoRecording()
    {
        // The folder cannot be made: a file has its name.
        QVERIFY(TestStreams::write(unsaved, "in the way"));
        FakeCameraSink sink;
        ModalBoxWatcher watcher;
        {
            // The expected message must be registered before the constructor that logs it. QtTest
            // also fails the test if the message never comes.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recording: .* cannot be created")));
            // The inner scope makes the destructor run before the checks below, so they also show
            // that destroying a recorder that never started opens nothing and leaves the sink
            // alone.
            qRecordData recorder(targetInfo(), &sink);
            QVERIFY(!recorder.isRecording());
            QVERIFY(recorder.problem().contains(QStringLiteral("cannot be created")));
            QVERIFY(!recorder.saveFrame(record(1).constData(), 328));
            QVERIFY(recorder.finishRecording(QString()).isEmpty());
        }
        // The blocking file has to go here: init() removes a folder, not a file of that name, and
        // later tests could not create the folder.
        QVERIFY(QFile::remove(unsaved));
        QCOMPARE(watcher.dialogsSeen(), 0);
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(sink.encodes.load(), 0);
        QVERIFY(sink.starts.isEmpty());
        QVERIFY(sink.stops.isEmpty());
    }

    // A target that cannot be written: the recording stays under its
    // temporary name, with its video beside it, and the user is told where.
    void aFailedSaveKeepsTheRecording()
    {
        FakeCameraSink sink;
        qRecordData recorder(targetInfo(), &sink);
        const QString temp = recorder.getFileName();
        store(recorder, 1, 3);
        ModalBoxWatcher watcher;
        // The missing folder is not created. The return value is the name under which the
        // recording can be found, here the temporary one; an empty string would mean that it was
        // discarded.
        QCOMPARE(recorder.finishRecording(tmp + QStringLiteral("/no/such/folder/x.bin")), temp);
        QCOMPARE(playedFrames(temp), QList<int>({1, 2, 3}));
        QCOMPARE(sink.stops, QStringList {companionFile(temp, QStringLiteral("avi"))});
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        QVERIFY2(watcher.last().text.contains(QDir::toNativeSeparators(temp)), qPrintable(watcher.last().text));
        // A folder where nothing could be saved is not remembered for the next dialog.
        QVERIFY(!caldrix().contains(QStringLiteral("recording_data_dir")));
    }

    void aVideoThatWasKeptIsReported()
    {
        FakeCameraSink sink;
        // With keepAnswer set, the fake sink reports that the video stayed under another name than
        // the one asked for. The box has to give both: where the video is and where it should have
        // gone.
        sink.keepAnswer = tmp + QStringLiteral("/video-kept.avi");
        qRecordData recorder(targetInfo(), &sink);
        store(recorder, 1, 1);
        ModalBoxWatcher watcher;
        recorder.finishRecording(tmp + QStringLiteral("/k.bin"));
        QCOMPARE(watcher.count(), 1);
        QVERIFY(watcher.last().text.contains(sink.keepAnswer));
        QVERIFY(watcher.last().text.contains(tmp + QStringLiteral("/k.avi")));
    }

    // A video that could not be written whole is not passed over in silence,
    // alone or beside the news of where it was kept.
    void anIncompleteVideoIsReported()
    {
        FakeCameraSink sink;
        sink.problemAnswer = QStringLiteral("Error writing the video: No space left on device");
        // The first pass has only the problem to report, the second also a place where the video
        // was kept. Both must fit into one box, since a fresh watcher in each pass expects a count
        // of 1.
        for (const QString& kept : {QString(), tmp + QStringLiteral("/video-kept.avi")}) {
            sink.keepAnswer = kept;
            qRecordData recorder(targetInfo(), &sink);
            store(recorder, 1, 1);
            ModalBoxWatcher watcher;
            recorder.finishRecording(tmp + QStringLiteral("/i.bin"));
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().icon, QMessageBox::Warning);
            QVERIFY2(watcher.last().text.contains(sink.problemAnswer), qPrintable(watcher.last().text));
            // Compares two truth values: the kept file is named in the second pass and must not be
            // named in the first.
            QCOMPARE(watcher.last().text.contains(tmp + QStringLiteral("/video-kept.avi")), !kept.isEmpty());
        }
    }

    void aCameraThatWentAwayIsNotCalled()
    {
        auto sink = std::make_unique<FakeCameraSink>();
        qRecordData recorder(targetInfo(), sink.get());
        store(recorder, 1, 1);
        // The recorder holds only the address it was given and the test does not tell it of the
        // destruction; it must notice by itself. Frame 2 must still be stored, and finishing must
        // work without a sink to stop.
        sink.reset();
        store(recorder, 2, 2);
        QCOMPARE(recorder.finishRecording(tmp + QStringLiteral("/c.bin")), tmp + QStringLiteral("/c.bin"));
    }

    void freeNamesInAFolder()
    {
        const QString dir = tmp + QStringLiteral("/folder");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        FakeCameraSink sink;
        {
            qRecordData recorder(targetInfo(), &sink);
            store(recorder, 1, 1);
            QCOMPARE(recorder.finishRecordingInFolder(dir, QStringLiteral("run.bin")), dir + QStringLiteral("/run.bin"));
        }
        // Each further attempt appends its number to the name tried before, so after "run.bin"
        // come "run_1.bin", "run_1_2.bin" and "run_1_2_3.bin". With the first three taken, the
        // fourth is used.
        for (const char* taken : {"run_1.bin", "run_1_2.bin"})
            QVERIFY(TestStreams::write(dir + QLatin1Char('/') + QLatin1String(taken), "taken"));
        {
            qRecordData recorder(targetInfo(), &sink);
            store(recorder, 1, 2);
            QCOMPARE(recorder.finishRecordingInFolder(dir, QStringLiteral("run.bin")), dir + QStringLiteral("/run_1_2_3.bin"));
            // The sink is shared by the recorders of this test and its list keeps growing, so only
            // the last entry belongs to this one. The video follows the name finally chosen, not
            // the one asked for.
            QCOMPARE(sink.stops.last(), dir + QStringLiteral("/run_1_2_3.avi"));
        }
        // All ten names of the line taken: still saved, never discarded.
        QString name = QStringLiteral("run_1_2_3");
        // Takes the remaining names, from "run_1_2_3_4" to "run_1_2_3_4_5_6_7_8_9". Together with
        // the four already there, all ten candidates now exist.
        for (int n = 4; n <= 9; ++n) {
            name += QLatin1Char('_') + QString::number(n);
            QVERIFY(TestStreams::write(dir + QLatin1Char('/') + name + QStringLiteral(".bin"), "taken"));
        }
        QVERIFY(QFile::exists(dir + QStringLiteral("/run_1_2_3_4_5_6_7_8_9.bin")));
        {
            qRecordData recorder(targetInfo(), &sink);
            const QString temp = recorder.getFileName();
            store(recorder, 1, 3);
            // The name used in this case is left open; what counts is that the file is in the
            // folder, plays whole and is no longer under its temporary name.
            const QString saved = recorder.finishRecordingInFolder(dir, QStringLiteral("run.bin"));
            QVERIFY(!saved.isEmpty());
            QVERIFY(QFileInfo(saved).absolutePath() == dir);
            QCOMPARE(playedFrames(saved), QList<int>({1, 2, 3}));
            QVERIFY(!QFile::exists(temp));
        }
        // Ten taken names and the new recording make 11 files: a count of 10 would mean that one
        // of them was overwritten.
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 11);
        // A folder that does not exist: the working folder.
        const QString cwd = QDir::currentPath();
        // The working folder belongs to the whole process, so it is put back below before other
        // tests use relative paths.
        QDir::setCurrent(dir);
        {
            qRecordData recorder(targetInfo(), nullptr);
            store(recorder, 1, 1);
            QCOMPARE(recorder.finishRecordingInFolder(tmp + QStringLiteral("/gone"), QStringLiteral("here.bin")),
                     dir + QStringLiteral("/here.bin"));
        }
        QDir::setCurrent(cwd);
        // Saving by folder and name, without the user choosing, does not change where the save
        // dialog opens.
        QVERIFY(!caldrix().contains(QStringLiteral("recording_data_dir")));
    }

    // The target on another file system than the folder the recording grew
    // in: the recording is copied, and the copy takes its name only once
    // complete.
    void savingAcrossFileSystems()
    {
        // The process id keeps test runs at the same time out of each other's folder.
        const QString shm = QStringLiteral("/dev/shm/vistrel-recorder-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(unsaved);
        // The growing folder was created just before, because QStorageInfo can name the device
        // only of a path that exists. On a single device the file could simply be renamed, and the
        // copy would go untested.
        if (!QDir().mkpath(shm) || QStorageInfo(shm).device() == QStorageInfo(unsaved).device())
            QSKIP("no second file system at /dev/shm");
        const QString target = shm + QStringLiteral("/across.bin");
        QVERIFY(TestStreams::write(target, "the recording before"));
        {
            qRecordData recorder(targetInfo(), nullptr);
            const QString temp = recorder.getFileName();
            // 50 frames make 168 + 50 * 336 = 16968 bytes, so the limit of 8000 below stops the
            // copy a little before its middle.
            store(recorder, 1, 50);
#ifdef Q_OS_UNIX
            // The copy fails halfway: the old file stays as it was, the
            // recording stays where it is, and the user reads the system's
            // reason.
            {
                ModalBoxWatcher watcher;
                // Set only now, after the recording has grown past 8000 bytes, so it is the copy
                // that fails and not the storing of frames.
                FileSizeLimit limit(8000);
                QCOMPARE(recorder.finishRecording(target), temp);
                QCOMPARE(watcher.count(), 1);
                QVERIFY(watcher.last().text.contains(temp));
                QVERIFY2(watcher.last().text.contains(QStringLiteral("File too large")), qPrintable(watcher.last().text));
            }
            QFile before(target);
            QVERIFY(before.open(QIODevice::ReadOnly));
            QCOMPARE(before.readAll(), QByteArray("the recording before"));
            // The expected list 1 to 50 is built by a lambda called on the spot and appended to an
            // empty list.
            QCOMPARE(playedFrames(temp), (QList<int> {}) << [] {
                QList<int> all;
                for (int k = 1; k <= 50; ++k)
                    all << k;
                return all;
            }());
            // After the failed save the recording is ended and the file belongs to whoever finds
            // it, so the test clears it away itself.
            QVERIFY(QFile::remove(temp));
#endif
        }
        {
            qRecordData recorder(targetInfo(), nullptr);
            const QString temp = recorder.getFileName();
            store(recorder, 1, 7);
            // Without the limit the same target works: the complete copy replaces the old file,
            // and only then may the temporary one be gone.
            QCOMPARE(recorder.finishRecording(target), target);
            QCOMPARE(playedFrames(target), QList<int>({1, 2, 3, 4, 5, 6, 7}));
            QVERIFY(!QFile::exists(temp));
        }
        QDir(shm).removeRecursively();
    }

#ifdef Q_OS_UNIX
    // A disk that runs full: the frame that did not fit is reported and cut
    // off again, and the file keeps playing up to its last whole frame.
    void aFullDiskIsReportedAndCutBack()
    {
        FakeCameraSink sink;
        qRecordData recorder(targetInfo(), &sink);
        const QString temp = recorder.getFileName();
        store(recorder, 1, 3);
        {
            // The limit is 168 + 1008 + 100 = 1276 bytes: three frames are in the file, and of the
            // fourth, which needs 336, only 100 fit.
            FileSizeLimit limit(168 + 3 * 336 + 100);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recording: frame not stored")));
            QVERIFY(!recorder.saveFrame(record(4).constData(), 328));
            // The part that was written is cut off, back to 1176 bytes. Left in place, it would
            // shift the frames stored later away from their positions.
            QCOMPARE(QFileInfo(temp).size(), qint64(168 + 3 * 336));
            // Each registration covers one message, so the second refused frame needs its own.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recording: frame not stored")));
            QVERIFY(!recorder.saveFrame(record(5).constData(), 328));
            QCOMPARE(QFileInfo(temp).size(), qint64(168 + 3 * 336));
        }
        // A frame that was not stored is not encoded either, which keeps the video in step with
        // the stream.
        QCOMPARE(sink.encodes.load(), 3);
        QVERIFY(recorder.isRecording());
        // A failed write does not end the recording. Once there is room again, frame 6 follows
        // frame 3 directly.
        QVERIFY(recorder.saveFrame(record(6).constData(), 328));
        ModalBoxWatcher watcher;
        const QString saved = recorder.finishRecording(tmp + QStringLiteral("/full.bin"));
        QCOMPARE(playedFrames(saved), QList<int>({1, 2, 3, 6}));
        // The user hears of the two frames that are missing.
        QCOMPARE(watcher.count(), 1);
        QVERIFY(watcher.last().text.startsWith(QStringLiteral("2 frames could not be stored")));
    }
#endif

    // A frame of another size than the header's would make the file
    // unplayable: it is not written, and the user learns of it.
    void framesOfAnotherSizeAreNotWritten()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(2056), &sink);
        const QByteArray raw = TestStreams::payload(1, 2056);
        QVERIFY(recorder->saveFrame(raw.constData(), 2056));
        // The frame size is fixed by the header for the whole recording. These two frames leave
        // the file at 168 + 2064 bytes and are not encoded.
        QVERIFY(!recorder->saveFrame(record(2).constData(), 328));
        QVERIFY(!recorder->saveFrame(record(3).constData(), 328));
        QCOMPARE(recorder->failureText(),
                 QStringLiteral("a frame of 328 bytes not stored, the recording holds frames of 2056 bytes"));
        QCOMPARE(QFileInfo(recorder->getFileName()).size(), qint64(168 + 2064));
        QCOMPARE(sink.encodes.load(), 1);

        int dialogsBeforeTheBox = -1;
        ModalBoxWatcher* seen = nullptr;
        // The callback needs the very watcher whose constructor it is passed to, so it goes
        // through a pointer set right afterwards. It notes how many dialogs had opened when the
        // box came: 0 means the box came first, and -1 would mean that no box came at all.
        ModalBoxWatcher watcher([&](QMessageBox*) { dialogsBeforeTheBox = seen->dialogsSeen(); });
        seen = &watcher;
        const QString name = home + QStringLiteral("/sizes");
        watcher.setDialogHandler([&](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        delete recorder;
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(dialogsBeforeTheBox, 0);
        QCOMPARE(watcher.last().text, QStringLiteral("2 frames were not stored: their size (328 bytes) is not the "
                                                     "recording's.\n\nThe file holds 1 whole frame."));
        // The refused frames have left no trace in the file: the reader accepts it and finds the
        // single frame of the right size.
        qPlaybackData reader(nullptr);
        QCOMPARE(reader.chooseFile(name + QStringLiteral(".bin")), name + QStringLiteral(".bin"));
        QCOMPARE(reader.getFrameCount(), 1);
    }

#ifdef Q_OS_UNIX
    // A frame that cannot be written says why in the system's words, and at
    // the end the user learns when storing ended and what the file holds,
    // before being asked for its name.
    void theSystemsReasonForAFailedFrame_data()
    {
        // The first column chooses how writing fails, the second whether a frame is stored
        // afterwards, and the third gives the system's error text, which differs between a full
        // device and a file size limit.
        QTest::addColumn<bool>("fullDevice");
        QTest::addColumn<bool>("resumes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << true << false << "No space left on device";
        QTest::newRow("file size limit") << false << false << "File too large";
        QTest::newRow("full disk, then space again") << true << true << "No space left on device";
    }
    void theSystemsReasonForAFailedFrame()
    {
        QFETCH(bool, fullDevice);
        QFETCH(bool, resumes);
        QFETCH(QString, reason);
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        store(*recorder, 1, 3);
        {
            // Only one of the two is created, as the row asks. Both live in this scope, so its end
            // takes the failure away before the file is measured and perhaps continued.
            std::unique_ptr<FullDevice> full;
            std::unique_ptr<FileSizeLimit> limit;
            if (fullDevice) {
                full = std::make_unique<FullDevice>(temp);
                QVERIFY(full->isActive());
            } else {
                limit = std::make_unique<FileSizeLimit>(168 + 3 * 336 + 100);
            }
            for (int k = 4; k <= 5; ++k) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recording: frame not stored")));
                // The full device cannot be cut back; the file behind it was never written.
                if (fullDevice)
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recording: cannot cut")));
                // Frames 4 and 5 both fail, so with resumes the final text speaks of two frames.
                QVERIFY(!recorder->saveFrame(record(k).constData(), 328));
            }
            QCOMPARE(recorder->failureText(), reason);
        }
        // 1176 bytes in each row: on the full device nothing reached the file, and under the size
        // limit the partial frame was cut off.
        QCOMPARE(QFileInfo(temp).size(), qint64(168 + 3 * 336));
        if (resumes)
            store(*recorder, 6, 6);

        // The row's tag makes the file name, so the rows do not save over each other; blanks in it
        // become underscores.
        const QString name = home + QStringLiteral("/full-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        int dialogsBeforeTheBox = -1;
        ModalBoxWatcher* seen = nullptr;
        ModalBoxWatcher watcher([&](QMessageBox*) { dialogsBeforeTheBox = seen->dialogsSeen(); });
        seen = &watcher;
        watcher.setDialogHandler([&](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, name)); });
        delete recorder;
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(dialogsBeforeTheBox, 0);
        const QString told = watcher.last().text;
        // The text depends on what happened after the failure: if a later frame was stored, the
        // box gives the number of lost frames and the time of the first; if not, the time when
        // storing ended. The last digit of the seconds is left open in both patterns, as it
        // depends on the speed of the run.
        if (resumes)
            QVERIFY2(told.startsWith(QStringLiteral("2 frames could not be stored, the first at 00:00:0")), qPrintable(told));
        else
            QVERIFY2(told.startsWith(QStringLiteral("Storing frames ended at 00:00:0")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral(" of the recording: ") + reason + QLatin1Char('.')), qPrintable(told));
        // Three frames came before the failure; with resumes, frame 6 is the fourth.
        QVERIFY2(told.endsWith(QStringLiteral("The file holds %1 whole frames.").arg(resumes ? 4 : 3)), qPrintable(told));
        QCOMPARE(playedFrames(name + QStringLiteral(".bin")), resumes ? QList<int>({1, 2, 3, 6}) : QList<int>({1, 2, 3}));
    }
#endif

    // The playback chooser lists "*.bin": a name typed with a dot of its
    // own still ends in ".bin", and its video is named after it.
    void aNameWithADotIsStillARecording()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        store(*recorder, 1, 2);
        ModalBoxWatcher watcher;
        // QFileDialog adds its default suffix only to a name that has none, and "2024" counts as
        // one. So the recorder itself has to add ".bin" to what the dialog returns.
        watcher.setDialogHandler([&](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, home + QStringLiteral("/trip.2024"))); });
        delete recorder;
        QCOMPARE(playedFrames(home + QStringLiteral("/trip.2024.bin")), QList<int>({1, 2}));
        QCOMPARE(sink.stops, QStringList {home + QStringLiteral("/trip.2024.avi")});
        QVERIFY(!QFile::exists(home + QStringLiteral("/trip.2024")));
    }

    // Where no dialog can be answered (the program ends on a signal): the
    // recording is closed whole where it grew, with its video, and nothing
    // is shown.
    void keptUnsavedWithoutADialog()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        store(*recorder, 1, 3);
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        // Returns the temporary name because the recording stays there. It also ends the
        // recording, so later frames are refused and the destructor finds nothing left to ask.
        QCOMPARE(recorder->keepUnsaved(), temp);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!recorder->saveFrame(record(4).constData(), 328));
        delete recorder;
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(watcher.dialogsSeen(), 0);
        QCOMPARE(playedFrames(temp), QList<int>({1, 2, 3}));
        QCOMPARE(sink.stops, QStringList {companionFile(temp, QStringLiteral("avi"))});

        // One without a frame leaves nothing.
        qRecordData empty(targetInfo(), &sink);
        const QString emptyFile = empty.getFileName();
        // An empty result says that there was nothing to keep. Unlike the destructor, keepUnsaved
        // shows no box about the missing frames.
        QVERIFY(empty.keepUnsaved().isEmpty());
        QVERIFY(!QFile::exists(emptyFile));
        QCOMPARE(watcher.count(), 0);
    }

    // The program told to end while the save dialog is open: the dialog
    // closes unanswered, and the recording is kept, not discarded.
    void keptUnsavedWhileTheSaveDialogIsOpen()
    {
        FakeCameraSink sink;
        auto* recorder = new qRecordData(targetInfo(), &sink);
        const QString temp = recorder->getFileName();
        store(*recorder, 1, 2);
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&](QDialog* dialog) {
            // Called in the middle of finishRecording, which is still waiting for the dialog, it
            // cannot name a file yet and returns an empty string. It does change what the
            // rejection on the next line means: the recording is kept instead of discarded, and
            // finishRecording returns the temporary name.
            QVERIFY(recorder->keepUnsaved().isEmpty());
            dialog->reject();
        });
        QCOMPARE(recorder->finishRecording(QString()), temp);
        QCOMPARE(watcher.dialogsSeen(), 1);
        QCOMPARE(playedFrames(temp), QList<int>({1, 2}));
        QCOMPARE(sink.stops, QStringList {companionFile(temp, QStringLiteral("avi"))});
        delete recorder;
        QCOMPARE(watcher.dialogsSeen(), 1);
    }

    // Frames keep coming from the acquisition thread while the GUI thread
    // ends the recording: each frame is either whole in the file or refused.
    void finishingWhileFramesArrive()
    {
        FakeCameraSink sink;
        qRecordData recorder(targetInfo(), &sink);
        std::atomic<int> stored {0};
        std::atomic<bool> refused {false};
        std::thread acquisition([&] {
            // The thread stops at the first refusal. The upper bound lets it end even if no frame
            // is ever refused.
            for (int k = 1; k <= 100000 && !refused; ++k) {
                if (recorder.saveFrame(record(k).constData(), 328))
                    ++stored;
                else
                    refused = true;
            }
        });
        // Waits until recording is well under way, so that finishRecording meets a thread that is
        // busy storing.
        QTRY_VERIFY_WITH_TIMEOUT(stored >= 20, 10000);
        const QString saved = recorder.finishRecording(tmp + QStringLiteral("/busy.bin"));
        // The counters are read only after the thread has ended, since it may still be counting a
        // frame stored just before the finish.
        acquisition.join();
        QVERIFY(refused);
        const QList<int> frames = playedFrames(saved);
        // Equal numbers mean that no frame was reported as stored and then lost, and none was
        // written but refused. The loop below shows that they are the right ones, without gaps and
        // in order.
        QCOMPARE(frames.size(), stored.load());
        QCOMPARE(sink.encodes.load(), stored.load());
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i], i + 1);
    }
};

// A class with Q_OBJECT in a source file needs moc's output included in that same file, after the
// class definition.
RECORDING_TEST_MAIN(TestRecorder)
#include "tst_recorder.moc"

// Recordings left behind by a viewer that ended without saving them: which
// are offered at the next start, what the offer says, and what "Save As...",
// "Discard" and "Later" do with the stream file and its video.
#include "FileDialogs.h"
#include "ModalBoxWatcher.h"
#include "PlayedFrames.h"
#include "RecordingTestEnv.h"
#include "TestStreams.h"

#include "CompanionFile.h"
#include "UnsavedRecordings.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include <QDateTime>
#include <QPushButton>
#include <QtTest>

namespace {

// Answers every offer with the button of this text.
std::function<void(QMessageBox*)> answer(const QString& text)
{
    return [text](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                box->setDefaultButton(qobject_cast<QPushButton*>(button));
        }
    };
}

// Stands in for the camera side, which writes a cut video again whole:
// here its bytes behind a mark, or a refusal with `refusal` as the reason.
struct RewriteStandIn {
    QStringList from;
    QString refusal;
    VideoRewrite rewrite()
    {
        return [this](const QString& video, const QString& to, QString* why) {
            from << video;
            if (!refusal.isEmpty()) {
                *why = refusal;
                return false;
            }
            QFile in(video);
            QFile out(to);
            return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)
                   && out.write("rewritten: " + in.readAll()) > 0;
        };
    }
};

QStringList buttonsOf(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

class TestUnsavedRecordings : public QObject
{
    Q_OBJECT

    QString unsaved = RecordingTestEnv::unsaved();
    QString home = RecordingTestEnv::path("home");

    QString left(const char* name, const QByteArray& bytes)
    {
        const QString path = unsaved + QLatin1Char('/') + QLatin1String(name);
        TestStreams::write(path, bytes);
        return path;
    }
    static QString growingVideo(const QString& streamFile, const char* unique)
    {
        return growingVideoTemplate(streamFile).replace(QStringLiteral("XXXXXX"), QLatin1String(unique));
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void init()
    {
        QDir(unsaved).removeRecursively();
        QDir().mkpath(unsaved);
        QDir(home + QStringLiteral("/saved")).removeRecursively();
        QDir().mkpath(home + QStringLiteral("/saved"));
    }

    // "Save As...": the whole frames go where the user says, the video goes
    // beside them (one that was cut off written again whole, one closed whole
    // as it is), and nothing is left behind.
    void savedWithItsVideo_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("closedWhole");
        QTest::addColumn<QString>("said");
        QTest::newRow("closed whole") << 5 << 0 << true << "5 whole frames, with its video.";
        QTest::newRow("cut off within a frame") << 4 << 100 << false
                                                << "Its last frame was cut off (100 bytes): only the whole frames before it are kept.";
        QTest::newRow("one frame and one byte") << 1 << 1 << false << "1 whole frame, with its video.";
    }
    void savedWithItsVideo()
    {
        QFETCH(int, frames);
        QFETCH(int, cut);
        QFETCH(bool, closedWhole);
        QFETCH(QString, said);
        const QString stream =
            left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, frames + 1).left(168 + frames * 336 + cut));
        // A cut recording still has the video files it grew in: the newest
        // is the last camera's.
        QString video = companionFile(stream, QStringLiteral("avi"));
        if (!closedWhole) {
            const QString older = growingVideo(stream, "aaaaaa");
            video = growingVideo(stream, "bbbbbb");
            TestStreams::write(older, "the camera used first");
            QFile aged(older);
            QVERIFY(aged.open(QIODevice::ReadWrite));
            QVERIFY(aged.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        TestStreams::write(video, "the video");

        QString text, informative;
        QStringList buttons;
        ModalBoxWatcher watcher([&](QMessageBox* box) {
            buttons = buttonsOf(box);
            text = box->text();
        });
        const QString target = home + QStringLiteral("/saved/trip");
        watcher.setDialogHandler([&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose file name for stream data..."));
            QVERIFY(answerFileDialog(dialog, target));
        });
        RewriteStandIn rewrite;
        UnsavedRecordings::offer(rewrite.rewrite());
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().title, QStringLiteral("Vistrel - VRD-5300"));
        QCOMPARE(buttons, (QStringList {"Discard", "Later", "Save As..."}));
        QVERIFY2(text.contains(QDir::toNativeSeparators(stream)), qPrintable(text));
        QVERIFY2(text.contains(said), qPrintable(text));
        QCOMPARE(watcher.dialogsSeen(), 1);

        QList<int> all;
        for (int k = 1; k <= frames; ++k)
            all << k;
        QCOMPARE(playedFrames(target + QStringLiteral(".bin")), all);
        QCOMPARE(contentOf(target + QStringLiteral(".avi")),
                 QByteArray(closedWhole ? "the video" : "rewritten: the video"));
        QCOMPARE(rewrite.from, closedWhole ? QStringList() : QStringList {video});
        QCOMPARE(filesIn(unsaved), QStringList());
        // Nothing left: the next start offers nothing.
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
    }

    // A cut video that cannot be written again whole is saved as it was
    // left, and the user learns that it may not play in step, and why.
    void aVideoThatCannotBeMadeWholeIsSavedAsItWasLeft()
    {
        const QString stream = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 3));
        TestStreams::write(growingVideo(stream, "aaaaaa"), "the video");
        ModalBoxWatcher watcher;
        const QString target = home + QStringLiteral("/saved/trip.bin");
        watcher.setDialogHandler([&](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, target)); });
        RewriteStandIn rewrite;
        rewrite.refusal = QStringLiteral("it holds no picture that can be shown");
        UnsavedRecordings::offer(rewrite.rewrite());
        QCOMPARE(watcher.count(), 2);
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        const QString video = home + QStringLiteral("/saved/trip.avi");
        for (const QString& said : {rewrite.refusal, QDir::toNativeSeparators(video), QStringLiteral("may not play in step")})
            QVERIFY2(watcher.last().text.contains(said), qPrintable(watcher.last().text));
        QCOMPARE(contentOf(video), QByteArray("the video"));
        QCOMPARE(playedFrames(target), QList<int>({1, 2, 3}));
        QCOMPARE(filesIn(unsaved), QStringList());
    }

    void discardRemovesItAndItsVideos()
    {
        const QString stream = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 3));
        TestStreams::write(growingVideo(stream, "aaaaaa"), "v1");
        TestStreams::write(growingVideo(stream, "bbbbbb"), "v2");
        const QString other = left("20240503_130000_5300_dataStream-other.avi", "not its video");
        ModalBoxWatcher watcher(answer(QStringLiteral("Discard")));
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(filesIn(unsaved), QStringList {QFileInfo(other).fileName()});
    }

    // "Later", or no name in the save dialog: kept, and offered again at
    // the next start.
    void keptForLater_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Later") << "Later";
        QTest::newRow("Save As..., then cancelled") << "Save As...";
    }
    void keptForLater()
    {
        QFETCH(QString, button);
        const QString stream = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 3));
        const QByteArray before = contentOf(stream);
        ModalBoxWatcher watcher(answer(button));
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(contentOf(stream), before);
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 2);
    }

    // Offered one after the other, oldest first.
    void everyRecordingLeftIsOffered()
    {
        const QString a = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 2));
        const QString b = left("20240504_080000_5300_dataStream.bin", TestStreams::file(2056, 1));
        ModalBoxWatcher watcher(answer(QStringLiteral("Later")));
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 2);
        QVERIFY(watcher.boxes().at(0).text.contains(QFileInfo(a).fileName()));
        QVERIFY(watcher.boxes().at(1).text.contains(QFileInfo(b).fileName()));
    }

    // What a viewer running now records is not offered to another one.
    void aRecordingStillRunningIsNotOffered()
    {
        qRecordData recorder(PlaybackSystemInfo::forViewerRecording(328), nullptr);
        const QByteArray frame = TestStreams::payload(1, 328);
        QVERIFY(recorder.saveFrame(frame.constData(), 328));
        ModalBoxWatcher watcher(answer(QStringLiteral("Discard")));
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 0);
        QVERIFY(QFile::exists(recorder.getFileName()));
        QCOMPARE(recorder.keepUnsaved(), recorder.getFileName());
        // Once the viewer that recorded it has let go of it, it is.
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
    }

    // A viewer killed while recording leaves its mark behind; the process is
    // gone, so the recording is offered all the same.
    void theMarkOfAViewerThatIsGoneDoesNotHideIt()
    {
        const QString stream = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 2));
        QByteArray mark;
        {
            // A mark as this process makes it, then with the number of a
            // process that has ended.
            const auto mine = UnsavedRecordings::markInUse(stream);
            QVERIFY(mine);
            mark = contentOf(stream + QStringLiteral(".lock"));
        }
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        mark = QByteArray::number(pid) + mark.mid(mark.indexOf('\n'));
        TestStreams::write(stream + QStringLiteral(".lock"), mark);
        ModalBoxWatcher watcher(answer(QStringLiteral("Later")));
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
    }

    // A recording that ended before its first frame was whole holds nothing
    // to save: it goes without a word. A file that is not a recording of
    // this viewer is offered as it is, never deleted unasked.
    void whatIsOfferedAndWhatGoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("said");
        QTest::newRow("a header alone") << TestStreams::header(328) << false << "";
        QTest::newRow("the header cut") << TestStreams::header(328).left(100) << true << "It cannot be played: It is shorter";
        QTest::newRow("within the first frame") << TestStreams::file(328, 1).left(168 + 30) << false << "";
        QTest::newRow("not a stream file") << QByteArray(4000, 'x') << true << "It cannot be played: Its header is damaged";
    }
    void whatIsOfferedAndWhatGoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, offered);
        QFETCH(QString, said);
        const QString stream = left("20240503_120000_5300_dataStream.bin", bytes);
        TestStreams::write(growingVideo(stream, "aaaaaa"), "an empty video");
        ModalBoxWatcher watcher(answer(QStringLiteral("Later")));
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), offered ? 1 : 0);
        QCOMPARE(QFile::exists(stream), offered);
        if (offered)
            QVERIFY2(watcher.last().text.contains(said), qPrintable(watcher.last().text));
    }

    // The user's name may not be reachable: the recording stays where it
    // is, and the user reads why.
    void aFailedSaveKeepsItUnsaved()
    {
        const QString stream = left("20240503_120000_5300_dataStream.bin", TestStreams::file(328, 3));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            // A folder that exists now and is gone when the file is moved.
            const QString doomed = home + QStringLiteral("/doomed");
            QDir().mkpath(doomed);
            QVERIFY(answerFileDialog(files, doomed + QStringLiteral("/x.bin")));
            QDir(doomed).removeRecursively();
        });
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 2);
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        QVERIFY2(watcher.last().text.contains(QDir::toNativeSeparators(stream)), qPrintable(watcher.last().text));
        QCOMPARE(playedFrames(stream), QList<int>({1, 2, 3}));
    }
};

RECORDING_TEST_MAIN(TestUnsavedRecordings)
#include "tst_unsavedrecordings.moc"

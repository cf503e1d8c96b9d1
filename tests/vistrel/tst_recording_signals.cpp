// A recording that the program's end cuts short survives: SIGTERM ends a
// recording viewer in order, its stream file whole in the folder of unsaved
// recordings; SIGKILL leaves the file as it was; and the next start offers
// it. Real viewer processes against the simulated module, on a (virtual)
// display, and the same ending in this process where a dialog is open.
#include "TerminationSignals.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "serialportlist.h"
#include "UnsavedRecordings.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include "ModalBoxWatcher.h"
#include "SimModule.h"
#include "recording/FileDialogs.h"
#include "recording/RecordingTestEnv.h"
#include "recording/TestStreams.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

QStringList streamFilesIn(const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

// The frames of a stream file as the reader plays them; -1 when refused.
int wholeFrames(const QString& path, qint64* cut = nullptr)
{
    qPlaybackData reader(nullptr);
    if (reader.chooseFile(path) != path)
        return -1;
    if (cut)
        *cut = reader.getCutBytes();
    return reader.getFrameCount();
}

uint32_t headerFrameSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(168);
    return header.size() == 168 ? qFromLittleEndian<uint32_t>(header.constData() + 72) : 0;
}

// Runs the answer once for each modal widget that comes up, without
// touching it otherwise (as a user who is not there).
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget*)> onModal)
        : m_onModal(std::move(onModal))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_seen) {
                m_seen = modal;
                ++m_count;
                m_onModal(modal);
            }
        });
        m_timer.start();
    }
    int count() const { return m_count; }

private:
    std::function<void(QWidget*)> m_onModal;
    QPointer<QWidget> m_seen;
    QTimer m_timer;
    int m_count = 0;
};

} // namespace

class TestRecordingSignals : public QObject
{
    Q_OBJECT

    QString unsaved;
    std::unique_ptr<SimModule> sim;

    // A viewer as the user starts it, in the test's folders; with `port`,
    // connected to it and recording from its start.
    std::unique_ptr<QProcess> startViewer(const QString& port = QString())
    {
        auto viewer = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                 "QT_QPA_PLATFORMTHEME", "QT_XCB_GL_INTEGRATION"})
            env.insert(QLatin1String(name), qEnvironmentVariable(name));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!port.isEmpty())
            env.insert(QStringLiteral("VISTREL_TEST_RECORD_PORT"), port);
        viewer->setProcessEnvironment(env);
        viewer->setProcessChannelMode(QProcess::SeparateChannels);
        viewer->start(QStringLiteral(VISTREL_PATH), QStringList());
        return viewer;
    }
    // A viewer that records from the simulated module, once its stream
    // file holds ten frames; `file` names it.
    std::unique_ptr<QProcess> recordingViewer(QString* file)
    {
        auto viewer = startViewer(sim->portName());
        if (!viewer->waitForStarted(10000))
            return viewer;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && viewer->state() == QProcess::Running) {
            const QStringList files = streamFilesIn(unsaved);
            if (files.size() == 1 && QFileInfo(files.first()).size() >= 168 + 10 * 336) {
                *file = files.first();
                break;
            }
            QTest::qWait(50);
        }
        return viewer;
    }
    // Starts the viewer again: it offers what was left, and is ended on a
    // signal while the offer is open, which keeps it.
    void offeredAtTheNextStart(const QString& file)
    {
        auto viewer = startViewer();
        QVERIFY(viewer->waitForStarted(10000));
        const QByteArray said = "Recording left unsaved by an earlier run: " + QDir::toNativeSeparators(file).toUtf8();
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        while (!err.contains(said) && clock.elapsed() < 60000 && viewer->state() == QProcess::Running) {
            viewer->waitForReadyRead(200);
            err += viewer->readAllStandardError();
        }
        QVERIFY2(err.contains(said), err.constData());
        ::kill(pid_t(viewer->processId()), SIGTERM);
        QVERIFY(viewer->waitForFinished(30000));
        QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer->exitCode(), 0);
        QVERIFY(QFile::exists(file));
    }
    // The offer as this process makes it at its start: the three answers,
    // and "Save As..." keeps the whole frames.
    void savedFromTheOffer(const QString& file, int frames)
    {
        QStringList buttons;
        QString text;
        ModalBoxWatcher watcher([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            text = box->text();
        });
        const QString target = RecordingTestEnv::path("home") + QStringLiteral("/recovered-")
                               + QString::number(QDateTime::currentMSecsSinceEpoch());
        watcher.setDialogHandler([target](QDialog* dialog) { QVERIFY(answerFileDialog(dialog, target)); });
        UnsavedRecordings::offer();
        QCOMPARE(watcher.count(), 1);
        buttons.sort();
        QCOMPARE(buttons, (QStringList {"Discard", "Later", "Save As..."}));
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("%1 whole frames").arg(frames)), qPrintable(text));
        qint64 cut = -1;
        QCOMPARE(wholeFrames(target + QStringLiteral(".bin"), &cut), frames);
        QCOMPARE(cut, qint64(0));
        QVERIFY(streamFilesIn(unsaved).isEmpty());
    }
    // After QApplication::exit no event loop runs until the application's
    // own has run again.
    static void resumeAfterExit()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    std::unique_ptr<MainWindow> recordingWindow(ModalBoxWatcher& watcher, TerminationSignals& endings)
    {
        auto window = std::make_unique<MainWindow>();
        connect(&endings, &TerminationSignals::signalTerminationRequested, window.get(),
                &MainWindow::slotTerminationRequested);
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        window->findChild<QAction*>(QStringLiteral("actionRecord"))->trigger();
        return window;
    }

private slots:
    void initTestCase()
    {
        // The folder of unsaved recordings as the viewer names it.
        QCoreApplication::setApplicationName(QStringLiteral("vistrel"));
        unsaved = RecordingTestEnv::unsaved();
        QVERIFY(unsaved.startsWith(RecordingTestEnv::path("data")));
    }
    void init()
    {
        QDir(unsaved).removeRecursively();
        sim = std::make_unique<SimModule>();
        QVERIFY(sim->start());
        QVERIFY(sim->ok(QStringLiteral("set targets 4")));
        const QString port = sim->portName();
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });
    }
    void cleanup()
    {
        SerialPortList::setEnumerator({});
        sim.reset();
    }

    void sigtermKeepsTheRecordingWhole()
    {
        QString file;
        auto viewer = recordingViewer(&file);
        QVERIFY2(!file.isEmpty(), viewer->readAllStandardError().constData());
        ::kill(pid_t(viewer->processId()), SIGTERM);
        QVERIFY(viewer->waitForFinished(30000));
        QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer->exitCode(), 0);
        QVERIFY2(viewer->readAllStandardError().contains("Recording kept unsaved as"), "no word of the recording");

        // Whole: the header's frame size, and nothing but whole frames.
        QCOMPARE(streamFilesIn(unsaved), QStringList {file});
        QCOMPARE(headerFrameSize(file), 328u);
        const qint64 size = QFileInfo(file).size();
        QCOMPARE((size - 168) % 336, qint64(0));
        const int frames = int((size - 168) / 336);
        qint64 cut = -1;
        QCOMPARE(wholeFrames(file, &cut), frames);
        QCOMPARE(cut, qint64(0));

        offeredAtTheNextStart(file);
        savedFromTheOffer(file, frames);
    }

    // Killed outright (and the last frame only half on the disk, as a power
    // loss leaves it): the whole frames are offered at the next start.
    void sigkillLeavesTheWholeFramesToOffer()
    {
        QString file;
        auto viewer = recordingViewer(&file);
        QVERIFY2(!file.isEmpty(), viewer->readAllStandardError().constData());
        ::kill(pid_t(viewer->processId()), SIGKILL);
        QVERIFY(viewer->waitForFinished(30000));
        QCOMPARE(viewer->exitStatus(), QProcess::CrashExit);

        const qint64 size = QFileInfo(file).size();
        QVERIFY(QFile::resize(file, size - 100));
        const int frames = int((size - 100 - 168) / 336);
        qint64 cut = -1;
        QCOMPARE(wholeFrames(file, &cut), frames);
        QCOMPARE(cut, qint64(336 - 100));

        offeredAtTheNextStart(file);
        savedFromTheOffer(file, frames);
    }

    // The same ending in this process, with no dialog open and with the save
    // dialog open: nobody answers, and the recording is kept, not discarded.
    void aSignalEndsTheWindowWithoutAnswers_data()
    {
        QTest::addColumn<bool>("stopping");
        QTest::newRow("recording") << false;
        QTest::newRow("in the save dialog") << true;
    }
    void aSignalEndsTheWindowWithoutAnswers()
    {
        QFETCH(bool, stopping);
        TerminationSignals endings;
        QVERIFY(endings.isInstalled());
        ModalBoxWatcher watcher;
        auto window = recordingWindow(watcher, endings);
        QVERIFY(window->recorder);
        const QString file = window->recorder->getFileName();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() >= 168 + 5 * 336, 20000);

        QSignalSpy asked(&endings, &TerminationSignals::signalTerminationRequested);
        if (stopping) {
            watcher.setDialogHandler([](QDialog*) { std::raise(SIGTERM); });
            window->findChild<QAction*>(QStringLiteral("actionRecord"))->trigger();
        } else {
            std::raise(SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(!window->recorder, 10000);
        }
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toInt(), int(SIGTERM));
        QVERIFY(!window->recorder);
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("actionRecord"))->isChecked());
        QCOMPARE(watcher.count(), 0);
        window.reset();
        resumeAfterExit();

        QCOMPARE(streamFilesIn(unsaved), QStringList {file});
        qint64 cut = -1;
        QVERIFY(wholeFrames(file, &cut) >= 5);
        QCOMPARE(cut, qint64(0));
    }

    // The offer itself, or its save dialog, left unanswered by the program's
    // end: the recording stays for the next start.
    void aSignalDuringTheOfferKeepsTheRecording_data()
    {
        QTest::addColumn<bool>("inTheSaveDialog");
        QTest::newRow("the offer") << false;
        QTest::newRow("its save dialog") << true;
    }
    void aSignalDuringTheOfferKeepsTheRecording()
    {
        QFETCH(bool, inTheSaveDialog);
        QDir().mkpath(unsaved);
        const QString file = unsaved + QStringLiteral("/20240503_120000_5300_dataStream.bin");
        QVERIFY(TestStreams::write(file, TestStreams::file(328, 3)));
        TerminationSignals endings;
        MainWindow window;
        connect(&endings, &TerminationSignals::signalTerminationRequested, &window, &MainWindow::slotTerminationRequested);
        ModalWatch watch([inTheSaveDialog](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && inTheSaveDialog) {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QLatin1String("Save As..."))
                        button->click();
                }
                return;
            }
            std::raise(SIGTERM);
        });
        UnsavedRecordings::offer();
        QCOMPARE(watch.count(), inTheSaveDialog ? 2 : 1);
        resumeAfterExit();
        QCOMPARE(wholeFrames(file), 3);
    }
};

RECORDING_TEST_MAIN(TestRecordingSignals)
#include "tst_recording_signals.moc"

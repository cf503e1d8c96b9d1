#include "FirmwareUpdate.h"
#include "firmwareUpdateThread.h"
#include "ModalBoxWatcher.h"
#include "NamedChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers the window's file questions without dialogs.
class TestFirmwareUpdate : public FirmwareUpdate
{
public:
    // An answer left empty acts like a cancelled question; cancelledFlasherQuestionStartsNothing()
    // relies on that for the flasher.
    QString firmwareAnswer;
    QString flasherAnswer;
    QString candidate = FirmwareUpdate::defaultFlasherPath();
    int firmwareAsked = 0;
    int flasherAsked = 0;
    // The folder passed with the latest firmware question, so a test can tell where the dialog
    // would have opened.
    QString firmwareStartFolder;

protected:
    QString askFirmwareFile(const QString& startFolder) override
    {
        ++firmwareAsked;
        firmwareStartFolder = startFolder;
        return firmwareAnswer;
    }
    QString askFlasherProgram() override
    {
        ++flasherAsked;
        return flasherAnswer;
    }
    QString flasherCandidate() const override { return candidate; }
};

// What a worker reported, received in this thread as the window receives it.
struct Results {
    // Receiver of both connections. It lives in the thread that creates Results, so signals sent
    // by the worker are queued to that thread and the lists are touched there alone.
    QObject context;
    QList<quint32> progress;
    QList<bool> success;
    QStringList messages;

    // The lambdas keep a pointer to this object, so it has to stay where it is; the QObject member
    // rules out copies. Tests declare it after the worker and before start(), so no signal is
    // missed and the connections go away before the worker does.
    explicit Results(firmwareUpdateThread& t)
    {
        QObject::connect(&t, &firmwareUpdateThread::signalSetProgessBar, &context,
                         [this](quint32 step) { progress << step; });
        QObject::connect(&t, &firmwareUpdateThread::signalFirmwareUpdateSuccess, &context,
                         [this](bool ok, const QString& message) {
                             success << ok;
                             messages << message;
                         });
    }
    // Returns true when the worker ended in time and reported exactly one result; a second result
    // fails as well as none.
    bool waitFor(firmwareUpdateThread& t)
    {
        // Blocks without running the event loop, so the signals are still queued when it returns.
        // The loop below delivers them, for up to 500 rounds of 10 ms, about 5 s. Progress was
        // queued before the result and is therefore complete once the result is in.
        if (!t.wait(30000))
            return false;
        // The result is the worker's last signal; it is queued to this thread.
        for (int i = 0; i < 500 && success.isEmpty(); ++i)
            QTest::qWait(10);
        return success.size() == 1;
    }
};

QString standin()
{
    return FirmwareUpdate::defaultFlasherPath();
}

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around every test slot. For a slot
// with a _data function they run around each row, so rows share no files either.
class tst_FirmwareUpdate : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> tmp;
    QString oldCwd;
    QString firmware;

    // Chooses the firmware and starts flashing on `port`.
    void startFlash(TestFirmwareUpdate& w, const QString& port)
    {
        // The answer has to be in place before the first click, because the window asks during
        // that click. Choosing a file is also what enables the flash button; a click on a disabled
        // button would do nothing.
        w.firmwareAnswer = firmware;
        w.setComPort(port);
        w.show();
        QTest::mouseClick(child<QPushButton>(&w, "pushbuttonFirmware"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "pushButtonFlashFirmware"), Qt::LeftButton);
    }

    // Flashes and returns when the result box has been answered; `atBox`
    // runs while the box is up.
    SeenBox flashOnce(TestFirmwareUpdate& w, const QString& port, std::function<void()> atBox = {})
    {
        // Exists before the clicks, so it is already watching when the box comes up. The callback
        // runs while the box is open, the only time to see the final bar and status text, since
        // the window resets them afterwards.
        ModalBoxWatcher boxes([&](QMessageBox*) {
            if (atBox)
                atBox();
        });
        startFlash(w, port);
        // On failure the macro leaves its function with a plain return, which a function returning
        // SeenBox cannot contain. The lambda gives it a void function to leave.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 30000); }();
        return boxes.last();
    }

    int bar(TestFirmwareUpdate& w) { return child<QProgressBar>(&w, "progressBarFlashSensor")->value(); }

    // Reads the log from the test's folder, which is also the working directory. A log that cannot
    // be opened reads as empty.
    QByteArray log() const
    {
        QFile f(tmp->filePath(QStringLiteral("Firmwareupdate.log")));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

private slots:
    void initTestCase()
    {
        // The settings are looked up under the application name, so it is fixed before any window
        // or QSettings object exists.
        QCoreApplication::setApplicationName(QStringLiteral("tst_FirmwareUpdate"));
        QVERIFY2(QFileInfo(standin()).isExecutable(), qPrintable(standin()));
        oldCwd = QDir::currentPath();
    }

    void init()
    {
        tmp.reset(new QTemporaryDir);
        QVERIFY(tmp->isValid());
        // Settings and the log stay inside this test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp->filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp->filePath(QStringLiteral("settings")));
        // The tests expect the log in the working directory, so this keeps it apart from the logs
        // of other tests.
        QDir::setCurrent(tmp->path());
        // The blanks in the folder and file names are deliberate: they show up any place where the
        // path would be split into several arguments.
        QDir(tmp->path()).mkpath(QStringLiteral("fw dir"));
        firmware = tmp->filePath(QStringLiteral("fw dir/module firmware.bin"));
        QFile f(firmware);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
        f.close();
        qunsetenv("VRD5300_STANDIN_SCRIPT");
        qputenv("VRD5300_STANDIN_ARGS", tmp->filePath(QStringLiteral("args.txt")).toLocal8Bit());
    }

    void cleanup()
    {
        // Leaves the folder before it is deleted; the process would otherwise be in a directory
        // that no longer exists, and some systems refuse to remove a current directory.
        QDir::setCurrent(oldCwd);
        tmp.reset();
    }

    void splitsOutputLikeTheFlasherEndsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("steps");
        QTest::newRow("two blocks and done") << QByteArray("... block 1\r\n... block 2\r\nDone\r\n") << 2;
        // The last part counts even though no CR LF follows it, so "erasing" and "... block 1"
        // give 2.
        QTest::newRow("other lines count") << QByteArray("erasing\r\n... block 1") << 2;
        QTest::newRow("empty parts skipped") << QByteArray("\r\n\r\n") << 0;
        // The length of 9 is needed because the constructor would otherwise stop at the NUL. Of
        // the parts only "a" and "b" count: "c" and also "d" on the next line lie behind the NUL.
        QTest::newRow("text after NUL ignored") << QByteArray("a\r\nb\0c\r\nd", 9) << 2;
        QTest::newRow("bare LF is not a line end") << QByteArray("a\nb\r\n") << 1;
        // Neither line is progress, although neither is exactly "Done".
        QTest::newRow("Done variants") << QByteArray("Done.\r\nDonel\r\n") << 0;
    }
    void splitsOutputLikeTheFlasherEndsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, steps);
        QCOMPARE(firmwareUpdateThread::progressSteps(bytes), steps);
    }

    void errorTextIsLastPart()
    {
        // The text after the last CR LF is what the user gets to see as the error. Output that
        // ends in CR LF therefore yields an empty last part, not the last line with words in it.
        QCOMPARE(firmwareUpdateThread::splitOutput("first\r\nsecond").constLast(), QStringLiteral("second"));
        QCOMPARE(firmwareUpdateThread::splitOutput("first\r\n").constLast(), QString());
    }

    void firmwareFolder_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("storedExists");
        QTest::addColumn<bool>("defaultExists");
        QTest::addColumn<QString>("expected");
        // The rows fix an order that is easy to get wrong. A stored folder that is gone leads to
        // the home folder even if the default folder exists, while a stored folder that does exist
        // gives way to the default folder. The stored one is used only when it exists and the
        // default does not.
        QTest::newRow("none, default") << false << false << true << "default";
        QTest::newRow("none, no default") << false << false << false << "home";
        QTest::newRow("stored gone, default there") << true << false << true << "home";
        QTest::newRow("stored gone") << true << false << false << "home";
        QTest::newRow("stored, default there") << true << true << true << "default";
        QTest::newRow("stored only") << true << true << false << "stored";
    }
    void firmwareFolder()
    {
        QFETCH(bool, stored);
        QFETCH(bool, storedExists);
        QFETCH(bool, defaultExists);
        QFETCH(QString, expected);
        const QString defaultFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Firmware_Updates");
        // The default folder lies beside the test program, outside the temporary folder, so
        // cleanup() does not remove it and each row has to begin by clearing it. rmdir removes it
        // only when empty.
        QDir().rmdir(defaultFolder);
        if (defaultExists)
            QVERIFY(QDir().mkpath(defaultFolder));
        const QString storedFolder = tmp->filePath(storedExists ? QStringLiteral("fw dir") : QStringLiteral("gone"));
        QSettings settings(QStringLiteral("Korvalis GmbH"), QCoreApplication::applicationName());
        settings.clear();
        if (stored)
            settings.setValue(QStringLiteral("FirmwarePath"), storedFolder);
        settings.sync();
        const QString folder = FirmwareUpdate::firmwareDirectory();
        // Comes before the comparisons because a failing QCOMPARE returns at once. A folder left
        // behind would win over the stored one in later calls of firmwareDirectory().
        QDir().rmdir(defaultFolder);
        if (expected == QLatin1String("default"))
            QCOMPARE(folder, defaultFolder);
        else if (expected == QLatin1String("home"))
            QCOMPARE(folder, QDir::homePath());
        else
            QCOMPARE(folder, storedFolder);
    }

    void choosingTheFileRemembersItsFolder()
    {
        TestFirmwareUpdate w;
        auto* flash = child<QPushButton>(&w, "pushButtonFlashFirmware");
        QVERIFY(!flash->isEnabled());
        // A name that does not belong to an existing file is turned down: the flash button stays
        // disabled and no name is shown.
        w.firmwareAnswer = tmp->filePath(QStringLiteral("missing.bin"));
        QTest::mouseClick(child<QPushButton>(&w, "pushbuttonFirmware"), Qt::LeftButton);
        QVERIFY(!flash->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "lineEditFirmware")->text(), QString());

        w.firmwareAnswer = firmware;
        QTest::mouseClick(child<QPushButton>(&w, "pushbuttonFirmware"), Qt::LeftButton);
        QVERIFY(flash->isEnabled());
        // The field shows the bare file name, while the settings below receive the folder without
        // it.
        QCOMPARE(child<QLineEdit>(&w, "lineEditFirmware")->text(), QStringLiteral("module firmware.bin"));
        QSettings settings(QStringLiteral("Korvalis GmbH"), QCoreApplication::applicationName());
        QCOMPARE(settings.value(QStringLiteral("FirmwarePath")).toString(), tmp->filePath(QStringLiteral("fw dir")));
        // The next dialog starts there.
        QTest::mouseClick(child<QPushButton>(&w, "pushbuttonFirmware"), Qt::LeftButton);
        QCOMPARE(w.firmwareStartFolder, tmp->filePath(QStringLiteral("fw dir")));
    }

    void successfulRun()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "out Connecting\\r\\n|blocks 3|out Done\\r\\n|exit 0");
        TestFirmwareUpdate w;
        int barAtBox = -1;
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyUSB 0"), [&] { barAtBox = bar(w); });
        QCOMPARE(box.text, QStringLiteral("<b>Firmware Update successful !!!<b>"));
        QCOMPARE(box.informativeText, QString());
        // 200 is the full bar, reached on success. It was read while the box was up, as the bar is
        // back at 0 further down.
        QCOMPARE(barAtBox, 200);

        // Arguments as single words, even with blanks in them.
        QFile args(tmp->filePath(QStringLiteral("args.txt")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"-c", "/dev/ttyUSB 0", "-f", firmware, "-b", "True"}));

        // Closed and reset after the box: the chosen file is forgotten.
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!w.isFlashing());
        QCOMPARE(child<QLineEdit>(&w, "lineEditFirmware")->text(), QString());
        QVERIFY(!child<QPushButton>(&w, "pushButtonFlashFirmware")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "pushbuttonFirmware")->isEnabled());
        QCOMPARE(child<QProgressBar>(&w, "progressBarFlashSensor")->value(), 0);
        QCOMPARE(child<QLabel>(&w, "labelStatusFlashing")->text(), QString());

        // The log: a time-stamp line, then each read of standard output and a line feed.
        const QByteArray text = log();
        QRegularExpression stamp(QStringLiteral("^\n\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\r\n"));
        QVERIFY2(stamp.match(QString::fromLatin1(text)).hasMatch(), text.constData());
        // The stamp line starts with a bare line feed and ends with the first CR LF, so the body
        // begins two bytes after that CR. As the whole body is compared, a second stamp would fail
        // the test.
        QByteArray body = text.mid(text.indexOf("\r\n") + 2);
        body.replace("\n", ""); // one line feed after each read, however the reads fell
        body.replace("\r", "");
        QCOMPARE(body, QByteArray("Connecting... block 1... block 2... block 3Done"));
    }

    void statusTextWhileBoxIsUp_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("exit 0") << QByteArray("blocks 1|exit 0") << true << "firmware successfully flashed";
        QTest::newRow("exit 1") << QByteArray("blocks 1|exit 1") << false << "flashing firmware failed";
        // Text on standard error makes the run a failure even with exit code 0. Without such text
        // the exit code decides, and the message is the fixed one, as in the two rows above.
        QTest::newRow("error, then exit 0") << QByteArray("err no answer from module|exit 0") << false
                                            << "no answer from module";
        // The message is the part behind the last CR LF, here empty, so the box appears without
        // details; the next row drops the final CR LF and gets "no sync".
        QTest::newRow("error ending in CR LF") << QByteArray("err line one\\r\\nno sync\\r\\n|exit 3") << false << "";
        QTest::newRow("error, last part") << QByteArray("err line one\\r\\nno sync|exit 3") << false << "no sync";
    }
    void statusTextWhileBoxIsUp()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, success);
        QFETCH(QString, message);
        qputenv("VRD5300_STANDIN_SCRIPT", script);
        TestFirmwareUpdate w;
        QString status;
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyS0"),
                                      [&] { status = child<QLabel>(&w, "labelStatusFlashing")->text(); });
        QCOMPARE(status, message);
        if (success) {
            QCOMPARE(box.text, QStringLiteral("<b>Firmware Update successful !!!<b>"));
            // On success the message appears in the status label alone; on failure the box repeats
            // it.
            QCOMPARE(box.informativeText, QString());
        } else {
            QCOMPARE(box.text, QStringLiteral("<b>Flashing Sensor Failed  !!!<b>"));
            QCOMPARE(box.informativeText, message);
        }
        QTRY_VERIFY(!w.isVisible());
    }

    void errorOutputDoesNotEndTheFlasher()
    {
        // The flasher complains, then goes on writing the module and finishes.
        qputenv("VRD5300_STANDIN_SCRIPT", "err retrying block 2|sleep 300|blocks 2|out Done\\r\\n|exit 0");
        TestFirmwareUpdate w;
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(box.text, QStringLiteral("<b>Flashing Sensor Failed  !!!<b>"));
        QCOMPARE(box.informativeText, QStringLiteral("retrying block 2"));
        // It was read to its end, and the error text stays out of the log.
        // (Each read of the output ends with a line feed in the log, and the
        // last block and "Done" may come in one read or in two.)
        const QByteArray written = log();
        QVERIFY2(written.indexOf("... block 2\r\n") >= 0, written.constData());
        // A missing "Done" gives -1, which is never greater than the position found above, so this
        // checks presence and order together.
        QVERIFY2(written.indexOf("Done\r\n") > written.indexOf("... block 2\r\n"), written.constData());
        QVERIFY(!log().contains("retrying"));
    }

    void progressStopsBelowTheMaximum()
    {
        // 250 blocks are more than the bar's 200 steps. It is held at 199, because only a
        // successful end may fill it, and exit code 1 keeps it there.
        qputenv("VRD5300_STANDIN_SCRIPT", "blocks 250|exit 1");
        TestFirmwareUpdate w;
        int barAtBox = -1;
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyS0"), [&] { barAtBox = bar(w); });
        QCOMPARE(box.informativeText, QStringLiteral("flashing firmware failed"));
        QCOMPARE(barAtBox, 199);
    }

    void progressSignalsFromTheWorker()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "out ... block 1\\r\\n... block 2\\r\\nDone\\r\\n|exit 0");
        firmwareUpdateThread t(standin(), {"-c", "p", "-f", firmware, "-b", "True"});
        Results r(t);
        t.start();
        QVERIFY(r.waitFor(t));
        QCOMPARE(r.progress, QList<quint32>({1, 1}));
        QCOMPARE(r.success, QList<bool>({true}));
        // Logged once, as it was read.
        QVERIFY(log().contains("... block 1\r\n... block 2\r\nDone\r\n\n"));
    }

    void standInFlashesTheFileWithoutAScript()
    {
        // 3000 bytes: a connect line and three blocks, then "Done".
        firmwareUpdateThread t(standin(), {"-c", "/dev/ttyS9", "-f", firmware, "-b", "True"});
        Results r(t);
        t.start();
        QVERIFY(r.waitFor(t));
        // The connect line counts as a step like the blocks do: 1 + 3 = 4.
        QCOMPARE(r.progress.size(), 4);
        QCOMPARE(r.success, QList<bool>({true}));
        QVERIFY(log().contains("Connecting to /dev/ttyS9"));
    }

    void malformedCommandLineFails()
    {
        firmwareUpdateThread t(standin(), {"-c", "/dev/ttyS9", "-f", firmware});
        Results r(t);
        t.start();
        QVERIFY(r.waitFor(t));
        QCOMPARE(r.success, QList<bool>({false}));
        QCOMPARE(r.messages, QStringList({QString()}));
    }

    void quietPhaseShorterThanTheLimitIsWaitedFor()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "out erasing\\r\\n|sleep 1200|blocks 1|exit 0");
        firmwareUpdateThread t(standin(), {"-c", "p", "-f", firmware, "-b", "True"});
        // The limit is far above the 1.2 s pause, so a slow machine does not turn the pause into a
        // time-out.
        t.setSilenceLimitMs(10000);
        Results r(t);
        t.start();
        QVERIFY(r.waitFor(t));
        QCOMPARE(r.success, QList<bool>({true}));
    }

    void silentFlasherIsEndedAfterTheLimit()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "out erasing\\r\\n|sleep 30000|exit 0");
        firmwareUpdateThread t(standin(), {"-c", "p", "-f", firmware, "-b", "True"});
        // Set before start(), and far shorter than the pause of 30 s. The script would end with
        // exit code 0, so the failure below can only come from the limit.
        t.setSilenceLimitMs(500);
        QCOMPARE(firmwareUpdateThread::defaultSilenceLimitMs >= 60000, true);
        Results r(t);
        t.start();
        QVERIFY(r.waitFor(t));
        QCOMPARE(r.success, QList<bool>({false}));
        // The two lists in Results grow together, so the one result that waitFor() confirmed
        // guarantees that index 0 exists.
        QVERIFY(r.messages.at(0).startsWith(QLatin1String("flashing firmware failed: no output")));
    }

    void longSilenceIsShownWhileWaiting()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "blocks 1|sleep 1500|blocks 1|exit 0");
        TestFirmwareUpdate w;
        // The notice is due after 0.3 s within a pause of 1.5 s, which leaves time to see it. The
        // limit of 60000 ms is what the text names as 60 s.
        w.setSilenceNoticeMs(300);
        w.setSilenceLimitMs(60000);
        ModalBoxWatcher boxes;
        startFlash(w, QStringLiteral("/dev/ttyS0"));
        auto* status = child<QLabel>(&w, "labelStatusFlashing");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QLatin1String("no output from the flasher for ")), 10000);
        // Only the start and the end of the text are compared, since the time waited so far stands
        // between them.
        QVERIFY(status->text().endsWith(QLatin1String("waiting up to 60 s")));
        QVERIFY(w.isFlashing());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 30000);
        QCOMPARE(boxes.last().text, QStringLiteral("<b>Firmware Update successful !!!<b>"));
    }

    void closeIsRefusedWhileFlashing()
    {
        // The pause of one second keeps the run going while the checks below are made;
        // startFlash() returns without waiting for the flasher.
        qputenv("VRD5300_STANDIN_SCRIPT", "blocks 1|sleep 1000|exit 0");
        TestFirmwareUpdate w;
        ModalBoxWatcher boxes;
        startFlash(w, QStringLiteral("/dev/ttyS0"));
        QVERIFY(w.isFlashing());
        QVERIFY(!child<QPushButton>(&w, "pushbuttonFirmware")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "pushButtonFlashFirmware")->isEnabled());
        // close() returns false when the window ignores the close event. Once the result box is
        // answered, the same window closes by itself.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 30000);
        QCOMPARE(boxes.last().text, QStringLiteral("<b>Firmware Update successful !!!<b>"));
        QTRY_VERIFY(!w.isVisible());
    }

    void programThatNeverStarts()
    {
        TestFirmwareUpdate w;
        // The file exists but a newly written file has no execute permission, so the start itself
        // fails. Because it exists, the window does not ask for another program.
        const QString notExecutable = tmp->filePath(QStringLiteral("vrd5300_firmwareUpd"));
        QFile f(notExecutable);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a program");
        f.close();
        w.candidate = notExecutable;
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(box.informativeText, QStringLiteral("program is not starting"));
        QCOMPARE(w.flasherAsked, 0);
    }

    void missingFlasherIsAskedFor()
    {
        TestFirmwareUpdate w;
        // No bin folder is made in the temporary folder, so this candidate cannot exist and the
        // window has to ask, once, and then run the answer.
        w.candidate = tmp->filePath(QStringLiteral("bin/vrd5300_firmwareUpd"));
        w.flasherAnswer = standin();
        qputenv("VRD5300_STANDIN_SCRIPT", "blocks 1|exit 0");
        const SeenBox box = flashOnce(w, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(w.flasherAsked, 1);
        QCOMPARE(box.text, QStringLiteral("<b>Firmware Update successful !!!<b>"));
    }

    void cancelledFlasherQuestionStartsNothing()
    {
        TestFirmwareUpdate w;
        w.candidate = tmp->filePath(QStringLiteral("bin/vrd5300_firmwareUpd"));
        ModalBoxWatcher boxes;
        startFlash(w, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(w.flasherAsked, 1);
        QVERIFY(!w.isFlashing());
        QVERIFY(child<QPushButton>(&w, "pushbuttonFirmware")->isEnabled());
        // Flashing is disabled after the cancel even though the chosen file name stays visible;
        // the firmware button is free for choosing again.
        QVERIFY(!child<QPushButton>(&w, "pushButtonFlashFirmware")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "lineEditFirmware")->text(), QStringLiteral("module firmware.bin"));
        // Gives a run started by mistake time to show itself, through a box or through args.txt,
        // before its absence is checked.
        QTest::qWait(100);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!QFile::exists(tmp->filePath(QStringLiteral("args.txt"))));
    }

    void emptyPortIsRefused()
    {
        TestFirmwareUpdate w;
        startFlash(w, QString());
        QVERIFY(!w.isFlashing());
        QCOMPARE(w.flasherAsked, 0);
        // The refusal is told in the status label; its wording is left open here.
        QVERIFY(!child<QLabel>(&w, "labelStatusFlashing")->text().isEmpty());
        QTest::qWait(100);
        QVERIFY(!QFile::exists(tmp->filePath(QStringLiteral("args.txt"))));
    }

    void flashWithoutFileDoesNothing()
    {
        TestFirmwareUpdate w;
        w.setComPort(QStringLiteral("/dev/ttyS0"));
        // Calls the slot by name because the button is disabled without a file and would swallow a
        // click. The slot therefore has to guard itself.
        QMetaObject::invokeMethod(&w, "on_pushButtonFlashFirmware_clicked");
        QVERIFY(!w.isFlashing());
        QCOMPARE(w.flasherAsked, 0);
    }

    void destroyingTheWindowDuringARunEndsTheFlasher()
    {
        qputenv("VRD5300_STANDIN_SCRIPT", "blocks 1|sleep 30000|exit 0");
        // On the heap, so the test decides when the window goes away, here in the middle of a run.
        auto* w = new TestFirmwareUpdate;
        w->firmwareAnswer = firmware;
        w->setComPort(QStringLiteral("/dev/ttyS0"));
        QMetaObject::invokeMethod(w, "on_pushbuttonFirmware_clicked");
        QMetaObject::invokeMethod(w, "on_pushButtonFlashFirmware_clicked");
        QVERIFY(w->isFlashing());
        // Lets the flasher start and get into its long pause, so the destructor meets a running
        // process.
        QTest::qWait(300);
        delete w; // bounded wait; must not hang for the flasher's 30 s
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included after it; without that include the program would not link.
QTEST_MAIN(tst_FirmwareUpdate)
#include "tst_FirmwareUpdate.moc"

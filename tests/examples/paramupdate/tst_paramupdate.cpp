// The console parameter updater against the simulated module on a
// pseudo-terminal: the program itself for the complete run and its command
// line, and the run driven step by step for the failure rows.
#include "ParamUpdate.h"
#include "SimModule.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// What a complete run prints, one entry per print, for the port `port`,
// serial number 123456, firmware 1.0.5 and the current values 7.5, 3.0, 20.0.
QStringList completeTranscript(const QString& port)
{
    // One entry per print matters, because the failure rows keep the first n entries and then
    // expect an error text. The first three do not contain the port, so tests that never open one
    // can pass an empty name.
    return {
        QStringLiteral("\n\n*****PARAMETER UPDATE STARTED*****\n\n"),
        QStringLiteral("\n-----INITIALIZATION-----\n"),
        QStringLiteral("API Version: 2.005\n"),
        QStringLiteral("COM port: %1\n").arg(port),
        QStringLiteral("Product: VRD-5300\n"),
        QStringLiteral("SerialNumber: 123456\n"),
        QStringLiteral("Firmware Version: 1.05\n"),
        QStringLiteral("-----INITIALIZATION SUCCESSFUL-----\n"),
        QStringLiteral("\n-----GET / SET PARAMETERS-----\n"),
        QStringLiteral("Detection Threshold ALPHA current: 7.5\n"),
        QStringLiteral("Detection Threshold ALPHA new: 12.0\n"),
        QStringLiteral("Detection Threshold MIN current: 3.0\n"),
        QStringLiteral("Detection Threshold MIN new: 12.0\n"),
        QStringLiteral("Max range current: 20.0\n"),
        QStringLiteral("Max range new: 50.0\n"),
        QStringLiteral("EEPROM update successful"),
        QStringLiteral("\n-----GET / SET PARAMETERS SUCCESSFUL-----\n"),
        QStringLiteral("\n\n*****PARAMETER UPDATE SUCCESSFUL*****\n\n"),
    };
}

// The request telegrams of a complete run, in order, to device 100.
const QStringList CompleteRequests = {
    QStringLiteral("680505686401D601044016"), // initialisation: product code
    QStringLiteral("680505686401D601044016"), // product code
    QStringLiteral("680505686401D200003716"), // serial number
    QStringLiteral("680505686401D601013D16"), // firmware version
    QStringLiteral("680E0E686401D408B10100000016000000081116"), // ALPHA read
    QStringLiteral("681212686401D508B1010000001600000008414000009316"), // ALPHA := 12.0
    QStringLiteral("680E0E686401D408B10100000016000000081116"), // ALPHA read back
    QStringLiteral("680E0E686401D408B10100000016000000111A16"), // MIN read
    QStringLiteral("681212686401D508B1010000001600000011414000009C16"), // MIN := 12.0
    QStringLiteral("680E0E686401D408B10100000016000000111A16"), // MIN read back
    QStringLiteral("680E0E686401D408B10100000016000000121B16"), // max range read
    QStringLiteral("681212686401D508B101000000160000001242480000A616"), // max range := 50.0
    QStringLiteral("680E0E686401D408B10100000016000000121B16"), // max range read back
    QStringLiteral("680505686401D100013716"), // stop acquisition
    QStringLiteral("680505686401DF000B4F16"), // flash store
};

// The pauses of a complete run, in order.
const QList<unsigned long> CompletePauses = {50, 50, 50, 50, 50, 100, 50, 50, 50, 50, 50, 50, 100, 100, 50, 50};

// count must not exceed the number of parts, since at() requires a valid index.
QString joined(const QStringList& parts, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += parts.at(i);
    return text;
}

// The run of the program, in this process: its pauses are recorded and cost
// no time, and a sim command can be given at one of them, so that a fault
// hits exactly the request that follows.
class SteppedRun : public ParamUpdate
{
public:
    // Pauses are counted from 0. A faultAtPause of -1 matches none of them, which gives a run
    // without a fault. The simulator is only pointed to and must outlive the run.
    SteppedRun(std::FILE* out, std::FILE* err, SimModule* sim, int faultAtPause, const QString& faultCommand)
        : ParamUpdate(out, err)
        , m_sim(sim)
        , m_faultAtPause(faultAtPause)
        , m_faultCommand(faultCommand)
    {
    }

    // Serves as the counter too: during pause() its size is the index of the pause now beginning.
    QList<unsigned long> pauses;
    // Stays empty if the run ends before the chosen pause, so a test can tell a fault that was
    // never given from one that was refused.
    QString faultReply;

protected:
    void pause(unsigned long ms) override
    {
        // Compared before ms is appended, so index 0 is the first pause. The command's reply is in
        // hand before the run goes on, so the fault is set when the next request leaves.
        if (pauses.size() == m_faultAtPause)
            faultReply = m_sim->command(m_faultCommand);
        pauses << ms;
    }

private:
    SimModule* m_sim;
    int m_faultAtPause;
    QString m_faultCommand;
};

struct Captured
{
    // Stays -1 when the program did not finish or crashed, so it cannot pass for one of the
    // expected exit codes.
    int exitCode = -1;
    QString out;
    QString err;
};

// Takes over the file and closes it, so it can be called once per file. The flush and rewind are
// needed because the run has just written through the same stream and left the position at the
// end.
QString readAll(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, int(n));
    std::fclose(file);
    return QString::fromUtf8(bytes);
}

} // namespace

// Private slots are the tests, and a slot ending in _data supplies the rows for its namesake.
// Tests that need a module start their own, so a fault or a changed parameter cannot carry over
// into the next one.
class TestParamUpdate : public QObject
{
    Q_OBJECT

private:
    // Returns null when the simulator does not start or refuses a setting. QVERIFY cannot be used
    // here, because it leaves the function with a plain return, so callers check the pointer
    // themselves.
    std::unique_ptr<SimModule> startSim()
    {
        auto sim = std::make_unique<SimModule>();
        if (!sim->start())
            return nullptr;
        // These are the values completeTranscript expects: parameters 8, 17 and 18 are ALPHA, MIN
        // and max range, and appear as 08, 11 and 12 in the request telegrams.
        const QStringList settings = {
            QStringLiteral("set productcode 5300"),   QStringLiteral("set serial 123456"),
            QStringLiteral("set fwversion 1.0.5"),     QStringLiteral("set param.8 7.5"),
            QStringLiteral("set param.17 3"),          QStringLiteral("set param.18 20"),
        };
        for (const QString& setting : settings) {
            if (!sim->ok(setting)) {
                qWarning() << "sim refused" << setting;
                return nullptr;
            }
        }
        // Discards what has been logged so far, so the tests compare only the program's own
        // telegrams.
        sim->takeRequests();
        return sim;
    }

    // Runs the built program as a separate process, with its real pauses. If it cannot be started
    // or takes longer than 30 s, the result keeps exit code -1 and empty texts.
    Captured runProgram(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(PARAMUPDATE_PATH), arguments);
        Captured captured;
        if (!process.waitForFinished(30000))
            return captured;
        // exitCode() means something only after a normal exit, so a crash is mapped to -1.
        captured.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        captured.out = QString::fromUtf8(process.readAllStandardOutput());
        captured.err = QString::fromUtf8(process.readAllStandardError());
        return captured;
    }

    // The port must be free again: the run released it.
    void verifyPortReleased(const QString& port)
    {
        const QByteArray name = port.toUtf8();
        VRD5300Handle* handle = nullptr;
        // A failed QCOMPARE leaves this helper but not the test that called it, so the callers
        // have it as their last step.
        QCOMPARE(int(VRD5300_initComPort(&handle, name.constData(), name.size(), VRD5300_BAUDRATE_256000)), 0);
        QCOMPARE(int(VRD5300_exitComPort(handle)), 0);
    }

private slots:
    void completeRunPrintsTheTranscriptAndSendsTheRequests()
    {
        auto sim = startSim();
        QVERIFY(sim);
        const Captured run = runProgram({sim->portName()});
        // Compared before the transcript, so that a message on standard error is what a failing
        // run reports first.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, joined(completeTranscript(sim->portName()), completeTranscript(sim->portName()).size()));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sim->takeRequests(), CompleteRequests);
        // The flash keys show that the store request at the end took effect, beyond the parameter
        // writes themselves. ALPHA and MIN both go to 12.0, sent as 41400000, and max range to
        // 50.0, sent as 42480000.
        QCOMPARE(sim->value(QStringLiteral("flash.8")).toFloat(), 12.0f);
        QCOMPARE(sim->value(QStringLiteral("flash.17")).toFloat(), 12.0f);
        QCOMPARE(sim->value(QStringLiteral("flash.18")).toFloat(), 50.0f);
    }

    void completeRunPausesBetweenTheSteps()
    {
        auto sim = startSim();
        QVERIFY(sim);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out && err);
        // Runs in this process to see the pauses, which the separate program cannot show. No fault
        // is set.
        SteppedRun run(out, err, sim.get(), -1, QString());
        QCOMPARE(run.run({sim->portName()}), 0);
        QCOMPARE(readAll(out), joined(completeTranscript(sim->portName()), completeTranscript(sim->portName()).size()));
        QCOMPARE(readAll(err), QString());
        // There are 16 pauses for 15 requests and they do not pair up: the read-back after each
        // write follows without a pause, and some pauses come when no request is left.
        QCOMPARE(run.pauses, CompletePauses);
        QCOMPARE(sim->takeRequests(), CompleteRequests);
        verifyPortReleased(sim->portName());
    }

    void identityLines_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("printed");
        QTest::newRow("minor 5") << "set fwversion 1.0.5" << "Firmware Version: 1.05\n";
        // The middle number, 3, does not appear in the output: the last number is printed straight
        // after "1.0", so 12 gives 1.012.
        QTest::newRow("minor 12") << "set fwversion 1.3.12" << "Firmware Version: 1.012\n";
        // Above 2147483647 a signed 32-bit print would show -1294967296 instead.
        QTest::newRow("serial from 2^31 on") << "set serial 3000000000" << "SerialNumber: 3000000000\n";
        QTest::newRow("product code") << "set productcode 5301" << "Product: VRD-5301\n";
    }

    void identityLines()
    {
        QFETCH(QString, setting);
        QFETCH(QString, printed);
        auto sim = startSim();
        QVERIFY(sim);
        // Overrides one of the values startSim has set; the others stay, so the rest of the run
        // goes as usual.
        QVERIFY(sim->ok(setting));
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out && err);
        SteppedRun run(out, err, sim.get(), -1, QString());
        QCOMPARE(run.run({sim->portName()}), 0);
        const QString transcript = readAll(out);
        QVERIFY2(transcript.contains(printed), qPrintable(transcript));
        // The text is not needed; the call closes the file.
        readAll(err);
    }

    void badArgumentStopsBeforeAnyPortIsOpened_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing") << QStringList();
        // An argument that is present but empty, unlike the row before, which has none.
        QTest::newRow("empty") << QStringList{QString()};
        QTest::newRow("blank") << QStringList{QStringLiteral("  ")};
        // Both names exist, so it is the number of arguments that must stop the run.
        QTest::newRow("two") << QStringList{QStringLiteral("/dev/null"), QStringLiteral("/dev/null")};
    }

    void badArgumentStopsBeforeAnyPortIsOpened()
    {
        QFETCH(QStringList, arguments);
        const Captured run = runProgram(arguments);
        QCOMPARE(run.exitCode, ParamUpdate::UsageExitCode);
        // The headings and the API version are printed before the arguments are judged, and
        // nothing about a port follows.
        QCOMPARE(run.out, joined(completeTranscript(QString()), 3));
        // The usage text goes to standard error, while failures of the run itself are expected on
        // standard output.
        QCOMPARE(run.err, QStringLiteral("usage: paramupdate <serial port name, e.g. /dev/ttyUSB0>\n"));
    }

    void portThatCannotBeOpenedExitsWithOne()
    {
        const Captured run = runProgram({QStringLiteral("/dev/vrd5300-no-such-port")});
        QCOMPARE(run.exitCode, ParamUpdate::OpenFailedExitCode);
        // The "COM port" line is missing because it is expected only once the port has been
        // opened.
        QCOMPARE(run.out, joined(completeTranscript(QString()), 3) + QStringLiteral("VRD5300_initComPort failed\n"));
        QCOMPARE(run.err, QString());
    }

    void windowsPortNumbers_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("number");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("leading blanks") << "  12" << 12;
        QTest::newRow("255") << "255" << 255;
        // 300 cut to eight bits would be 44, a valid number for the wrong port.
        QTest::newRow("300 is refused, not cut to 44") << "300" << -1;
        QTest::newRow("0") << "0" << -1;
        // Leading blanks are accepted but signs are not, even where the value would be in range.
        QTest::newRow("plus sign") << "+5" << -1;
        QTest::newRow("minus sign") << "-5" << -1;
        QTest::newRow("trailing junk") << "5x" << -1;
        QTest::newRow("empty") << "" << -1;
        // Too large even for 64 bits, so the conversion itself overflows and must still end in a
        // refusal.
        QTest::newRow("huge") << "99999999999999999999" << -1;
    }

    void windowsPortNumbers()
    {
        QFETCH(QString, argument);
        QFETCH(int, number);
        QCOMPARE(ParamUpdate::comPortNumber(argument), number);
    }

    void failureEndsTheRunWithItsCode_data()
    {
        // The pause index and the request count drift apart because read-backs have no pause of
        // their own: pause 6 comes before request 6, the ALPHA write, but pause 7 before request
        // 8, the MIN read. The count in the last column includes the request that fails.
        QTest::addColumn<int>("faultAtPause");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("printsKept");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("requests");

        // Silence is expected as 29 here but as 27 at the flash store, so initialisation has its
        // own code for it. Four prints are kept, as in the next row, because a successful
        // initialisation prints nothing itself.
        QTest::newRow("initialisation unanswered") << 1 << "fault silent" << 4
            << "VRD5300_initSystem failed\nerror: 29\n" << 29 << 1;
        QTest::newRow("product code refused") << 2 << "fault refuse 1" << 4
            << "VRD5300_getProductInfo failed\nerror: 26\n" << 26 << 2;
        QTest::newRow("serial number refused") << 3 << "fault refuse 1" << 5
            << "VRD5300_getSerialNumber failed; error: 26\n" << 26 << 3;
        // Each exchange waits 200 ms for the module, not longer.
        QTest::newRow("serial number too late") << 3 << "fault delay 400 1" << 5
            << "VRD5300_getSerialNumber failed; error: 27\n" << 27 << 3;
        // An answer with a bad checksum is expected to end with 27, the same code as one that
        // comes too late.
        QTest::newRow("firmware version garbled") << 4 << "fault checksum 1" << 6
            << "VRD5300_getFirmwareVersion failed\nerror: 27\n" << 27 << 4;
        // Nine prints are kept: the seven up to the firmware version, the end of initialisation
        // and the heading of the parameter section.
        QTest::newRow("ALPHA read refused") << 5 << "fault refuse 1" << 9
            << "VRD5300_getDetectionThresholdAlpha failed; error: 26\n" << 26 << 5;
        QTest::newRow("ALPHA write refused") << 6 << "fault refuse 1" << 10
            << "VRD5300_setDetectionThresholdAlpha failed; error: 26\n" << 26 << 6;
        QTest::newRow("MIN read refused") << 7 << "fault refuse 1" << 11
            << "VRD5300_getDetectionThresholdMin failed; error: 26\n" << 26 << 8;
        QTest::newRow("max range write refused") << 10 << "fault refuse 1" << 14
            << "VRD5300_setmaxRange failed; error: 26\n" << 26 << 12;
        // Stop and flash store both keep 15 prints, since a successful stop prints nothing; the
        // request count, 14 or 15, tells them apart.
        QTest::newRow("stop refused") << 11 << "fault refuse 1" << 15
            << "VRD5300_StopAcquisition failed; error: 26\n" << 26 << 14;
        QTest::newRow("flash store refused") << 12 << "fault refuse 1" << 15
            << "VRD5300_EEPROM_WriteBufferToFlash failed; error: 26\n" << 26 << 15;
        QTest::newRow("flash store unanswered") << 12 << "fault silent" << 15
            << "VRD5300_EEPROM_WriteBufferToFlash failed; error: 27\n" << 27 << 15;
    }

    void failureEndsTheRunWithItsCode()
    {
        QFETCH(int, faultAtPause);
        QFETCH(QString, fault);
        QFETCH(int, printsKept);
        QFETCH(QString, failureText);
        QFETCH(int, exitCode);
        QFETCH(int, requests);

        auto sim = startSim();
        QVERIFY(sim);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out && err);
        SteppedRun run(out, err, sim.get(), faultAtPause, fault);
        QCOMPARE(run.run({sim->portName()}), exitCode);
        // An empty reply means the run never reached the chosen pause, and ERR that the simulator
        // refused the command. In either case the row would have tested no fault.
        QVERIFY2(run.faultReply.startsWith(QLatin1String("OK")), qPrintable(run.faultReply));
        const QString printed = readAll(out);
        QCOMPARE(printed, joined(completeTranscript(sim->portName()), printsKept) + failureText);
        // Five asterisks after the word occur only in the closing banner; the section lines end in
        // dashes.
        QVERIFY(!printed.contains(QLatin1String("SUCCESSFUL*****")));
        QCOMPARE(readAll(err), QString());
        // The failing request must be the last one sent. After a refused ALPHA write, for
        // instance, there is no read-back and no flash store.
        QCOMPARE(sim->takeRequests(), CompleteRequests.mid(0, requests));
        // Lifts a fault that may still be in force before the port is opened again.
        QVERIFY(sim->ok(QStringLiteral("fault clear")));
        verifyPortReleased(sim->portName());
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestParamUpdate)
#include "tst_paramupdate.moc"

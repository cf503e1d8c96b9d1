// The engineering dock's single commands against the fake library, with
// widgets of their own: what each sends, where its message and its switch
// of acquisition come, and what its widgets show afterwards.
#include "ActionTrace.h"
#include "EngineeringCommands.h"
#include "ModuleWaits.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// Starts each expected failure text; the rows append the rest. The accent is U+00B4, not an
// apostrophe, and the comparison is exact.
const QString cant = QStringLiteral("critical: Error: Can\u00B4t ");

} // namespace

// Runs each command on fresh widgets and compares one ordered trace, in which library calls, the
// pause, the polling switch and the messages are mixed. That single list is what lets a row pin
// down whether a message comes before or after polling resumes.
class TestEngineeringCommands : public QObject
{
    Q_OBJECT

    ActionTrace trace;
    std::unique_ptr<QWidget> dock;
    // Plain pointers to children of dock, so they are valid only from init to cleanup.
    EngineeringCommands::Widgets widgets {};
    std::unique_ptr<EngineeringCommands> commands;

    FakeRadarlink& fake() { return FakeRadarlink::instance(); }

    // Turns a row's command name into the matching method call. QFAIL on an unknown name returns
    // from this helper only, so command() still goes on to its comparisons.
    void run(const QByteArray& command)
    {
        VRD5300Handle* h = fake().handle();
        if (command == "DAC")
            commands->setDac(h);
        else if (command == "start")
            commands->switchAcquisition(h, true);
        else if (command == "stop")
            commands->switchAcquisition(h, false);
        else if (command == "regulation on")
            commands->switchFrequencyRegulation(h, true);
        else if (command == "regulation off")
            commands->switchFrequencyRegulation(h, false);
        else if (command == "DSP temperature")
            commands->readDspTemperature(h);
        else if (command == "serial number")
            commands->storeSerialNumber(h);
        else if (command == "CW frequency")
            commands->setCwFrequency(h);
        else if (command == "blockage level")
            commands->readBlockageLevel(h);
        else if (command == "antenna on")
            commands->setTxAntenna(h, true);
        else if (command == "antenna off")
            commands->setTxAntenna(h, false);
        else
            QFAIL(command.constData());
    }

private slots:
    // QtTest calls this before each data row, not just once per function, so no row sees the
    // fake's settings, trace or widget states of another.
    void init()
    {
        fake().reset();
        ModuleWaits::setCurrent(ModuleWaits::none());
        // Empties the trace, so that a row's list begins with its own pause.
        trace.take();
        dock.reset(new QWidget);
        // The initialisation goes by position. The two check boxes and the two line edits have the
        // same types, so a swapped pair would still compile and only fail in the comparisons.
        widgets = {new QSpinBox(dock.get()),      new QCheckBox(dock.get()), new QCheckBox(dock.get()),
                   new QLineEdit(dock.get()),     new QSpinBox(dock.get()),  new QDoubleSpinBox(dock.get()),
                   new QLineEdit(dock.get())};
        // A QSpinBox goes from 0 to 99 by default and would clamp the 512 and 1234 that command()
        // sets to 99. The CW frequency's 24.2 fits the default range of its box.
        widgets.dac->setRange(0, 65535);
        widgets.serialNumber->setRange(0, INT_MAX);
        commands.reset(new EngineeringCommands(trace.hooks(), widgets));
    }
    void cleanup()
    {
        // The commands go first, while the widgets they were given still exist; dock then deletes
        // its children.
        commands.reset();
        dock.reset();
    }

    // Each entry of simple gives a working and a failing row, 16 in all; the acquisition box adds
    // four and the serial number five.
    void command_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("failing"); // the function that fails, or none
        QTest::addColumn<QStringList>("expected");
        // call is the text the trace records, arguments included, and failure is what follows the
        // common start of the message.
        struct Simple {
            const char* command;
            const char* call;
            const char* failure;
        };
        const Simple simple[] = {
            {"DAC", "setParameterUI16(0,22,0,512,100)", "set DAC value!"},
            {"regulation on", "FrequencyRegulationEnable(1,100)", "enable frequency regulating!"},
            {"regulation off", "FrequencyRegulationEnable(0,100)", "disable frequency regulating!"},
            {"DSP temperature", "readDSPTemperature(100)", "read DSP temperature!"},
            {"CW frequency", "setCwFrequency(24.2,100)", "set Cw Frequency value!"},
            {"blockage level", "getBlockageLevel(100)", "read blockage level!"},
            {"antenna on", "setTxAntenna(1,100)", "set TxAntenna Enable!"},
            {"antenna off", "setTxAntenna(0,100)", "set TxAntenna Enable!"},
        };
        // Polling resumes after each of them, after the message.
        for (const Simple& s : simple) {
            const QString call = QString::fromLatin1(s.call);
            QTest::newRow(qPrintable(QStringLiteral("%1 works").arg(s.command)))
                << QByteArray(s.command) << QString() << QStringList {"pause", call, "acquisition on"};
            // The part before the bracket names the function to fail: "setCwFrequency(24.2,100)"
            // gives "setCwFrequency".
            QTest::newRow(qPrintable(QStringLiteral("%1 fails").arg(s.command)))
                << QByteArray(s.command) << call.section(QLatin1Char('('), 0, 0)
                << QStringList {"pause", call, cant + s.failure, "acquisition on"};
        }
        // The acquisition box: polling follows the module, and stays paused after a failed start.
        QTest::newRow("start works") << QByteArray("start") << QString()
                                     << QStringList {"pause", "StartAcquisition(100)", "acquisition on"};
        QTest::newRow("start fails") << QByteArray("start") << "StartAcquisition"
                                     << QStringList {"pause", "StartAcquisition(100)", cant + "start acquisition!"};
        QTest::newRow("stop works") << QByteArray("stop") << QString()
                                    << QStringList {"pause", "StopAcquisition(100)", "acquisition off"};
        // A failed stop leaves the module running, so polling is switched on again, here before
        // the message and not after it as with the simple commands.
        QTest::newRow("stop fails") << QByteArray("stop") << "StopAcquisition"
                                    << QStringList {"pause", "StopAcquisition(100)", "acquisition on", cant + "stop acquisition!"};
        // The serial number's store, without a reset.
        const QStringList serial {"setSerialNumber(1234,100)", "StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)",
                                  "StartAcquisition(100)"};
        // The new number is sent first, and the module is stopped before the flash write and
        // started after it.
        QTest::newRow("serial number stored")
            << QByteArray("serial number") << QString()
            << QStringList {"pause"} + serial + QStringList {"acquisition on", "info: Serial number sucessfully set!"};
        QTest::newRow("serial number refused")
            << QByteArray("serial number") << "setSerialNumber"
            << QStringList {"pause", serial.at(0), "acquisition on", cant + "set serial number!"};
        // mid(0, 2) keeps the number and the stop. The stop failed, so no start follows and
        // polling simply resumes.
        QTest::newRow("serial number, no stop")
            << QByteArray("serial number") << "StopAcquisition"
            << QStringList {"pause"} + serial.mid(0, 2) + QStringList {"acquisition on", cant + "set stop acquisition!"};
        // Stopped by then: started again before the failure is told.
        QTest::newRow("serial number, no flash")
            << QByteArray("serial number") << "EEPROM_WriteBufferToFlash"
            << QStringList {"pause"} + serial + QStringList {"acquisition on", cant + "write buffer to flash in EEPROM!"};
        // All four calls are made, but the last one fails, so the list has no "acquisition on":
        // polling stays off.
        QTest::newRow("serial number, no start")
            << QByteArray("serial number") << "StartAcquisition"
            << QStringList {"pause"} + serial + QStringList {cant + "set start acquisition!"};
    }
    // Sets the widgets and the fake's answers, lets one function fail if the row names it, runs
    // the command, then checks the trace before the widgets.
    void command()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, failing);
        QFETCH(QStringList, expected);
        // These three values reappear in the expected calls as 512, 24.2 and 1234, which shows
        // that the commands take them from the widgets.
        widgets.dac->setValue(512);
        widgets.cwFrequency->setValue(24.2);
        widgets.serialNumber->setValue(1234);
        // The boxes show the state the user has just clicked them to.
        const bool on = !command.endsWith("off") && command != "stop";
        // Commands without a switch, such as "DAC", count as on too. The serial number rows thus
        // start with a ticked acquisition box, and the one whose start fails must untick it.
        widgets.acquisition->setChecked(on);
        widgets.frequencyRegulation->setChecked(on);
        // Prepared for every row, so that an empty field after another command means it was not
        // read, not that there was nothing to read.
        fake().setValue(QStringLiteral("DSPTemperature.temperature"), -250);
        fake().setValue(QStringLiteral("BlockageLevel"), 10000);
        // The 1 picks the first call of that function.
        if (!failing.isEmpty())
            fake().failCall(failing, VRD5300_ERR_NO_VALID_ANSWER, 1);
        run(command);
        QCOMPARE(trace.take(), expected);

        // What was read is shown; nothing after a failure.
        QCOMPARE(widgets.dspTemperature->text(),
                 command == "DSP temperature" && failing.isEmpty() ? QStringLiteral("-2") : QString());
        QCOMPARE(widgets.blockageLevel->text(),
                 command == "blockage level" && failing.isEmpty() ? QStringLiteral("100") : QString());

        // A box whose switch failed goes back; the acquisition box shows
        // where polling stays off.
        if (command.startsWith("regulation"))
            QCOMPARE(widgets.frequencyRegulation->isChecked(), failing.isEmpty() == on);
        // contains compares whole entries, so "acquisition off" does not count as polling.
        const bool polling = expected.contains("acquisition on");
        // A stop that works leaves the box unticked, and one that fails ticks it again. For the
        // other two commands the box follows the polling.
        if (command == "start" || command == "stop" || command == "serial number")
            QCOMPARE(widgets.acquisition->isChecked(), command == "stop" ? !failing.isEmpty() : polling);
    }

    // The temperature text is the raw value divided by 100, the blockage text the square root of
    // the level, both without their decimals.
    void conversions()
    {
        QCOMPARE(EngineeringCommands::dspTemperatureText(2345), QStringLiteral("23"));
        // -2.5 is cut towards zero; rounding down would give -3.
        QCOMPARE(EngineeringCommands::dspTemperatureText(-250), QStringLiteral("-2"));
        QCOMPARE(EngineeringCommands::dspTemperatureText(-32768), QStringLiteral("-327"));
        QCOMPARE(EngineeringCommands::dspTemperatureText(99), QStringLiteral("0"));
        QCOMPARE(EngineeringCommands::blockageLevelText(10000), QStringLiteral("100"));
        // The root of 99 is about 9.95 and is cut, not rounded to 10.
        QCOMPARE(EngineeringCommands::blockageLevelText(99), QStringLiteral("9"));
        QCOMPARE(EngineeringCommands::blockageLevelText(0), QStringLiteral("0"));
        // A negative level has no real root, so it is answered with a word and not a number.
        QCOMPARE(EngineeringCommands::blockageLevelText(-1), QStringLiteral("invalid"));
        QCOMPARE(EngineeringCommands::blockageLevelText(INT32_MIN), QStringLiteral("invalid"));
        // 46340 squared is 2147395600 and still fits; 46341 squared is already above INT32_MAX.
        QCOMPARE(EngineeringCommands::blockageLevelText(INT32_MAX), QStringLiteral("46340"));
    }
};

QTEST_MAIN(TestEngineeringCommands)
#include "tst_engineeringcommands.moc"

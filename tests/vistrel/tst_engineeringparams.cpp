/*
 * Drives the engineering-parameter editors of the main window against a fake sensor API and
 * compares the calls made, the message boxes shown and the pauses in polling with expected lists.
 * A test puts values into the spin boxes through setEditor, runs the read or write slot by name
 * through the fixture, and then checks the fixture's records. Writing is accepted only after a
 * successful read on the same connection, so a test that expects calls from a write reads first.
 * The fixture's records pile up until clearRecords, which therefore stands between the steps of
 * longer tests.
 */
#include "EngineeringParameterRows.h"
#include "SensorActionFixture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

namespace {

// The escape is an acute accent, not an apostrophe. The boxes are compared character by character,
// so a plain apostrophe here would fail.
const QString cantSet = QStringLiteral("Error: Can\u00B4t set configuration!");
const QString cantRead = QStringLiteral("Error: Can\u00B4t read configuration!");

} // namespace

class tst_engineeringparams : public QObject
{
    Q_OBJECT

    SensorActionFixture f;

    // Handles both kinds of spin box, and the name must belong to one of them. int() cuts off a
    // fraction, while a QDoubleSpinBox rounds to its own number of decimals.
    void setEditor(const char* name, double value)
    {
        if (auto* box = f.window->findChild<QSpinBox*>(QLatin1String(name)))
            box->setValue(int(value));
        else
            f.window->findChild<QDoubleSpinBox*>(QLatin1String(name))->setValue(value);
    }
    // Returns double for both kinds, so one comparison serves every row; the 16-bit integers used
    // here are exact in a double.
    double editor(const char* name)
    {
        if (auto* box = f.window->findChild<QSpinBox*>(QLatin1String(name)))
            return box->value();
        return f.window->findChild<QDoubleSpinBox*>(QLatin1String(name))->value();
    }
    QList<QWidget*> editors()
    {
        QList<QWidget*> list;
        for (const Row& r : rows)
            list << f.window->findChild<QWidget*>(QLatin1String(r.editor));
        // The write button is locked and unlocked together with the editors, so it is checked in
        // the same list.
        list << f.window->findChild<QWidget*>(QStringLiteral("pB_writeParamToEeprom"));
        return list;
    }
    void setAllEditors()
    {
        for (const Row& r : rows)
            setEditor(r.editor, r.value);
    }
    // Writing needs the values of the connection in the editors first.
    void readParameters()
    {
        f.run("on_pB_readParamFromEeprom_clicked");
        // A failed QCOMPARE returns from this helper only. The calling test runs on, although it
        // is already marked as failed.
        QCOMPARE(f.boxes->texts(), QStringList {"Configuration successfully read!"});
        f.clearRecords();
    }
    QString hint()
    {
        return f.window->findChild<QLabel*>(QStringLiteral("lb_writeParamToEepromStatus"))->text();
    }

private slots:
    // Runs before each test function and each data row, so no row inherits the editors unlocked by
    // an earlier one.
    void init() { QVERIFY(f.connectWindow()); }
    void cleanup() { f.window.reset(); }

    void editorsHoldTheWholeRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("bin") << "sB_setDetLinBin" << 0 << 65535;
        QTest::newRow("cycle") << "sB_setFilteringNbrCycle" << 0 << 65535;
        QTest::newRow("hold cycle") << "sB_setFilteringNbrHoldCycle" << 0 << 65535;
        // The two reference values are signed 16-bit numbers; the other rows are unsigned and
        // reach 65535.
        QTest::newRow("ref I") << "sB_setBlockageStaticRefI" << -32768 << 32767;
        QTest::newRow("ref Q") << "sB_setBlockageStaticRefQ" << -32768 << 32767;
        QTest::newRow("blockage threshold") << "sB_setBlockageDetectionThreshold" << 0 << 65535;
    }
    void editorsHoldTheWholeRange()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        auto* box = f.window->findChild<QSpinBox*>(name);
        QVERIFY(box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
    }

    // k is the position of the failing call, counted from 1 through the writes and then
    // storeCalls; 0 means no failure. With n writes, n+1 is the stop, n+2 the flash, n+3 the reset
    // and n+4 the start.
    void writeFailsAtCall_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("success");
        const QStringList writes = writeCalls();
        QTest::newRow("none fails") << 0 << writes + storeCalls << true;
        // A refused write stores nothing and resets nothing; the module is started again.
        for (int k = 1; k <= writes.size(); ++k)
            QTest::newRow(qPrintable(writes.at(k - 1)))
                << k << QStringList(writes.mid(0, k) + QStringList {"StartAcquisition(100)"}) << false;
        QTest::newRow("stop") << writes.size() + 1 << writes + QStringList {"StopAcquisition(100)", "StartAcquisition(100)"} << false;
        QTest::newRow("flash") << writes.size() + 2
                               << writes + QStringList {"StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)", "StartAcquisition(100)"}
                               << false;
        // The full sequence and a success message are expected here, whereas a failing start in
        // the next row gives the same calls but an error.
        QTest::newRow("reset (not looked at)") << writes.size() + 3 << writes + storeCalls << true;
        QTest::newRow("start") << writes.size() + 4 << writes + storeCalls << false;
    }
    void writeFailsAtCall()
    {
        QFETCH(int, k);
        QFETCH(QStringList, expected);
        QFETCH(bool, success);
        readParameters();
        // Must follow the read, which replaces what the editors show.
        setAllEditors();
        if (k > 0) {
            const auto call = nthCall(writeCalls() + storeCalls, k);
            f.fake().failCall(call.first, 7, call.second);
        }
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), expected);
        QCOMPARE(f.boxes->count(), 1);
        QCOMPARE(f.boxes->last().title, QStringLiteral("Vistrel - VRD-5300"));
        QCOMPARE(f.boxes->last().text, success ? QStringLiteral("Configuration successfully sent!") : cantSet);
        QCOMPARE(f.boxes->last().icon, success ? QMessageBox::Information : QMessageBox::Critical);
        // Polling resumes after the message, failure or not.
        QCOMPARE(f.acquisitionSwitches(), QList<bool>({false, true}));
        // One of the two switches had been sent when the box opened: polling was off and not yet
        // on again.
        QCOMPARE(f.emitsAtBox, QVector<int>({1}));
    }

    // The editors show placeholders until the module's values are read:
    // writing them would store zero IQ corrections in the module's flash.
    void writingWaitsForTheValuesOfThisConnection()
    {
        for (QWidget* w : editors())
            QVERIFY(!w->isEnabled());
        QVERIFY(!hint().isEmpty());
        setAllEditors();
        // The slot is run directly, not by a click, so the disabled button is not what holds the
        // write back; the slot itself has to refuse.
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), QStringList());
        QCOMPARE(f.boxes->count(), 0);
        // Polling is not even paused for a refused write.
        QCOMPARE(f.acquisition->count(), 0);

        // A failed read leaves writing off.
        f.fake().failNext(QStringLiteral("getParameterF32"), 7);
        f.run("on_pB_readParamFromEeprom_clicked");
        QCOMPARE(f.boxes->texts(), QStringList {cantRead});
        for (QWidget* w : editors())
            QVERIFY(!w->isEnabled());
        f.clearRecords();
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), QStringList());

        readParameters();
        for (QWidget* w : editors())
            QVERIFY(w->isEnabled());
        QCOMPARE(hint(), QString());
        setAllEditors();
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), writeCalls() + storeCalls);

        // The next connection starts over.
        f.window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
        for (QWidget* w : editors())
            QVERIFY(!w->isEnabled());
        QCOMPARE(hint(), QString());
        f.window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowAccess::worker(*f.window), 5000);
        for (QWidget* w : editors())
            QVERIFY(!w->isEnabled());
        QVERIFY(!hint().isEmpty());
        // Drops the calls of the first connection's write, or the empty list expected below could
        // not match.
        f.clearRecords();
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), QStringList());
    }

    void validation_data() { addValidationRows(); }
    // No read comes first, yet a message is expected: the values are checked before the rule that
    // silently refuses an unread connection.
    void validation()
    {
        QFETCH(int, bin);
        QFETCH(double, thresholdMin);
        QFETCH(double, thresholdMax);
        QFETCH(int, cycle);
        QFETCH(int, holdCycle);
        QFETCH(QString, text);
        // Fills in the ordinary values first, so a rejection can be put down to the five fields
        // set next.
        setAllEditors();
        setEditor("sB_setDetLinBin", bin);
        setEditor("dSB_setDetLinThresholdMin", thresholdMin);
        setEditor("dSB_setDetLinThresholdMax", thresholdMax);
        setEditor("sB_setFilteringNbrCycle", cycle);
        setEditor("sB_setFilteringNbrHoldCycle", holdCycle);
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.actionCalls(), QStringList());
        QCOMPARE(f.boxes->texts(), QStringList {text});
        QCOMPARE(f.boxes->last().icon, QMessageBox::Critical);
        QCOMPARE(f.acquisition->count(), 0);
    }

    void readFailsAtCall_data() { addReadFailureRows(); }
    void readFailsAtCall()
    {
        QFETCH(int, k);
        setAllEditors();
        // The module's values differ from those in the editors, which tells a field that was
        // filled from one left alone.
        for (const Row& r : rows)
            f.fake().setValue(QStringLiteral("Parameter.%1").arg(r.id), r.real ? r.value + 1 : 7);
        if (k > 0) {
            const auto call = nthCall(readCalls(), k);
            f.fake().failCall(call.first, 7, call.second);
        }
        f.run("on_pB_readParamFromEeprom_clicked");
        const QStringList reads = readCalls();
        QCOMPARE(f.actionCalls(), k == 0 ? reads : QStringList(reads.mid(0, k)));
        QCOMPARE(f.boxes->count(), 1);
        QCOMPARE(f.boxes->last().text, k == 0 ? QStringLiteral("Configuration successfully read!") : cantRead);
        QCOMPARE(f.boxes->last().icon, k == 0 ? QMessageBox::Information : QMessageBox::Critical);
        for (QWidget* w : editors())
            QCOMPARE(w->isEnabled(), k == 0);
        // A read that fails at a late call must not show the values already fetched: an editor at
        // 2.5 stays at 2.5 and does not become 3.5.
        for (const Row& r : rows) {
            const double shown = k == 0 ? (r.real ? r.value + 1 : 7) : r.value;
            QCOMPARE(editor(r.editor), shown);
        }
        // Here polling resumes before the message.
        QCOMPARE(f.acquisitionSwitches(), QList<bool>({false, true}));
        // Both switches had been sent when the box opened, against one in writeFailsAtCall.
        QCOMPARE(f.emitsAtBox, QVector<int>({2}));
    }

    void readingAndWritingBackChangesNothing()
    {
        // Values as a module may hold them, calibrated IQ corrections included.
        const QHash<int, double> held {
            {3, 17}, {9, double(12.3456789f)}, {10, double(31.9999f)}, {1, 65535}, {2, 40000},
            {11, double(0.1f)}, {12, double(14.987654f)}, {13, double(0.0123456789f)}, {14, double(-0.000123456f)},
            {15, double(0.987654321f)}, {16, double(-0.3333333f)}, {4, 0xFF9C}, {5, 0x8000}, {6, 40000},
            {7, double(-0.047f)}};
        for (auto it = held.begin(); it != held.end(); ++it)
            f.fake().setValue(QStringLiteral("Parameter.%1").arg(it.key()), it.value());
        f.run("on_pB_readParamFromEeprom_clicked");
        // 0xFF9C is 65436, and 65436 - 65536 = -100. The threshold is unsigned, so 40000 stays
        // 40000.
        QCOMPARE(editor("sB_setBlockageStaticRefI"), -100.0);
        QCOMPARE(editor("sB_setBlockageStaticRefQ"), -32768.0);
        QCOMPARE(editor("sB_setBlockageDetectionThreshold"), 40000.0);
        QCOMPARE(editor("sB_setFilteringNbrCycle"), 65535.0);
        // Overwrites the module's values with one that held does not contain, so the comparison
        // below passes only if the write really sent them.
        for (auto it = held.begin(); it != held.end(); ++it)
            f.fake().setValue(QStringLiteral("Parameter.%1").arg(it.key()), -1);

        f.clearRecords();
        f.run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(f.boxes->texts(), QStringList {"Configuration successfully sent!"});
        for (auto it = held.begin(); it != held.end(); ++it)
            QCOMPARE(f.fake().value(QStringLiteral("Parameter.%1").arg(it.key())), it.value());

        // An edited field sends what it shows.
        setEditor("dSB_setIQImbaCorrVal_E_F1", 0.5);
        f.clearRecords();
        f.run("on_pB_writeParamToEeprom_clicked");
        // The edited field gives up its exact read value, while its untouched neighbour keeps
        // digits that the editor may not show.
        QCOMPARE(f.fake().value(QStringLiteral("Parameter.13")), 0.5);
        QCOMPARE(f.fake().value(QStringLiteral("Parameter.14")), double(-0.000123456f));
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(tst_engineeringparams)
#include "tst_engineeringparams.moc"

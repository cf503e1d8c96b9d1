/*
 * Runs the window's send and read slots for the configuration against a fake library that records
 * its calls and can make a chosen one fail. Each list of expected calls serves twice: as the order
 * a full run must keep and as the source of one test row per failing call. A row must stop at its
 * failing call, show one message and switch polling back on. Further tests cover values the dialog
 * cannot show and slots used while disconnected. The fixture connects a new window before each
 * test, and clearRecords() separates one action from the next.
 */
#include "SensorActionFixture.h"
#include "SettingsBlock.h"

#include <QAction>

namespace {

// The character in "Can´t" is U+00B4, an acute accent and not an apostrophe. The texts are
// compared exactly.
const QString cantSet = QStringLiteral("Error: Can\u00B4t set configuration!");
const QString cantRead = QStringLiteral("Error: Can\u00B4t read configuration!");

// The numbers in the first nine calls are those of sendBlock, so the two must be changed together.
const QStringList sendCalls {
    "setRangeLowerBound(1.5,100)", "setRangeUpperBound(40,100)", "setVelocityLowerBound(-5,100)",
    "setVelocityUpperBound(6,100)", "setSignalMagnitudeLowerBound(10,100)", "setSignalMagnitudeUpperBound(90,100)",
    "setDetectionThresholdBeta(12,100)", "setFalseAlarmSuppression(1,100)", "setFrequencyChannel(3,100)",
    "StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)", "resetSensor(100)"};

// The order differs from sending at the end: channel, suppression and beta here, but beta,
// suppression and channel there.
const QStringList readCalls {
    "getRangeLowerBound(100)", "getRangeUpperBound(100)", "getVelocityLowerBound(100)", "getVelocityUpperBound(100)",
    "getSignalMagnitudeLowerBound(100)", "getSignalMagnitudeUpperBound(100)", "getFrequencyChannel(100)",
    "getFalseAlarmSuppression(100)", "getDetectionThresholdBeta(100)"};

const SettingsBlock sendBlock {1.5f, 40.f, -5.f, 6.f, 10.f, 90.f, 12.f, 1, 3};

// Apart from FalseAlarmSuppression, which is 1 in both, these values differ from sendBlock. That
// tells a block that was read from one that was left alone.
void setModuleValues(FakeRadarlink& fake)
{
    fake.setValue("RangeLowerBound", 2.5);
    fake.setValue("RangeUpperBound", 30);
    fake.setValue("VelocityLowerBound", -3);
    fake.setValue("VelocityUpperBound", 4);
    fake.setValue("SignalMagnitudeLowerBound", 5);
    fake.setValue("SignalMagnitudeUpperBound", 80);
    fake.setValue("FrequencyChannel", 2);
    fake.setValue("FalseAlarmSuppression", 1);
    fake.setValue("DetectionThresholdBeta", 7.5);
}

} // namespace

class tst_configsend : public QObject
{
    Q_OBJECT

    SensorActionFixture f;

private slots:
    void init() { QVERIFY(f.connectWindow()); }
    void cleanup() { f.window.reset(); }

    void sendFailsAtCall_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("none fails") << 0;
        // k counts from 1, since 0 stands for the run without a failure. Row 3, for example, fails
        // setVelocityLowerBound, at index 2 of the list.
        for (int k = 1; k <= sendCalls.size(); ++k)
            QTest::newRow(qPrintable(sendCalls.at(k - 1))) << k;
    }
    void sendFailsAtCall()
    {
        QFETCH(int, k);
        sendBlock.applyTo(*f.plot());
        // Shown first, so that finding it hidden afterwards proves that the send closed it.
        MainWindowAccess::configDialog(*f.window)->show();
        if (k > 0) {
            const auto call = nthCall(sendCalls, k);
            f.fake().failCall(call.first, 7, call.second);
        }
        f.run("on_actionSend_Configuration_to_System_triggered");

        // The failing call is itself recorded, so k calls are expected: with k = 3 both range
        // bounds and the lower velocity bound, and nothing after them.
        QCOMPARE(f.actionCalls(), k == 0 ? sendCalls : QStringList(sendCalls.mid(0, k)));
        QVERIFY(!MainWindowAccess::configDialog(*f.window)->isVisible());
        QCOMPARE(f.boxes->count(), 1);
        const SeenBox box = f.boxes->last();
        QCOMPARE(box.title, QStringLiteral("Vistrel - VRD-5300"));
        // Other flags may be set as well, so just this bit is compared.
        QCOMPARE(box.flags & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
        if (k == 0) {
            QCOMPARE(box.text, QStringLiteral("Configuration successfully sent!"));
            QCOMPARE(box.icon, QMessageBox::Information);
        } else {
            QCOMPARE(box.text, cantSet);
            QCOMPARE(box.icon, QMessageBox::Critical);
        }
        // Polling is switched on again before the message.
        QCOMPARE(f.acquisitionSwitches(), QList<bool>({false, true}));
        // One box, and two polling switches had been emitted when it appeared: off and on again.
        QCOMPARE(f.emitsAtBox, QVector<int>({2}));
    }

    void readFailsAtCall_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("none fails") << 0;
        for (int k = 1; k <= readCalls.size(); ++k)
            QTest::newRow(qPrintable(readCalls.at(k - 1))) << k;
    }
    void readFailsAtCall()
    {
        QFETCH(int, k);
        // Gives the plot a known block that differs from the module's values. After a failed read
        // it must still be there.
        sendBlock.applyTo(*f.plot());
        setModuleValues(f.fake());
        if (k > 0) {
            const auto call = nthCall(readCalls, k);
            f.fake().failCall(call.first, 7, call.second);
        }
        // Connecting and polling have already left calls in the record; the count lets the check
        // below start after them.
        const QStringList before = f.fake().calls();
        f.run("on_actionRead_Configuration_from_System_triggered");

        const QStringList all = f.fake().calls().mid(before.size());
        QCOMPARE(f.actionCalls(), k == 0 ? readCalls : QStringList(readCalls.mid(0, k)));
        // The pause keeps the worker's requests off for the whole read.
        const int first = all.indexOf(readCalls.first());
        // Finds the last getter that is not a target-list request, which is the end of the read.
        // The trailing .* lets the pattern cover the whole entry, arguments included.
        const int last = all.lastIndexOf(QRegularExpression(QStringLiteral("^get(?!TargetList).*")));
        QVERIFY(first >= 0);
        for (int i = first; i <= last; ++i)
            QVERIFY2(!all.at(i).startsWith(QLatin1String("getTargetList")), qPrintable(all.join(' ')));

        QCOMPARE(f.boxes->count(), 1);
        const SeenBox box = f.boxes->last();
        QCOMPARE(box.title, QStringLiteral("Vistrel - VRD-5300"));
        swplot* p = f.plot();
        if (k == 0) {
            QCOMPARE(box.text, QStringLiteral("Configuration successfully read!"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QVERIFY(SettingsBlock::of(*p) == (SettingsBlock {2.5f, 30.f, -3.f, 4.f, 5.f, 80.f, 7.5f, 1, 2}));
            // The dialog shows what was read.
            QCOMPARE(MainWindowAccess::configDialog(*f.window)->findChild<QDoubleSpinBox*>("doubleSpinBoxMaxRange")->value(), 30.0);
        } else {
            QCOMPARE(box.text, cantRead);
            QCOMPARE(box.icon, QMessageBox::Critical);
            // A read is all or nothing: even when the ninth call fails, the eight values already
            // fetched must not reach the plot.
            QVERIFY(SettingsBlock::of(*p) == sendBlock);
        }
        // Polling resumes after the message has been acknowledged.
        QCOMPARE(f.acquisitionSwitches(), QList<bool>({false, true}));
        // Unlike the send, just the switch to off had been emitted when the box appeared.
        QCOMPARE(f.emitsAtBox, QVector<int>({1}));
    }

    void readValuesTheDialogCannotShow()
    {
        setModuleValues(f.fake());
        // These two replace values the dialog can show. The other seven stay within its fields.
        f.fake().setValue("RangeUpperBound", 60);
        f.fake().setValue("FrequencyChannel", 7);
        f.run("on_actionRead_Configuration_from_System_triggered");
        QCOMPARE(f.boxes->count(), 1);
        const SeenBox box = f.boxes->last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(box.text.startsWith(QLatin1String("Configuration successfully read!")), qPrintable(box.text));
        QVERIFY(box.text.contains(QLatin1String("Max Range (m) = 60")));
        QVERIFY(box.text.contains(QLatin1String("Frequency Channel = 7")));
        // Kept as read, not as shown.
        QCOMPARE(f.plot()->maxRange, 60.f);
        // QCOMPARE wants the same type on both sides, hence the cast.
        QCOMPARE(f.plot()->freqChannel, uint16_t(7));
        QCOMPARE(f.plot()->minRange, 2.5f);

        // Sending again gives the module back exactly what it holds.
        f.clearRecords();
        f.run("on_actionSend_Configuration_to_System_triggered");
        const QStringList calls = f.actionCalls();
        // Shows that the send takes its values from the plot and not from the dialog's fields.
        QVERIFY(calls.contains("setRangeUpperBound(60,100)"));
        QVERIFY(calls.contains("setFrequencyChannel(7,100)"));
    }

    void disconnectedDoesNothing_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("send") << QByteArray("on_actionSend_Configuration_to_System_triggered");
        QTest::newRow("read") << QByteArray("on_actionRead_Configuration_from_System_triggered");
    }
    void disconnectedDoesNothing()
    {
        QFETCH(QByteArray, slot);
        f.run("on_actionDisconnect_triggered");
        // The disconnect leaves calls and a polling switch of its own, which must not count
        // against the slot.
        f.clearRecords();
        f.run(slot.constData());
        // Gives anything queued time to show up before the checks for nothing at all.
        QTest::qWait(50);
        QCOMPARE(f.actionCalls(), QStringList());
        QCOMPARE(f.boxes->count(), 0);
        QCOMPARE(f.acquisition->count(), 0);
    }
};

QTEST_MAIN(tst_configsend)
#include "tst_configsend.moc"

// Sending and reading the configuration and the engineering parameters
// through the built-in library, against the simulated module.
#include "MainWindowAccess.h"
#include "ModalBoxWatcher.h"
#include "SettingsBlock.h"
#include "SimModule.h"
#include "serialportlist.h"
#include "swplot.h"
#include "ModuleWaits.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Request code of an SD2 request: the three bytes after 68 L L 68 DA SA.
QString code(const QString& telegram)
{
    // Telegrams are hex text, two digits per byte. The six header bytes take positions 0 to 11, so
    // the code starts at 12 and its three bytes take six digits, for example "D50002".
    return telegram.mid(12, 6);
}

// The requests other than target lists, and whether a target-list request
// came between the first and the last of them.
QStringList actionCodes(const QStringList& requests, bool* pollInBetween)
{
    QStringList codes;
    // Both stay -1 when the list holds nothing but target-list requests.
    int first = -1, last = -1;
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i).mid(12, 2) == QLatin1String("DA"))
            continue;
        if (first < 0)
            first = i;
        last = i;
        codes << code(requests.at(i));
    }
    *pollInBetween = false;
    // Polls before the first action or after the last one do not count, as the pause covers just
    // the span between them. With first at -1 the loop is not entered and the flag stays false.
    for (int i = first; first >= 0 && i <= last; ++i)
        if (requests.at(i).mid(12, 2) == QLatin1String("DA"))
            *pollInBetween = true;
    return codes;
}

} // namespace

class tst_config_e2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimModule> sim;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalBoxWatcher> boxes;

    // Waits (bounded) for the next target-list request.
    bool waitForPolling()
    {
        // Up to 100 looks 50 ms apart, so about five seconds before giving up. qWait keeps the
        // event loop running, which the window needs meanwhile.
        for (int i = 0; i < 100; ++i) {
            if (isPolling())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // A target-list request arrived since the last look.
    bool isPolling()
    {
        // Looking takes the requests away. A test that wants to compare them must fetch them
        // before it waits for polling.
        const QStringList requests = sim->takeRequests();
        for (const QString& r : requests)
            if (r.mid(12, 2) == QLatin1String("DA"))
                return true;
        return false;
    }

    // The slot is looked up by name at run time, so a renamed slot fails here and not in the
    // compiler. Window and test share a thread, so the slot has finished when run() returns.
    void run(const char* slot) { QVERIFY(QMetaObject::invokeMethod(window.get(), slot)); }

private slots:
    void init()
    {
        // The simulated module needs none of the real module's waits.
        ModuleWaits::setCurrent(ModuleWaits::none());
        // The order matters: the simulator must run before it has a port name, the enumerator must
        // offer that port before the window exists, and the dialog handler must be set before the
        // connect action is triggered.
        sim.reset(new SimModule);
        QVERIFY(sim->start());
        const QString port = sim->portName();
        // The port name is captured by value because the enumerator is still used after init() has
        // returned.
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });
        window.reset(new MainWindow);
        boxes.reset(new ModalBoxWatcher);
        boxes->setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(MainWindowAccess::worker(*window));
        // Connecting must not raise a message, so the tests can compare the complete list of boxes
        // from here on.
        QCOMPARE(boxes->count(), 0);
        // Polling runs.
        QVERIFY(waitForPolling());
    }
    void cleanup()
    {
        // The window goes first, while the simulated module at the other end of its port still
        // exists.
        window.reset();
        boxes.reset();
        sim.reset();
        SerialPortList::setEnumerator({});
    }

    void sentConfigurationArrivesInOrderAndReadsBack()
    {
        swplot* p = MainWindowAccess::plot(*window);
        // The fields are range, velocity and signal magnitude, each as lower and upper bound, then
        // threshold beta, false alarm suppression and frequency channel. The fractions used (.5
        // and .25) are exact in a float, so the checks below can compare without a tolerance.
        const SettingsBlock sent {1.5f, 40.f, -5.f, 6.25f, 10.f, 90.f, 12.5f, 0, 2};
        sent.applyTo(*p);
        sim->takeRequests();
        run("on_actionSend_Configuration_to_System_triggered");
        QCOMPARE(boxes->texts(), QStringList {"Configuration successfully sent!"});
        bool poll = false;
        QCOMPARE(actionCodes(sim->takeRequests(), &poll),
                 (QStringList {"D50002", "D50003", "D50000", "D50001", "D50004", "D50005", "D50006", "D50007",
                               "D50008", "D10001", "DF000B", "BC0001"}));
        QCOMPARE(sim->value("flash.rangelower").toDouble(), 1.5);
        QCOMPARE(sim->value("flash.velocityupper").toDouble(), 6.25);
        QCOMPARE(sim->value("flash.channel").toInt(), 2);
        // The simulator is new for each test, so this one reset belongs to the send above.
        QCOMPARE(sim->value("resets").toInt(), 1);

        // Forget the block, then read it back from the module.
        defaultSettings().applyTo(*p);
        // Drops the message of the send, so that the next comparison sees the message of the read
        // alone.
        boxes->clear();
        QTest::qWait(300);
        sim->takeRequests();
        run("on_actionRead_Configuration_from_System_triggered");
        QCOMPARE(boxes->texts(), QStringList {"Configuration successfully read!"});
        // The last three settings are read as 8, 7, 6 but were sent as 6, 7, 8. The comparison
        // covers the order as well as the content.
        QCOMPARE(actionCodes(sim->takeRequests(), &poll),
                 (QStringList {"D40002", "D40003", "D40000", "D40001", "D40004", "D40005", "D40008", "D40007", "D40006"}));
        QVERIFY(!poll);
        // The block was overwritten with the defaults before the read, so equality shows that the
        // values came back from the module.
        QVERIFY(SettingsBlock::of(*p) == sent);
        // Polling resumes.
        QVERIFY(waitForPolling());
    }

    void moduleValuesOutsideTheDialogAreKept()
    {
        // The module's own defaults lie outside the dialog's fields.
        QVERIFY(sim->ok("set velocitylower -50"));
        QVERIFY(sim->ok("set signalupper 150"));
        run("on_actionRead_Configuration_from_System_triggered");
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().icon, QMessageBox::Warning);
        swplot* p = MainWindowAccess::plot(*window);
        // The plot holds the module's exact values, not values clipped to the limits of the
        // dialog's fields.
        QCOMPARE(p->minVelocity, -50.f);
        QCOMPARE(p->maxSignal, 150.f);
    }

    void engineeringParametersReadAndWrittenBackUnchanged()
    {
        // The values are picked to expose losses on the way: many decimals show rounding, and -100
        // and 40000 show a mixed-up sign. Taken as a signed 16-bit number, 40000 would come back
        // as -25536.
        QVERIFY(sim->ok("set param.13 0.0123456789"));
        QVERIFY(sim->ok("set param.14 -0.000987654321"));
        QVERIFY(sim->ok("set param.4 -100"));
        QVERIFY(sim->ok("set param.6 40000"));
        QVERIFY(sim->ok("set param.1 7"));
        QStringList before;
        // The loop after the write uses the same order of ids, so the lists can be compared
        // position by position.
        for (int id : {3, 9, 10, 1, 2, 11, 12, 13, 14, 15, 16, 4, 5, 6, 7})
            before << sim->value(QStringLiteral("param.%1").arg(id));
        sim->takeRequests();
        run("on_pB_readParamFromEeprom_clicked");
        QCOMPARE(boxes->texts(), QStringList {"Configuration successfully read!"});
        bool poll = false;
        const QStringList reads = actionCodes(sim->takeRequests(), &poll);
        QCOMPARE(reads.size(), 15);
        QVERIFY(!poll);
        QCOMPARE(window->findChild<QSpinBox*>("sB_setBlockageStaticRefI")->value(), -100);
        QCOMPARE(window->findChild<QSpinBox*>("sB_setBlockageDetectionThreshold")->value(), 40000);

        boxes->clear();
        const int flashWrites = sim->value("flashwrites").toInt();
        run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(boxes->texts(), QStringList {"Configuration successfully sent!"});
        const QStringList writes = actionCodes(sim->takeRequests(), &poll);
        QVERIFY(!poll);
        // The first 15 codes are the parameter writes, one for each parameter read above. The
        // closing sequence follows them.
        QCOMPARE(writes.mid(15), (QStringList {"D10001", "DF000B", "BC0001", "D10000"}));
        // All 15 parameters reach the flash in a single write.
        QCOMPARE(sim->value("flashwrites").toInt(), flashWrites + 1);
        QStringList after, flashed;
        for (int id : {3, 9, 10, 1, 2, 11, 12, 13, 14, 15, 16, 4, 5, 6, 7}) {
            after << sim->value(QStringLiteral("param.%1").arg(id));
            flashed << sim->value(QStringLiteral("flash.%1").arg(id));
        }
        // The module's working values and its flash copy must both match the strings noted before
        // the read, digit for digit.
        QCOMPARE(after, before);
        QCOMPARE(flashed, before);
    }

    void actionWhileDisconnectedReportsTheFailure()
    {
        window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
        // Throws away what the disconnect itself sent, so the empty list below speaks for the slot
        // alone.
        sim->takeRequests();
        run("on_pushButtonDisable_clicked");
        QCOMPARE(boxes->texts(), QStringList {QStringLiteral("Error: Can\u00B4t set TxAntenna Enable!")});
        QCOMPARE(sim->takeRequests(), QStringList());
    }

    void refusedParameterWriteStoresNothing()
    {
        run("on_pB_readParamFromEeprom_clicked");
        boxes->clear();
        // The counters are noted just before the refused write and compared with their values
        // after it.
        const int flashWrites = sim->value("flashwrites").toInt();
        const int resets = sim->value("resets").toInt();
        sim->takeRequests();
        QVERIFY(sim->ok("fault refuse 1"));
        run("on_pB_writeParamToEeprom_clicked");
        QCOMPARE(boxes->texts(), QStringList {QStringLiteral("Error: Can\u00B4t set configuration!")});
        bool poll = false;
        // The first parameter write is the one refused. None of the other 14 follow, and neither
        // do the flash write and the reset; D10000 alone still goes out.
        QCOMPARE(actionCodes(sim->takeRequests(), &poll), (QStringList {"D508B0", "D10000"}));
        QCOMPARE(sim->value("flashwrites").toInt(), flashWrites);
        QCOMPARE(sim->value("resets").toInt(), resets);
        QVERIFY(waitForPolling());
    }
};

QTEST_MAIN(tst_config_e2e)
#include "tst_config_e2e.moc"

// The module's real waits around the sensor actions, which every other test
// of them sets to none: with them, each action takes at least the pauses it
// has to keep. Only lower bounds are looked at; how much longer an action
// takes depends on the machine.
#include "SensorActionFixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <future>
#include <thread>

class tst_modulewaits : public QObject
{
    Q_OBJECT

    SensorActionFixture f;

private slots:
    void init() { QVERIFY(f.connectWindow()); }
    void cleanup()
    {
        f.window.reset();
        ModuleWaits::setCurrent(ModuleWaits::none());
    }

    void realWaits_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<bool>("workerBusy"); // for 250 ms after the switch-off
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<QString>("text"); // of the box that ends it, if any
        // The flash pause and the wait after the reset; the send does not settle.
        QTest::newRow("configuration send") << QByteArray("on_actionSend_Configuration_to_System_triggered") << false
                                            << 100 + 1000 << "Configuration successfully sent!";
        QTest::newRow("configuration read") << QByteArray("on_actionRead_Configuration_from_System_triggered") << false
                                            << 500 << "Configuration successfully read!";
        // The settling, the flash pause and the wait after the reset.
        QTest::newRow("parameters write") << QByteArray("on_pB_writeParamToEeprom_clicked") << false << 500 + 100 + 500
                                          << "Configuration successfully sent!";
        QTest::newRow("parameters read") << QByteArray("on_pB_readParamFromEeprom_clicked") << false << 500
                                         << "Configuration successfully read!";
        // The settling, the three steps of the store and the wait after its start.
        QTest::newRow("serial number") << QByteArray("on_pB_setSerialNumber_clicked") << false << 500 + 3 * 50 + 100
                                       << "Serial number sucessfully set!";
        QTest::newRow("single command") << QByteArray("on_pB_getDspTemperature_clicked") << false << 500 << QString();
        // Looked at every 100 ms: still busy at 0, 100 and 200 ms.
        QTest::newRow("worker busy") << QByteArray("on_pB_getDspTemperature_clicked") << true << 300 + 500 << QString();
    }
    void realWaits()
    {
        QFETCH(QByteArray, slot);
        QFETCH(bool, workerBusy);
        QFETCH(int, atLeastMs);
        QFETCH(QString, text);
        if (slot == "on_pB_writeParamToEeprom_clicked") {
            // Written are only values read, and only valid ones.
            f.fake().setValue(QStringLiteral("Parameter.3"), 1);
            f.run("on_pB_readParamFromEeprom_clicked");
        }

        serialread* worker = MainWindowAccess::worker(*f.window);
        std::promise<void> switchedOff;
        std::thread busyFor250Ms;
        if (workerBusy) {
            // The worker off and between cycles, so that only this test sets its flag.
            emit f.window->signalSetAcquisition(false);
            QVERIFY(QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection));
            worker->busy = true;
            busyFor250Ms = std::thread([worker, off = switchedOff.get_future()]() mutable {
                off.wait();
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                worker->busy = false;
            });
        }
        QElapsedTimer clock;
        QMetaObject::Connection measure = connect(f.window.get(), &MainWindow::signalSetAcquisition, this,
                                                  [&](bool enable) {
                                                      if (enable || clock.isValid())
                                                          return;
                                                      clock.start();
                                                      switchedOff.set_value();
                                                  });
        f.clearRecords();
        ModuleWaits::setCurrent(ModuleWaits());
        f.run(slot.constData());
        QVERIFY(clock.isValid());
        const qint64 took = clock.elapsed();
        disconnect(measure);
        if (busyFor250Ms.joinable())
            busyFor250Ms.join();

        QCOMPARE(f.boxes->count(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QVERIFY2(f.boxes->last().text.startsWith(text), qPrintable(f.boxes->last().text));
        QVERIFY2(took >= atLeastMs, qPrintable(QStringLiteral("%1 ms, at least %2 ms").arg(took).arg(atLeastMs)));
    }
};

QTEST_MAIN(tst_modulewaits)
#include "tst_modulewaits.moc"

// The flash store every store of the viewer goes through, against the fake
// library: what is sent, in which order, and where a failure ends it.
#include "FakeRadarlink.h"
#include "flashstore.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(FlashStore)

class TestFlashStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FakeRadarlink::instance().reset();
    }

    void sequence_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<FlashStore>("outcome");
        QTest::addColumn<QStringList>("calls");
        const QString stop = QStringLiteral("StopAcquisition(100)");
        const QString store = QStringLiteral("EEPROM_WriteBufferToFlash(100)");
        QTest::newRow("stored") << QString() << FlashStore::Stored << QStringList {stop, store};
        QTest::newRow("not stopped") << "StopAcquisition" << FlashStore::NotStopped << QStringList {stop};
        QTest::newRow("not stored") << "EEPROM_WriteBufferToFlash" << FlashStore::NotStored
                                    << QStringList {stop, store};
    }
    void sequence()
    {
        QFETCH(QString, failing);
        QFETCH(FlashStore, outcome);
        QFETCH(QStringList, calls);
        FakeRadarlink& fake = FakeRadarlink::instance();
        if (!failing.isEmpty())
            fake.setResult(failing, VRD5300_ERR_NO_VALID_ANSWER);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(storeToFlash(fake.handle(), 50, 1000), outcome);
        QCOMPARE(fake.calls(), calls);
        // The pause lies between the stop and the store.
        if (calls.size() == 2)
            QVERIFY(clock.elapsed() >= 50);
    }
};

QTEST_GUILESS_MAIN(TestFlashStore)
#include "tst_flashstore.moc"

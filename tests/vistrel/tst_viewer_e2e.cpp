#include "mainwindow.h"
#include "live/serialportlist.h"
#include "live/targettablemodel.h"
#include "resources/vistrelresources.h"

#include "SimModule.h"
#include "ModalBoxWatcher.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <memory>

class TestViewerE2E : public QObject
{
    Q_OBJECT

private:
    // The payload of an SD2 request: after 68 L L 68 DA SA, before FCS 16.
    static QString payload(const QString& telegram)
    {
        return telegram.mid(12, telegram.size() - 12 - 4);
    }

private slots:
    void connectPollDisconnect()
    {
        SimModule sim;
        QVERIFY(sim.start());
        QVERIFY(sim.ok(QStringLiteral("set targets 5")));
        QVERIFY(sim.ok(QStringLiteral("set serial 4242")));
        const QString port = sim.portName();
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });

        auto window = std::make_unique<MainWindow>();
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(watcher.boxes().isEmpty());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("4242"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("labelSensorFirmwareValueMaster"))->text(),
                 QStringLiteral("v 1.007"));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Connected to Port: ") + port);

        // Target lists arrive and reach the table.
        QTRY_VERIFY_WITH_TIMEOUT(!window->targetModel->index(4, 1).data().toString().isEmpty(), 5000);
        QTest::qWait(1000);

        QStringList requests = sim.takeRequests();
        QVERIFY(requests.size() >= 4 + 3);
        QStringList codes;
        for (const QString& r : requests)
            codes << payload(r);
        QCOMPARE(codes.mid(0, 4), (QStringList {"D60104", "D60101", "D20000", "D10000"}));
        for (const QString& code : codes.mid(4))
            QCOMPARE(code, QStringLiteral("DA"));

        const QString shot = qEnvironmentVariable("VISTREL_SCREENSHOT");
        if (!shot.isEmpty()) {
            // On a real display the whole screen, else the window's own rendering.
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            else
                window->grab().save(shot);
        }

        window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
        sim.takeRequests();
        QTest::qWait(400);
        QCOMPARE(sim.takeRequests(), QStringList());

        // The same port opens again.
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(watcher.boxes().isEmpty());
        QVERIFY(window->handle);
        window.reset();
        SerialPortList::setEnumerator({});
    }

    void connectFails_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("silent module") << QString() << QStringLiteral("Error: Can\u00B4t iniitalize system!");
        QTest::newRow("missing port") << QStringLiteral("/dev/ttyVRDnone")
                                      << QStringLiteral("Error: Can\u00B4t connect to serial port!");
    }

    void connectFails()
    {
        QFETCH(QString, port);
        QFETCH(QString, message);
        SimModule sim;
        if (port.isEmpty()) {
            QVERIFY(sim.start());
            QVERIFY(sim.ok(QStringLiteral("fault silent")));
            port = sim.portName();
        }
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QString()}}; });
        MainWindow window;
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window.findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        SerialPortList::setEnumerator({});
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.boxes().first().text, message);
        QVERIFY(!window.handle);
        QVERIFY(window.findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
    }
};

int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    TestViewerE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_e2e.moc"

/*
 * Runs the real main window against SimModule, a simulated module on a serial port, and checks the
 * table, plot, status labels, message boxes and the requests the module received. Each test
 * replaces the list of serial ports with a single entry and lets ModalBoxWatcher accept the
 * chooser, so that triggering actionConnect runs through without a user. The outcome of connecting
 * is checked as soon as trigger() returns, while measured data and lost connections are waited for
 * with a time limit. Failures are brought about by sending the simulator "fault" commands.
 */
#include "mainwindow.h"
#include "live/PlotTestSupport.h"
#include "serialportlist.h"
#include "targettablemodel.h"
#include "vistrelresources.h"

#include "SimModule.h"
#include "ModalBoxWatcher.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestViewerE2E : public QObject
{
    Q_OBJECT

private:
    // The payload of an SD2 request: after 68 L L 68 DA SA, before FCS 16.
    static QString payload(const QString& telegram)
    {
        // Counts hex digits, two to a byte: 6 bytes in front make 12 and 2 behind make 4. A
        // telegram of 22 digits thus leaves 22 - 12 - 4 = 6, such as D60104.
        return telegram.mid(12, telegram.size() - 12 - 4);
    }

    // Connects a new window to `port`, which the chooser offers alone.
    std::unique_ptr<MainWindow> connectedWindow(const QString& port, ModalBoxWatcher& watcher)
    {
        // The enumerator is shared by the whole process, so it is set just for this one
        // connection. The lambda keeps its own copy of the port name.
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });
        auto window = std::make_unique<MainWindow>();
        // Has to be in place before trigger(), which does not return until the chooser has been
        // answered.
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        SerialPortList::setEnumerator({});
        return window;
    }

    // Grey marks a row whose values are no longer current. A row without a colour of its own gives
    // an invalid QColor, which also differs from grey, so callers first wait until the table has
    // data.
    static QColor rowColour(MainWindow& window, int row)
    {
        return window.targetModel->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    }

private slots:
    // The module falls silent and answers again; its port stays all along.
    void silentModuleIsShownUntilItAnswers()
    {
        SimModule sim;
        QVERIFY(sim.start());
        QVERIFY(sim.ok(QStringLiteral("set targets 2")));
        ModalBoxWatcher watcher;
        auto window = connectedWindow(sim.portName(), watcher);
        QVERIFY(window->serialRead);
        // Row 1 is the second of the two targets, so once it has a value the whole list has
        // reached the table.
        QTRY_VERIFY_WITH_TIMEOUT(!window->targetModel->index(1, 1).data().toString().isEmpty(), 5000);
        QVERIFY(rowColour(*window, 0) != QColor(Qt::gray));

        QVERIFY(sim.ok(QStringLiteral("fault silent")));
        QTRY_COMPARE_WITH_TIMEOUT(window->statusLabelMessage->text(), QStringLiteral("Error: Reading Frame"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rowColour(*window, 0), QColor(Qt::gray), 5000);
        QVERIFY(!SwplotReplica::dataCurrent(*window->plot));
        // The last values stay readable in the table; only their colour and the plot tell that
        // they are old. The handle stays open too and no box appears, because silence alone does
        // not end the connection.
        QVERIFY(!window->targetModel->index(1, 1).data().toString().isEmpty());
        QVERIFY(window->handle);
        QVERIFY(watcher.boxes().isEmpty());

        QVERIFY(sim.ok(QStringLiteral("fault clear")));
        QTRY_VERIFY_WITH_TIMEOUT(rowColour(*window, 0) != QColor(Qt::gray), 5000);
        QVERIFY(SwplotReplica::dataCurrent(*window->plot));
        // The error text may outlast the return of the data, so it gets a waiting time of its own.
        QTRY_COMPARE_WITH_TIMEOUT(window->statusLabelMessage->text(), QString(), 4000);
        QVERIFY(watcher.boxes().isEmpty());
        window.reset();
    }

    // The line goes away as if the bridge were unplugged: with a
    // pseudo-terminal its device node goes with it; a stable link to it is
    // removed by hand, and counts only once a read has failed.
    void unpluggedModuleEndsTheConnection_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("pseudo-terminal hung up") << false;
        QTest::newRow("link removed") << true;
    }
    void unpluggedModuleEndsTheConnection()
    {
        QFETCH(bool, viaLink);
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyVRD"));
        SimModule sim(viaLink ? QStringList {QStringLiteral("--link"), link} : QStringList {});
        QVERIFY(sim.start());
        const QString port = viaLink ? link : sim.portName();
        ModalBoxWatcher watcher;
        auto window = connectedWindow(port, watcher);
        QVERIFY(window->serialRead);
        QTRY_VERIFY_WITH_TIMEOUT(!window->targetModel->index(0, 1).data().toString().isEmpty(), 5000);

        if (viaLink) {
            QVERIFY(QFile::remove(link));
            // Reads still work: the module is there, whatever its name.
            sim.takeRequests();
            // takeRequests() empties the simulator's list, and the macro evaluates its expression
            // anew at each try, so the counts have to be added up: 1, then 0, then 2 make 3.
            // Requests from before the link was removed were dropped by the call above.
            int requests = 0;
            QTRY_VERIFY_WITH_TIMEOUT((requests += sim.takeRequests().size()) >= 3, 5000);
            QVERIFY(window->handle);
            // The same fault leaves the connection open in silentModuleIsShownUntilItAnswers(),
            // where the port still exists. Here the failed read meets a port name that is gone,
            // and that ends it.
            QVERIFY(sim.ok(QStringLiteral("fault silent")));
        } else {
            QVERIFY(sim.ok(QStringLiteral("fault hangup")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(watcher.count(), 1, 10000);
        QCOMPARE(watcher.last().text, QStringLiteral("Error: Connection to serial port ") + port + QStringLiteral(" lost!"));
        QCOMPARE(watcher.last().icon, QMessageBox::Critical);
        // Both the port handle and the reader must be gone and the action enabled again, or the
        // user could not connect anew.
        QVERIFY(!window->handle);
        QVERIFY(!window->serialRead);
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Disconnected"));
        QVERIFY(window->findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
        // What is shown is the last the module sent, marked as such.
        QCOMPARE(rowColour(*window, 0), QColor(Qt::gray));
        QVERIFY(!SwplotReplica::dataCurrent(*window->plot));
        window.reset();
    }

    void connectPollDisconnect()
    {
        SimModule sim;
        QVERIFY(sim.start());
        QVERIFY(sim.ok(QStringLiteral("set targets 5")));
        QVERIFY(sim.ok(QStringLiteral("set serial 4242")));
        const QString port = sim.portName();
        // Set here and not through connectedWindow(), which drops the list after one connection:
        // the chooser is opened a second time further down.
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });

        auto window = std::make_unique<MainWindow>();
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(watcher.boxes().isEmpty());
        // Read without waiting: the serial number and firmware version are fetched while
        // connecting, before trigger() returns.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("4242"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("labelSensorFirmwareValueMaster"))->text(),
                 QStringLiteral("v 1.007"));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Connected to Port: ") + port);

        // Target lists arrive and reach the table.
        QTRY_VERIFY_WITH_TIMEOUT(!window->targetModel->index(4, 1).data().toString().isEmpty(), 5000);
        // Leaves time for several polls, so that the check below finds at least three after the
        // four requests of the connection setup.
        QTest::qWait(1000);

        QStringList requests = sim.takeRequests();
        QVERIFY(requests.size() >= 4 + 3);
        QStringList codes;
        for (const QString& r : requests)
            codes << payload(r);
        // The list has not been emptied since the module started, so it begins with the setup,
        // whose order is fixed. Whatever follows must be the poll DA and nothing else.
        QCOMPARE(codes.mid(0, 4), (QStringList {"D60104", "D60101", "D20000", "D10000"}));
        for (const QString& code : codes.mid(4))
            QCOMPARE(code, QStringLiteral("DA"));

        // Optional: with the variable set to a file path, a picture is saved there while the five
        // targets are on show. The file's suffix decides the format.
        const QString shot = qEnvironmentVariable("VISTREL_SCREENSHOT");
        if (!shot.isEmpty()) {
            // On a real display the whole screen, else the window's own rendering.
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            else
                window->grab().save(shot);
        }

        window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
        // Drops what was sent up to the disconnect, so that a single request within the next 400
        // ms shows polling that went on.
        sim.takeRequests();
        QTest::qWait(400);
        QCOMPARE(sim.takeRequests(), QStringList());

        // The same port opens again.
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        QVERIFY(watcher.boxes().isEmpty());
        QVERIFY(window->handle);
        // The window was declared before the watcher and would outlive it at the end of the scope;
        // destroying it here keeps the watcher present while it shuts down.
        window.reset();
        SerialPortList::setEnumerator({});
    }

    void connectFails_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // An empty port stands for the simulator's own, whose name is not known until it has
        // started. The messages are compared character by character, spelling and accent included.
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
            // Silenced before connecting, so that the port opens but the first request gets no
            // answer.
            QVERIFY(sim.ok(QStringLiteral("fault silent")));
            port = sim.portName();
        }
        SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QString()}}; });
        MainWindow window;
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window.findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        // Done ahead of the checks, since a failing one leaves the function at once and would
        // carry this port list into the next test.
        SerialPortList::setEnumerator({});
        // Exactly one box: the chooser goes to the dialog handler and is not counted.
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.boxes().first().text, message);
        // Holds for the silent module as well, where a port had been opened: it must not be kept
        // after the failed setup.
        QVERIFY(!window.handle);
        QVERIFY(window.findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
    }
};

// The application object has to exist before a test creates a window. The result of qExec()
// becomes the exit code, zero if all tests passed.
int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    TestViewerE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_e2e.moc"

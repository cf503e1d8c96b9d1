/*
 * Checks the two port choosers, the connection dialog and the COM dialog, against port lists the
 * tests make up. Where the ports matter, a test hands SerialPortList an enumerator before it
 * builds a dialog, because the combo box is already filled after construction; cleanup() takes the
 * enumerator away again. The tests then compare the form's widgets, the preselected port and the
 * result. Where a dialog runs modally, a click queued beforehand ends it.
 */
#include "comdialog.h"
#include "connectiondialog.h"
#include "serialportlist.h"
#include "live/ui_comdialog.h"
#include "live/ui_connectiondialog.h"

#include <QtTest>

using Ports = QList<SerialPortEntry>;
Q_DECLARE_METATYPE(Ports)

class TestChoosers : public QObject
{
    Q_OBJECT

private:
    static QStringList items(QComboBox* box)
    {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }

private slots:
    // Runs after each test, also a failed one, so that one test's ports do not reach the next.
    void cleanup() { SerialPortList::setEnumerator({}); }

    void preselection_data()
    {
        QTest::addColumn<Ports>("ports");
        QTest::addColumn<QString>("current");
        QTest::newRow("no bridge") << Ports {{"ttyS0", ""}, {"ttyS1", "Other Inc."}, {"ttyACM0", "Maker"}}
                                   << QStringLiteral("ttyS0");
        QTest::newRow("one bridge") << Ports {{"ttyS0", ""}, {"ttyUSB0", "Silicon Labs"}, {"ttyACM0", "Maker"}}
                                    << QStringLiteral("ttyUSB0");
        // Two matches: the first in list order wins, here ttyUSB4, not the lower number ttyUSB1.
        QTest::newRow("two bridges") << Ports {{"ttyS0", ""}, {"ttyUSB4", "Silicon Labs"}, {"ttyUSB1", "Silicon Labs"}}
                                     << QStringLiteral("ttyUSB4");
        // The manufacturer is compared with its letter case, so this one is no match and the
        // choice falls back to the first port.
        QTest::newRow("letter case differs") << Ports {{"ttyS0", ""}, {"ttyUSB0", "silicon labs"}}
                                             << QStringLiteral("ttyS0");
        QTest::newRow("no port") << Ports {} << QString();
    }

    // Both dialogs must show the ports in the enumerator's order and agree on the preselected one.
    void preselection()
    {
        QFETCH(Ports, ports);
        QFETCH(QString, current);
        SerialPortList::setEnumerator([ports] { return ports; });
        QStringList names;
        for (const SerialPortEntry& p : ports)
            names << p.portName;

        connectiondialog connection;
        QCOMPARE(items(connection.ui->comboBox_COMPortList), names);
        QCOMPARE(connection.ui->comboBox_COMPortList->currentText(), current);
        // One entry per port, even where manufacturers repeat: in the row with two bridges the
        // count must be 3, not 2.
        QCOMPARE(connection.portsByManufacturer.size(), ports.size());

        COMDialog com;
        QCOMPARE(items(com.ui->comboBox_COMPortList), names);
        QCOMPARE(com.ui->comboBox_COMPortList->currentText(), current);
        QCOMPARE(com.portsByManufacturer.size(), ports.size());
    }

    void connectionDialogForm()
    {
        SerialPortList::setEnumerator([] { return Ports {{"ttyUSB0", "Silicon Labs"}}; });
        connectiondialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Connection"));
        QCOMPARE(dialog.ui->groupBoxSelection->title(), QStringLiteral("Please select the COM port for VRD-5300"));
        QCOMPARE(dialog.ui->radioButtonUART->text(), QStringLiteral("UART (UART2USB Converter)"));
        QVERIFY(dialog.ui->radioButtonUART->isChecked());
        QCOMPARE(dialog.ui->pushButtonOk->text(), QStringLiteral("Ok"));
        QCOMPARE(dialog.ui->pushButtonCancel->text(), QStringLiteral("Cancel"));
        // Fixed at its size after construction: the user cannot resize it.
        QCOMPARE(dialog.minimumSize(), dialog.size());
        QCOMPARE(dialog.maximumSize(), dialog.size());
    }

    void connectionDialogButtons_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void connectionDialogButtons()
    {
        QFETCH(bool, ok);
        connectiondialog dialog;
        // exec() blocks in an event loop of its own. The zero timer is set before it and fires
        // inside it; without the click the dialog would stay open and the test would hang.
        QTimer::singleShot(0, &dialog, [&dialog, ok] {
            (ok ? dialog.ui->pushButtonOk : dialog.ui->pushButtonCancel)->click();
        });
        QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void comDialogToolTip()
    {
        SerialPortList::setEnumerator([] {
            return Ports {{"ttyS0", ""}, {"ttyUSB0", "Silicon Labs"}, {"ttyACM0", "Maker"}};
        });
        COMDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Serial Port"));
        QCOMPARE(dialog.ui->label->text(), QStringLiteral("Serial Port"));
        QCOMPARE(dialog.ui->comboBox_COMPortList->toolTip(), QStringLiteral("Silicon Labs"));
        dialog.ui->comboBox_COMPortList->setCurrentText(QStringLiteral("ttyACM0"));
        QCOMPARE(dialog.ui->comboBox_COMPortList->toolTip(), QStringLiteral("Maker"));
        dialog.ui->comboBox_COMPortList->setCurrentText(QStringLiteral("ttyS0"));
        QCOMPARE(dialog.ui->comboBox_COMPortList->toolTip(), QString());
    }

    void comDialogResult_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    // Ok hands over the current port, here the preselected ttyUSB0; Cancel leaves selectedPort as
    // empty as it was after construction.
    void comDialogResult()
    {
        QFETCH(bool, ok);
        SerialPortList::setEnumerator([] { return Ports {{"ttyS0", ""}, {"ttyUSB0", "Silicon Labs"}}; });
        COMDialog dialog;
        QVERIFY(dialog.selectedPort.isEmpty());
        QTimer::singleShot(0, &dialog, [&dialog, ok] {
            dialog.ui->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.selectedPort, ok ? QStringLiteral("ttyUSB0") : QString());
    }

    // Ok also works with an empty list, so an accepted result alone does not tell the caller that
    // a port was chosen.
    void noPortGivesEmptyName()
    {
        SerialPortList::setEnumerator([] { return Ports {}; });
        COMDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.ui->buttonBox->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedPort, QString());
    }

#ifndef _WIN32
    void extraPortsFromEnvironment()
    {
        qputenv("VISTREL_EXTRA_PORTS", "/tmp/ttyDemo:/dev/pts/7");
        const Ports ports = SerialPortList::enumerate();
        // Removed before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the variable set.
        qunsetenv("VISTREL_EXTRA_PORTS");
        // At least two: ports the machine really has may follow the two named in the variable,
        // which come first in their given order.
        QVERIFY(ports.size() >= 2);
        QCOMPARE(ports.at(0).portName, QStringLiteral("/tmp/ttyDemo"));
        QCOMPARE(ports.at(1).portName, QStringLiteral("/dev/pts/7"));
    }
#endif
};

QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"

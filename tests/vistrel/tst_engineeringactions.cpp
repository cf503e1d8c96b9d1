/*
 * Tests the window's engineering actions against a fake library: single commands, setting the
 * serial number, values shown in fields, and the actions that open the configuration dialog and
 * the firmware update. The table-driven tests set the input fields, arrange a failure if the row
 * asks for one, call the slot by name and then compare the recorded calls, messages and polling
 * switches. The two window tests trigger menu actions instead and check placement, modality and
 * visibility. The fixture connects a new window before each test, and its dialog handler answers
 * the port chooser.
 */
#include "FirmwareUpdate.h"
#include "SensorActionFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Common start of the failure texts; the rows add just the ending. The accent is U+00B4 and must
// stay so for the comparison.
const QString prefix = QStringLiteral("Error: Can\u00B4t ");

} // namespace

class tst_engineeringactions : public QObject
{
    Q_OBJECT

    SensorActionFixture f;

    // A window of its own placed over the middle of the main window, give or
    // take a few pixels of a frame that is not known before the first show.
    bool isCentredOnWindow(const QWidget* window)
    {
        // Both rectangles are in screen coordinates and include the frame, so their centres can be
        // subtracted directly. An offset of (8, -8) still passes, one of (9, 0) does not.
        const QPoint offset = window->frameGeometry().center() - f.window->frameGeometry().center();
        if (qAbs(offset.x()) <= 8 && qAbs(offset.y()) <= 8)
            return true;
        // QVERIFY would report just a false, so the numbers are printed here.
        qWarning() << "off the main window's centre by" << offset << window->frameGeometry() << f.window->frameGeometry();
        return false;
    }

private slots:
    void init() { QVERIFY(f.connectWindow()); }
    void cleanup() { f.window.reset(); }

    void singleAction_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("checked"); // -1: the slot takes no argument
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("switches");
        // The usual course: polling is switched off for the command and on again after it, whether
        // the command worked or not.
        const QList<bool> resumed {false, true};
        // Each entry gives two rows, one where the call works and one where it fails. The text is
        // the ending after the common prefix and is used by the failing row alone.
        struct A {
            const char* name;
            const char* slot;
            int checked;
            const char* call;
            const char* text;
        };
        // The 512 and the 24.2 in the expected calls are the values singleAction() puts into the
        // spin boxes. Both antenna entries expect the same failure text, whether switching on or
        // off.
        const A actions[] = {
            {"DAC", "on_sB_setDAC_editingFinished", -1, "setParameterUI16(0,22,0,512,100)", "set DAC value!"},
            {"frequency regulation on", "on_cB_frequencyRegulating_clicked", 1, "FrequencyRegulationEnable(1,100)",
             "enable frequency regulating!"},
            {"frequency regulation off", "on_cB_frequencyRegulating_clicked", 0, "FrequencyRegulationEnable(0,100)",
             "disable frequency regulating!"},
            {"DSP temperature", "on_pB_getDspTemperature_clicked", -1, "readDSPTemperature(100)", "read DSP temperature!"},
            {"CW frequency", "on_pB_setCwFrequency_clicked", -1, "setCwFrequency(24.2,100)", "set Cw Frequency value!"},
            {"blockage level", "on_pB_readBlokageLevel_clicked", -1, "getBlockageLevel(100)", "read blockage level!"},
            {"Tx antenna on", "on_pushButtonEnable_clicked", -1, "setTxAntenna(1,100)", "set TxAntenna Enable!"},
            {"Tx antenna off", "on_pushButtonDisable_clicked", -1, "setTxAntenna(0,100)", "set TxAntenna Enable!"},
        };
        for (const A& a : actions) {
            QTest::newRow(qPrintable(QStringLiteral("%1 works").arg(a.name)))
                << QByteArray(a.slot) << a.checked << a.call << false << QString() << resumed;
            QTest::newRow(qPrintable(QStringLiteral("%1 fails").arg(a.name)))
                << QByteArray(a.slot) << a.checked << a.call << true << prefix + a.text << resumed;
        }
        QTest::newRow("start acquisition works") << QByteArray("on_cb_startAcquisition_clicked") << 1
                                                 << "StartAcquisition(100)" << false << QString() << resumed;
        // The box goes back to unticked, which tells that acquisition is off.
        QTest::newRow("start acquisition fails") << QByteArray("on_cb_startAcquisition_clicked") << 1
                                                 << "StartAcquisition(100)" << true << prefix + "start acquisition!"
                                                 << QList<bool> {false};
        // Two times false and no true: polling is switched off for the call and stays off, as
        // acquisition has ended.
        QTest::newRow("stop acquisition works") << QByteArray("on_cb_startAcquisition_clicked") << 0
                                                << "StopAcquisition(100)" << false << QString()
                                                << QList<bool> {false, false};
        // Still measuring, so polling goes on.
        QTest::newRow("stop acquisition fails") << QByteArray("on_cb_startAcquisition_clicked") << 0
                                                << "StopAcquisition(100)" << true << prefix + "stop acquisition!" << resumed;
    }
    void singleAction()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, checked);
        QFETCH(QString, call);
        QFETCH(bool, fails);
        QFETCH(QString, text);
        QFETCH(QList<bool>, switches);
        Ui::MainWindow* ui = f.ui();
        // Setting a value from code does not emit editingFinished, so no call is recorded before
        // the slot is run.
        ui->sB_setDAC->setValue(512);
        ui->dSB_setCwFrequency->setValue(24.2);
        // Boxes show the state before the click, as the user left them.
        if (checked >= 0) {
            // Both boxes get the state that is also passed to the slot, as after a real click.
            // setChecked() does not emit clicked, so this starts no action.
            ui->cB_frequencyRegulating->setChecked(checked == 1);
            ui->cb_startAcquisition->setChecked(checked == 1);
        }
        // The fake wants the bare name, so the arguments are cut off: "setTxAntenna(1,100)"
        // becomes "setTxAntenna".
        if (fails)
            f.fake().failCall(call.section(QLatin1Char('('), 0, 0), 7, 1);
        // A row with -1 belongs to a slot without a parameter, which has to be invoked without an
        // argument.
        if (checked >= 0)
            f.run(slot.constData(), checked == 1);
        else
            f.run(slot.constData());
        // Exactly one call in either case: a failed command is not repeated.
        QCOMPARE(f.actionCalls(), QStringList {call});
        QCOMPARE(f.boxes->texts(), fails ? QStringList {text} : QStringList());
        if (fails) {
            QCOMPARE(f.boxes->last().icon, QMessageBox::Critical);
            QCOMPARE(f.boxes->last().title, QStringLiteral("Vistrel - VRD-5300"));
        }
        QCOMPARE(f.acquisitionSwitches(), switches);
        // After a failure the box must go back to the opposite of what was clicked. A failed
        // switch-on (1) leaves it unticked, a failed switch-off (0) leaves it ticked.
        if (checked >= 0 && fails) {
            // The comparison is case-sensitive: the frequency slot has "cB" in its name, the
            // acquisition slot "cb".
            if (slot.startsWith("on_cB_frequency"))
                QCOMPARE(ui->cB_frequencyRegulating->isChecked(), checked != 1);
            else
                QCOMPARE(ui->cb_startAcquisition->isChecked(), checked != 1);
        }
    }

    void serialNumber_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("switches");
        const QStringList all {"setSerialNumber(1234,100)", "StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)",
                               "StartAcquisition(100)"};
        const QList<bool> resumed {false, true};
        QTest::newRow("none fails") << 0 << all << "Serial number sucessfully set!" << resumed;
        // Nothing has been stopped yet when the first call fails, so no further call is needed.
        QTest::newRow("serial number") << 1 << QStringList(all.mid(0, 1)) << prefix + "set serial number!" << resumed;
        QTest::newRow("stop") << 2 << QStringList(all.mid(0, 2)) << prefix + "set stop acquisition!" << resumed;
        // Stopped by then: started again before the failure is told.
        QTest::newRow("flash") << 3 << all << prefix + "write buffer to flash in EEPROM!" << resumed;
        // The restart itself failed, so polling must not come back: a single false.
        QTest::newRow("start") << 4 << all << prefix + "set start acquisition!" << QList<bool> {false};
    }
    void serialNumber()
    {
        QFETCH(int, k);
        QFETCH(QStringList, expected);
        QFETCH(QString, text);
        QFETCH(QList<bool>, switches);
        // The full sequence is needed to find the failing call, because the expected list may be
        // shorter. With k = 2 it holds two entries.
        const QStringList all {"setSerialNumber(1234,100)", "StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)",
                               "StartAcquisition(100)"};
        f.ui()->sB_setSerialNumber->setValue(1234);
        if (k > 0) {
            const auto call = nthCall(all, k);
            f.fake().failCall(call.first, 7, call.second);
        }
        f.run("on_pB_setSerialNumber_clicked");
        QCOMPARE(f.actionCalls(), expected);
        QCOMPARE(f.boxes->texts(), QStringList {text});
        // Unlike the single commands, which stay silent when they work, this action reports
        // success with a box too.
        QCOMPARE(f.boxes->last().icon, k == 0 ? QMessageBox::Information : QMessageBox::Critical);
        // After the serial number, stop or flash call fails, polling is back on. It stays off just
        // where the restart failed.
        QCOMPARE(f.acquisitionSwitches(), switches);
        // Where polling stays off, the acquisition box says so.
        QCOMPARE(f.ui()->cb_startAcquisition->isChecked(), switches.last());
        // On success both polling switches, off and on, come before the message.
        if (k == 0)
            QCOMPARE(f.emitsAtBox, QVector<int>({2}));
    }

    void shownValues_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // The raw value is in hundredths and the fraction is dropped: 2345 is 23.45 and shows as
        // 23.
        QTest::newRow("DSP 2345") << QByteArray("on_pB_getDspTemperature_clicked") << "DSPTemperature.temperature" << 2345.0 << "23";
        // The fraction is cut towards zero: -250 is -2.5 and shows as -2, where rounding down
        // would give -3.
        QTest::newRow("DSP -250") << QByteArray("on_pB_getDspTemperature_clicked") << "DSPTemperature.temperature" << -250.0 << "-2";
        // The blockage level is divided by 100 as well, so 10000 shows as 100.
        QTest::newRow("blockage 10000") << QByteArray("on_pB_readBlokageLevel_clicked") << "BlockageLevel" << 10000.0 << "100";
        // A negative level is not scaled but replaced by a word.
        QTest::newRow("blockage negative") << QByteArray("on_pB_readBlokageLevel_clicked") << "BlockageLevel" << -4.0 << "invalid";
    }
    void shownValues()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(QString, shown);
        f.fake().setValue(key, value);
        f.run(slot.constData());
        // The slot's name tells which field to look at, so a new row for another field needs a
        // change here too.
        const QLineEdit* edit = slot.contains("Dsp") ? f.ui()->lE_dspTemperature : f.ui()->lE_readBlockageLevel;
        QCOMPARE(edit->text(), shown);
        // A successful reading goes to the field alone, without a message.
        QCOMPARE(f.boxes->count(), 0);
    }

    void configurationAction()
    {
        wizard* dialog = MainWindowAccess::configDialog(*f.window);
        QVERIFY(!dialog->isVisible());
        f.window->findChild<QAction*>(QStringLiteral("actionConfiguration"))->trigger();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        // Not modal, so the main window stays usable while the dialog is open.
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QCOMPARE(dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->currentIndex(), 0);
        QVERIFY(isCentredOnWindow(dialog));
        // Moved by the user, it stays where it is when the action comes again.
        dialog->move(dialog->pos() + QPoint(40, 30));
        // The position is read back and not calculated, since the window system may not place the
        // dialog exactly where asked.
        const QPoint moved = dialog->pos();
        // Centring it again would undo the shift of 40 by 30 pixels, and the next check would
        // notice.
        f.window->findChild<QAction*>(QStringLiteral("actionConfiguration"))->trigger();
        QCOMPARE(dialog->pos(), moved);
        // Editing in the dialog changes the block the send uses.
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBoxThresholdBeta"))->setValue(9.5);
        // The edit reaches the plot at once; no button of the dialog has to be pressed. 9.5 is
        // exact in a float.
        QCOMPARE(f.plot()->thresholdBeta, 9.5f);
        // Another action of the main window puts the open dialog away.
        f.window->findChild<QAction*>(QStringLiteral("actionAbout"))->trigger();
        QVERIFY(!dialog->isVisible());
    }

    void firmwareUpdateAction_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("port chosen") << true;
        QTest::newRow("chooser cancelled") << false;
    }
    void firmwareUpdateAction()
    {
        QFETCH(bool, accepted);
        // Opened first, so that the check for a hidden dialog below has something to prove.
        MainWindowAccess::configDialog(*f.window)->show();
        // The chooser has to be answered while trigger() is still running, so the handler must be
        // in place before it.
        f.boxes->setDialogHandler([accepted](QDialog* dialog) {
            auto* ports = dialog->findChild<QComboBox*>(QStringLiteral("comboBox_COMPortList"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            // A dialog without these two widgets is not the chooser. Rejecting it keeps the test
            // from hanging on an unexpected dialog.
            if (!ports || !buttons) {
                dialog->reject();
                return;
            }
            ports->addItem(QStringLiteral("/dev/ttyFLASH"));
            // The new port was appended, so it is the last entry however many real ports the
            // machine lists.
            ports->setCurrentIndex(ports->count() - 1);
            buttons->button(accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        f.window->findChild<QAction*>(QStringLiteral("actionUpdate_Firmware"))->trigger();

        // Disconnected first, in every case.
        const QStringList calls = f.actionCalls();
        QVERIFY2(calls.contains("exitSystem(100)") && calls.contains("exitComPort()"), qPrintable(calls.join(' ')));
        // The worker is gone and the connect action is available again, even when the chooser was
        // cancelled.
        QVERIFY(!MainWindowAccess::worker(*f.window));
        QVERIFY(f.window->findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
        QVERIFY(!MainWindowAccess::configDialog(*f.window)->isVisible());

        FirmwareUpdate* update = MainWindowAccess::firmwareUpdate(*f.window);
        if (!accepted) {
            // Cancelling leaves the window disconnected and creates no update window.
            QVERIFY(!update);
            return;
        }
        QVERIFY(update);
        QVERIFY(update->isVisible());
        // The update window blocks the rest of the program while it is open, unlike the
        // configuration dialog.
        QCOMPARE(update->windowModality(), Qt::ApplicationModal);
        QCOMPARE(update->comPortName(), QStringLiteral("/dev/ttyFLASH"));
        QVERIFY(isCentredOnWindow(update));
        update->close();
        QVERIFY(!update->isVisible());
    }
};

QTEST_MAIN(tst_engineeringactions)
#include "tst_engineeringactions.moc"

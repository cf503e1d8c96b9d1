/*
 * Exercises the main window from its first appearance to shutdown against a fake sensor library:
 * texts and layout, connecting, the target table, failing modules, status messages and quitting.
 * init resets the shared fake, installs a port list and builds a fresh window; cleanup destroys
 * the window before taking the port list away. Tests that need a module go through connectModule,
 * which answers the port chooser by way of a ModalBoxWatcher, and then compare the fake's recorded
 * calls with what the widgets show. Polling goes on beside the test, so checks on polled data wait
 * for calls or retry instead of looking once.
 */
#include "mainwindow.h"
#include "aboutdialog.h"
#include "live/PlotTestSupport.h"
#include "serialportlist.h"
#include "vistrelresources.h"

#include "FakeRadarlink.h"
#include "ModalBoxWatcher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include "targettablemodel.h"
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A single instance serves the whole process. Forced results, values and recorded calls stay in it
// until init resets it.
FakeRadarlink& fake()
{
    return FakeRadarlink::instance();
}

// The count starts at zero through the empty braces and doubles as the write index: two targets
// land in entries 0 and 1 and leave the count at 2. Unused entries stay zero. The list must not be
// longer than the record's array, as the loop does not check.
VRD5300_TargetList_t targetList(std::initializer_list<VRD5300_Target_t> targets)
{
    VRD5300_TargetList_t list {};
    for (const VRD5300_Target_t& t : targets)
        list.targets[list.nrOfTargets++] = t;
    return list;
}

// The acute accent that the window's messages use in place of an apostrophe, written as an escape
// so that it does not depend on the encoding of this source.
const QString pointSep = QStringLiteral("\u00B4");

} // namespace

// Qt Test calls the private slots, with init and cleanup around each data row, so a function with
// four rows gets four windows. The _data functions run outside that pair and must not touch
// window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup can destroy it even when a failed check left the test early,
    // and so that destructionReleasesModule can destroy it halfway through a test.
    std::unique_ptr<MainWindow> window;

    // Searches the whole tree below the window by object name and type. Most callers use the
    // result at once, so the warning is what tells which name was missing or had another type.
    template <typename T>
    T* find(const QString& name)
    {
        T* object = window->findChild<T*>(name);
        if (!object)
            qWarning() << "no object" << name;
        return object;
    }

    // Runs the connect action with the chooser accepted (or cancelled).
    void connectModule(ModalBoxWatcher& watcher, bool accept = true, const QString& port = QStringLiteral("ttyUSB3"))
    {
        // The handler has to be set before the action is triggered, because the chooser is
        // answered while trigger() is still running. It captures by value, since the watcher keeps
        // it after this function has returned.
        watcher.setDialogHandler([accept, port](QDialog* dialog) {
            if (!accept) {
                dialog->reject();
                return;
            }
            // The port should be one that the enumerator in force offers, as a combo box without
            // free text ignores a text it does not list.
            dialog->findChild<QComboBox*>(QStringLiteral("comboBox_COMPortList"))->setCurrentText(port);
            dialog->accept();
        });
        find<QAction>(QStringLiteral("actionConnect"))->trigger();
    }

    // A port whose device node is a file of the test's own, offered by the chooser.
    QString devicePort(const QTemporaryDir& dir)
    {
        // The directory object deletes its contents when it goes, so the caller must keep it for
        // as long as the port is meant to exist.
        const QString node = dir.filePath(QStringLiteral("ttyVRD"));
        QFile file(node);
        if (!file.open(QIODevice::WriteOnly))
            qWarning() << "cannot create" << node;
        // Replaces the two ports from init with this single one until cleanup. The lambda holds
        // its own copy of the path.
        SerialPortList::setEnumerator([node] { return QList<SerialPortEntry> {{node, QStringLiteral("Silicon Labs")}}; });
        return node;
    }

    // "start" matches no branch and leaves the window as init built it. Any misspelt state would
    // do the same, so the strings must agree with those in enabledStates_data.
    void setState(const QString& state, ModalBoxWatcher& watcher)
    {
        if (state == QLatin1String("connected")) {
            connectModule(watcher);
        } else if (state == QLatin1String("start failed")) {
            // Must come before connecting, because StartAcquisition is called during the connect
            // action itself.
            fake().setResult(QStringLiteral("StartAcquisition"), VRD5300_ERR_NO_VALID_ANSWER);
            connectModule(watcher);
        } else if (state == QLatin1String("disconnected again")) {
            connectModule(watcher);
            find<QAction>(QStringLiteral("actionDisconnect"))->trigger();
        }
    }

private slots:
    void init()
    {
        // Comes first, so that calls recorded and failures forced by the previous test do not
        // reach the new window.
        fake().reset();
        fake().setValue(QStringLiteral("ApiVersion"), 2.005);
        // connectSequence expects these three numbers as "v 1.005": the major number, then the
        // minor one padded to three digits. The 9 does not appear.
        fake().setValue(QStringLiteral("FirmwareVersion.major"), 1);
        fake().setValue(QStringLiteral("FirmwareVersion.fixed"), 9);
        fake().setValue(QStringLiteral("FirmwareVersion.minor"), 5);
        fake().setValue(QStringLiteral("SerialNumber"), 4711);
        // Two ports, of which the second carries a description, so that chooserPreselectsBridge
        // can tell a deliberate choice from simply taking the first entry.
        SerialPortList::setEnumerator([] {
            return QList<SerialPortEntry> {{QStringLiteral("ttyS0"), QString()},
                                           {QStringLiteral("ttyUSB3"), QStringLiteral("Silicon Labs")}};
        });
        window = std::make_unique<MainWindow>();
    }

    void cleanup()
    {
        // The window goes before the enumerator, so it never sees the port list being taken away.
        // If it is still connected, its destruction also closes the module through the fake.
        window.reset();
        SerialPortList::setEnumerator({});
    }

    // Each row names an object, one of its properties and the expected value. Reading through Qt's
    // property system lets a single test cover texts, limits, flags and titles of widgets, menus
    // and actions alike.
    void widgetTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        // The tag joins object and property, for example "actionRecord.toolTip", so that a failing
        // row tells at once what differs.
        auto row = [](const char* name, const char* property, const QVariant& value) {
            QTest::addRow("%s.%s", name, property) << QString::fromLatin1(name) << QString::fromLatin1(property) << value;
        };
        row("actionAbout", "text", QStringLiteral("About"));
        row("actionExit", "text", QStringLiteral("Quit"));
        row("actionConnect", "text", QStringLiteral("Connect"));
        row("actionConnect", "toolTip", QStringLiteral("Connect to a vRD-5300 System"));
        row("actionDisconnect", "text", QStringLiteral("Disconnect"));
        row("actionUpdate_Firmware", "text", QStringLiteral("Update Firmware"));
        row("actionRecord", "text", QStringLiteral("Start Record"));
        row("actionRecord", "toolTip", QStringLiteral("Record Data to file"));
        row("actionRecord", "checkable", true);
        row("actionPlayback", "text", QStringLiteral("Playback"));
        row("actionPlayback", "toolTip", QStringLiteral("Playback recorded file"));
        row("actionConfiguration", "text", QStringLiteral("Configuration"));
        row("actionRead_Configuration_from_System", "text", QStringLiteral("Read Configuration from System"));
        row("actionSend_Configuration_to_System", "text", QStringLiteral("Send Configuration to System"));
        row("menuFile", "title", QStringLiteral("File"));
        row("menuOptions", "title", QStringLiteral("Options"));
        row("menuFrequency_Channel", "title", QStringLiteral("Frequency Channel"));
        row("menuExtras", "title", QStringLiteral("Extras"));
        row("menuHelp", "title", QStringLiteral("Help"));
        row("toolBar", "windowTitle", QStringLiteral("toolBar"));
        row("dockWidgetEngineering", "windowTitle", QStringLiteral("Engineering Settings"));
        row("dockObject", "windowTitle", QStringLiteral("Target List"));
        row("dockCamera", "windowTitle", QStringLiteral("Camera"));
        row("dockInformation", "windowTitle", QStringLiteral("VRD-5300"));
        row("dockView", "windowTitle", QStringLiteral("View Settings"));
        row("gbSensorInfo", "title", QStringLiteral("Information"));
        row("gbSensorInfo", "flat", true);
        row("labelPointsize", "text", QStringLiteral("Point Size Factor:"));
        row("doubleSpinPointSize", "decimals", 2);
        row("doubleSpinPointSize", "maximum", 80.0);
        row("doubleSpinPointSize", "singleStep", 0.01);
        row("doubleSpinPointSize", "value", 0.1);
        row("labelVistrelVersion", "text", QStringLiteral("Vistrel:"));
        row("labelVistrelVersionValue", "text", QStringLiteral("1.028"));
        row("labelSDKVersion", "text", QStringLiteral("SDK Version:"));
        // This and the other zero values are what the labels show before a connection.
        // failedIdentityReadsKeepLabels relies on the same texts.
        row("labelSDKVersionValue", "text", QStringLiteral("v0.0"));
        row("labelSensorFirmwareMaster", "text", QStringLiteral("Firmware:"));
        row("labelSensorFirmwareValueMaster", "text", QStringLiteral("v0.0"));
        row("labelSerialNoMaster", "text", QStringLiteral("Serial no.:"));
        row("labelSerialNoValueMaster", "text", QStringLiteral("0"));
        row("labelProductCode", "text", QStringLiteral("Product Code:"));
        row("labelProductCodeValue", "text", QStringLiteral("0.0"));
        row("gB_setEepromParams", "title", QStringLiteral("Set Eeprom Params"));
        row("lb_setDetLinBin", "text", QStringLiteral("set Detection Linear Bin"));
        row("sB_setDetLinBin", "suffix", QStringLiteral(" bin"));
        row("lb_setDetLinThresholdMin", "text", QStringLiteral("set Detection Linear Threshold Min"));
        row("dSB_setDetLinThresholdMin", "suffix", QStringLiteral(" dB"));
        row("dSB_setDetLinThresholdMin", "singleStep", 0.5);
        // The parameter editors' ranges and decimals are widened to their parameters' own (tst_engineeringparams).
        row("lb_setNbrMonCycle", "text", QStringLiteral("Set Filtering NbrCycle "));
        row("sB_setFilteringNbrCycle", "suffix", QStringLiteral(" cycle"));
        row("sB_setFilteringNbrHoldCycle", "suffix", QStringLiteral(" cycle"));
        row("dSB_setFilteringNoiseSpeed", "suffix", QStringLiteral(" m/s"));
        row("dSB_setFilteringNoiseRange", "suffix", QStringLiteral(" m"));
        row("lb_setIqImbaP_F2", "text", QStringLiteral("Set IQ Imbalance Corr Value P_F2"));
        row("sB_setBlockageStaticRefI", "minimum", -32768);
        row("label", "text", QStringLiteral("Set Blockage Detection Threshold"));
        row("label_2", "text", QStringLiteral("set RangeOffset"));
        row("pB_readParamFromEeprom", "text", QStringLiteral("read from Eeprom"));
        row("pB_writeParamToEeprom", "text", QStringLiteral("Write to Eeprom"));
        // Empty before any connection; the hint about reading the parameters first belongs to an
        // open one.
        row("lb_writeParamToEepromStatus", "text", QString());
        row("checkBoxRawDataMode", "text", QStringLiteral("Raw Data Mode"));
        row("lb_setDAC", "text", QStringLiteral("Set DAC Value"));
        row("sB_setDAC", "maximum", 1023);
        row("pB_setCwFrequency", "text", QStringLiteral("set Cw Frequency"));
        row("dSB_setCwFrequency", "value", 24.15);
        row("dSB_setCwFrequency", "maximum", 24.25);
        row("dSB_setCwFrequency", "decimals", 4);
        row("dSB_setCwFrequency", "suffix", QStringLiteral(" GHz"));
        row("pB_getDspTemperature", "text", QStringLiteral("read DSP Temperature"));
        row("lE_dspTemperature", "enabled", false);
        row("pB_readBlokageLevel", "text", QStringLiteral("read Blockage Level"));
        row("lE_readBlockageLevel", "enabled", false);
        row("pB_setSerialNumber", "text", QStringLiteral("set Serial Nr."));
        row("sB_setSerialNumber", "maximum", 10000);
        row("cb_startAcquisition", "text", QStringLiteral("startAcquisition"));
        row("cb_startAcquisition", "checked", true);
        row("cB_frequencyRegulating", "text", QStringLiteral("frequencyRegulating"));
        row("pushButtonEnable", "text", QStringLiteral("Tx Anenna Enable"));
        row("pushButtonDisable", "text", QStringLiteral("Tx Anenna Disable"));
    }

    void widgetTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        // "label" and "label_2" exist in the plot's form too.
        QObject* object = name.startsWith(QLatin1String("label"))
            ? find<QGroupBox>(QStringLiteral("gB_setEepromParams"))->findChild<QObject*>(name)
            : nullptr;
        // Other names begin with "label" as well, such as labelPointsize, but lie outside the
        // group box. They come back null from the narrow search and are looked up in the whole
        // window here.
        if (!object)
            object = find<QObject>(name);
        QVERIFY(object);
        const QVariant actual = object->property(property.toLatin1().constData());
        // An invalid variant means that the object has no such property, so a misspelt property is
        // reported by its name and not as a wrong value.
        QVERIFY2(actual.isValid(), qPrintable(property));
        // Doubles are unpacked so that QCOMPARE applies its tolerant comparison for floating-point
        // numbers.
        if (expected.type() == QVariant::Double)
            QCOMPARE(actual.toDouble(), expected.toDouble());
        else
            QCOMPARE(actual, expected);
    }

    void frame()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Vistrel - VRD-5300 v.1.028"));
        // Tests the one bit, since the window state may carry other flags, such as the active one.
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->dockWidgetArea(find<QDockWidget>(QStringLiteral("dockWidgetEngineering"))), Qt::LeftDockWidgetArea);
        QCOMPARE(window->dockWidgetArea(find<QDockWidget>(QStringLiteral("dockObject"))), Qt::BottomDockWidgetArea);
        for (const char* dock : {"dockCamera", "dockInformation", "dockView"})
            QCOMPARE(window->dockWidgetArea(find<QDockWidget>(QString::fromLatin1(dock))), Qt::RightDockWidgetArea);
        QCOMPARE(find<QAction>(QStringLiteral("actionExit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        // Menus in order, "Options" hidden, and its empty sub-menu without an icon.
        QStringList menus;
        for (QAction* a : find<QMenuBar>(QStringLiteral("menuBar"))->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList {"File", "Options", "Extras", "Help"}));
        // Index 1 is "Options" in the order just compared, so this line depends on the check above
        // it.
        QVERIFY(!find<QMenuBar>(QStringLiteral("menuBar"))->actions().at(1)->isVisible());
        QVERIFY(find<QMenu>(QStringLiteral("menuFrequency_Channel"))->icon().pixmap(16, 16).isNull());
        QVERIFY(find<QMenu>(QStringLiteral("menuFrequency_Channel"))->actions().isEmpty());

        QStringList tools;
        // Separators are turned into "|", which makes the grouping of the buttons part of the
        // comparison and not just their order.
        for (QAction* a : find<QToolBar>(QStringLiteral("toolBar"))->actions())
            tools << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        // The spacer is the last entry of the tool bar. An action added behind it would be removed
        // here in its place, and the comparison would then fail on the spacer.
        tools.removeLast(); // the expanding spacer
        QCOMPARE(tools, (QStringList {"actionConnect", "actionDisconnect", "|", "actionConfiguration", "|", "actionRecord",
                                      "actionPlayback", "actionRead_Configuration_from_System",
                                      "actionSend_Configuration_to_System"}));

        for (const char* name : {"actionAbout", "actionExit", "actionConnect", "actionDisconnect", "actionUpdate_Firmware",
                                 "actionRecord", "actionPlayback", "actionConfiguration",
                                 "actionRead_Configuration_from_System", "actionSend_Configuration_to_System"})
            QVERIFY2(!find<QAction>(QString::fromLatin1(name))->icon().isNull(), name);

        // Status bar: four framed fields, the first one with the connection state.
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("UART: Disconnected"));
        // The parent check shows that each label was really put into the status bar, which takes
        // over the widgets added to it.
        for (QLabel* label : {window->statusLabelConnection, window->statusLabelSpare, window->statusLabelMessage,
                              window->statusLabelElapsed}) {
            QCOMPARE(label->parentWidget(), find<QStatusBar>(QStringLiteral("statusBar")));
            QCOMPARE(label->frameShape(), QFrame::StyledPanel);
        }
        QVERIFY(window->statusLabelSpare->text().isEmpty());

        // The table has a fixed 32 rows however many targets there are. Unused rows are blank,
        // which is why later tests look for empty texts and not for a smaller row count.
        QCOMPARE(window->targetModel->rowCount(), 32);
        QCOMPARE(window->targetModel->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << window->targetModel->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList {"Target Number", "Range (m)", "Velocity (m/s)", "Signal (dB)",
                                        "Estimated Time of Arrival (s)"}));
        QVERIFY(find<QTableView>(QStringLiteral("tableViewObjectlist"))->isSortingEnabled());
        QCOMPARE(find<QTableView>(QStringLiteral("tableViewObjectlist"))->editTriggers(),
                 QAbstractItemView::NoEditTriggers);
    }

    void engineeringShortcut()
    {
        auto* dock = find<QDockWidget>(QStringLiteral("dockWidgetEngineering"));
        // isHidden() asks about the dock's own state, whereas isVisible() would also be false
        // whenever the main window was not on screen.
        QVERIFY(dock->isHidden());
        QVERIFY(find<QDockWidget>(QStringLiteral("dockView"))->isHidden());
        // Nothing in this test calls show(), so the window is expected to have shown itself when
        // it was built.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A shortcut fires only in the active window, so this has to come before the key press.
        window->activateWindow();
        QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!dock->isHidden());
        // everything in the dock can be reached, the raw-data mode included
        QVERIFY(find<QWidget>(QStringLiteral("widgetEngineering"))->isVisible());
        QVERIFY(find<QCheckBox>(QStringLiteral("checkBoxRawDataMode"))->isVisible());
        QVERIFY(find<QWidget>(QStringLiteral("gB_setEepromParams"))->isVisible());
        // The same keys must close the dock again, so the shortcut has to toggle and not just
        // open.
        QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(dock->isHidden());
    }

    // The rows are put together from groups of names that change state together. A new control
    // belongs in the group whose rule it follows, and then appears in all four states.
    void enabledStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // Usable in every state tested here, with or without a module.
        const QStringList always = {"pB_readParamFromEeprom", "pB_setCwFrequency", "pB_getDspTemperature",
                                    "pB_readBlokageLevel", "pB_setSerialNumber", "pushButtonEnable",
                                    "pushButtonDisable", "actionConfiguration", "actionUpdate_Firmware",
                                    "actionAbout", "actionExit", "actionPlayback"};
        // The engineering parameters become editable only once they have
        // been read from the module (tst_engineeringparams).
        const QStringList parameters = {"sB_setDetLinBin", "dSB_setDetLinThresholdMin", "dSB_setDetLinThresholdMax",
                                        "sB_setFilteringNbrCycle", "sB_setFilteringNbrHoldCycle",
                                        "dSB_setFilteringNoiseSpeed", "dSB_setFilteringNoiseRange",
                                        "dSB_setIQImbaCorrVal_E_F1", "dSB_setIQImbaCorrVal_P_F1",
                                        "dSB_setIQImbaCorrVal_E_F2", "dSB_setIQImbaCorrVal_P_F2",
                                        "sB_setBlockageStaticRefI", "sB_setBlockageStaticRefQ",
                                        "sB_setBlockageDetectionThreshold", "sB_setRangeOffset",
                                        "pB_writeParamToEeprom"};
        // These need an open connection and nothing more, so they stay enabled even when the
        // acquisition could not be started.
        const QStringList editors = {"cb_startAcquisition", "sB_setDAC", "cB_frequencyRegulating",
                                     "dSB_setCwFrequency", "sB_setSerialNumber", "checkBoxRawDataMode"};
        // These need a running acquisition as well, which is what sets "connected" apart from
        // "start failed".
        const QStringList config = {"actionRecord", "actionRead_Configuration_from_System",
                                    "actionSend_Configuration_to_System"};
        QTest::newRow("start") << QStringLiteral("start") << (always + QStringList {"actionConnect"})
                               << (parameters + editors + config + QStringList {"actionDisconnect", "menuFrequency_Channel"});
        QTest::newRow("connected") << QStringLiteral("connected") << (always + editors + config + QStringList {"actionDisconnect"})
                                   << (parameters + QStringList {"actionConnect"});
        // The port stays open after a failed start, so the user can disconnect but not connect a
        // second time.
        QTest::newRow("start failed") << QStringLiteral("start failed") << (always + editors + QStringList {"actionDisconnect"})
                                      << (parameters + config + QStringList {"actionConnect"});
        QTest::newRow("disconnected again") << QStringLiteral("disconnected again") << (always + QStringList {"actionConnect"})
                                            << (parameters + editors + config + QStringList {"actionDisconnect"});
    }

    void enabledStates()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        // Needed even where no box is checked: a failed start opens a message box, and a modal box
        // that nobody answers would hold up the test.
        ModalBoxWatcher watcher;
        setState(state, watcher);
        // The lists mix widgets, actions and a menu, which have no common class with isEnabled().
        // The "enabled" property works for all of them.
        for (const QString& name : enabled)
            QVERIFY2(find<QObject>(name)->property("enabled").toBool(), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!find<QObject>(name)->property("enabled").toBool(), qPrintable(name));
    }

    void connectSequence()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        QCOMPARE(watcher.dialogsSeen(), 1);
        QVERIFY(watcher.boxes().isEmpty());
        // Polling starts beside this test, so the seventh call compared below may not have been
        // made when connectModule returns.
        QVERIFY(fake().waitForCalls(QStringLiteral("getTargetList"), 1, 5000));
        // Cuts the list after the first poll, since how many more have followed depends on timing.
        QStringList calls = fake().calls().mid(0, 7);
        QCOMPARE(calls, (QStringList {"initComPort(ttyUSB3,11)", "initSystem(100)", "getFirmwareVersion(100)",
                                      "getApiVersion()", "getSerialNumber(100)", "StartAcquisition(100)",
                                      "getTargetList(100)"}));
        QCOMPARE(find<QLabel>(QStringLiteral("labelSensorFirmwareValueMaster"))->text(), QStringLiteral("v 1.005"));
        QCOMPARE(find<QLabel>(QStringLiteral("labelSDKVersionValue"))->text(), QStringLiteral("v 2.005"));
        QCOMPARE(find<QLabel>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("4711"));
        // This text does not come from the identity reads: failedIdentityReadsKeepLabels expects
        // it even when those fail.
        QCOMPARE(find<QLabel>(QStringLiteral("labelProductCodeValue"))->text(), QStringLiteral("VRD-5300"));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Connected to Port: ttyUSB3"));
        QVERIFY(window->handle);
        QVERIFY(window->serialRead);

        // Empties the record, so that the calls checked next belong to the disconnect and not to
        // the connect.
        fake().takeCalls();
        find<QAction>(QStringLiteral("actionDisconnect"))->trigger();
        QVERIFY(!window->handle);
        QVERIFY(!window->serialRead);
        // Counted after the disconnect, when no reads should be left to come. The same number is
        // expected after the wait of 250 ms below.
        const int reads = fake().count(QStringLiteral("getTargetList"));
        // The filter drops a poll that may have slipped in before the disconnect. The order
        // matters: the system is shut down while its port is still open.
        QCOMPARE(fake().calls().filter(QRegularExpression("^exit")),
                 (QStringList {"exitSystem(100)", "exitComPort()"}));
        // Differs from the text at start, which reads "UART: Disconnected".
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Disconnected"));
        // The labels keep the last module's values.
        QCOMPARE(find<QLabel>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("4711"));
        QTest::qWait(250);
        QCOMPARE(fake().count(QStringLiteral("getTargetList")), reads);
    }

    // closing lists the exit calls expected after each failure, and covers just what had been
    // opened. If the port does not open there is nothing to close, and if the initialisation fails
    // the port alone is closed.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("closing");
        QTest::addColumn<bool>("connected");
        QTest::newRow("open fails") << QStringLiteral("initComPort")
                                    << (QStringLiteral("Error: Can") + pointSep + QStringLiteral("t connect to serial port!"))
                                    << QStringList {} << false;
        QTest::newRow("init fails") << QStringLiteral("initSystem")
                                    << (QStringLiteral("Error: Can") + pointSep + QStringLiteral("t iniitalize system!"))
                                    << QStringList {"exitComPort()"} << false;
        // A failed start closes nothing: the module has answered and stays connected, only without
        // polling.
        QTest::newRow("start fails") << QStringLiteral("StartAcquisition")
                                     << (QStringLiteral("Error: Can") + pointSep + QStringLiteral("t start acquisition!"))
                                     << QStringList {} << true;
    }

    void connectFailures()
    {
        QFETCH(QString, function);
        QFETCH(QString, message);
        QFETCH(QStringList, closing);
        QFETCH(bool, connected);
        // Set before connecting and left in place, so the function would fail on a retry too until
        // its result is put back to 0 below.
        fake().setResult(function, VRD5300_ERR_NO_VALID_ANSWER);
        ModalBoxWatcher watcher;
        connectModule(watcher);
        QCOMPARE(watcher.count(), 1);
        const SeenBox& box = watcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Vistrel - VRD-5300"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, message);
        QVERIFY(box.flags & Qt::WindowStaysOnTopHint);
        QCOMPARE(fake().calls().filter(QRegularExpression("^exit")), closing);
        // handle is turned into a bool so that it can be compared with the expected flag. It is
        // set exactly in the row where the connection survives.
        QCOMPARE(bool(window->handle), connected);
        // No reader exists in any of the three rows, not even in the one that stays connected.
        QVERIFY(!window->serialRead);
        QCOMPARE(find<QAction>(QStringLiteral("actionConnect"))->isEnabled(), !connected);
        QCOMPARE(find<QAction>(QStringLiteral("actionDisconnect"))->isEnabled(), connected);
        QVERIFY(!find<QAction>(QStringLiteral("actionRecord"))->isEnabled());
        QVERIFY(!window->statusLabelConnection->text().startsWith(QStringLiteral("Connected")));
        QCOMPARE(fake().count(QStringLiteral("getTargetList")), 0);
        if (connected) {
            // The module's identity is shown although nothing is polled.
            QCOMPARE(find<QLabel>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("4711"));
        } else {
            // A second attempt can open the port again.
            fake().setResult(function, 0);
            // Runs through the whole connect sequence again on the same window. The count of boxes
            // stays at 1, so the second attempt must bring no new message.
            connectModule(watcher);
            QVERIFY(window->handle);
            QCOMPARE(watcher.count(), 1);
        }
    }

    // Failed identity reads are neither reported nor a reason to give up the connection. The three
    // labels keep their first texts.
    void failedIdentityReadsKeepLabels()
    {
        for (const char* f : {"getFirmwareVersion", "getApiVersion", "getSerialNumber"})
            fake().setResult(QString::fromLatin1(f), VRD5300_ERR_NO_VALID_ANSWER);
        ModalBoxWatcher watcher;
        connectModule(watcher);
        QVERIFY(watcher.boxes().isEmpty());
        QCOMPARE(find<QLabel>(QStringLiteral("labelSensorFirmwareValueMaster"))->text(), QStringLiteral("v0.0"));
        QCOMPARE(find<QLabel>(QStringLiteral("labelSDKVersionValue"))->text(), QStringLiteral("v0.0"));
        QCOMPARE(find<QLabel>(QStringLiteral("labelSerialNoValueMaster"))->text(), QStringLiteral("0"));
        QCOMPARE(find<QLabel>(QStringLiteral("labelProductCodeValue"))->text(), QStringLiteral("VRD-5300"));
    }

    void cancelledChooserChangesNothing()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher, false);
        QCOMPARE(watcher.dialogsSeen(), 1);
        // The library is not touched until the chooser has been accepted.
        QVERIFY(fake().calls().isEmpty());
        QVERIFY(find<QAction>(QStringLiteral("actionConnect"))->isEnabled());
        QVERIFY(!find<QAction>(QStringLiteral("actionDisconnect"))->isEnabled());
    }

    void chooserPreselectsBridge()
    {
        ModalBoxWatcher watcher;
        QString offered;
        // offered may be captured by reference, because the chooser is opened and answered inside
        // the trigger() call below, while the variable still exists.
        watcher.setDialogHandler([&offered](QDialog* dialog) {
            offered = dialog->findChild<QComboBox*>(QStringLiteral("comboBox_COMPortList"))->currentText();
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("radioButtonUART"))->isChecked());
            dialog->accept();
        });
        find<QAction>(QStringLiteral("actionConnect"))->trigger();
        // The second port is expected, the one whose entry carries a description, and not ttyS0 at
        // the top of the list.
        QCOMPARE(offered, QStringLiteral("ttyUSB3"));
    }

    // Both rows run the same test with the two kinds of reading exchanged, so the switch is
    // checked in either direction.
    void rawDataModeAtConnect_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("targets") << false;
        QTest::newRow("raw data") << true;
    }

    void rawDataModeAtConnect()
    {
        QFETCH(bool, raw);
        // The box is disabled before connecting, but setChecked() works on a disabled widget. A
        // click would not.
        find<QCheckBox>(QStringLiteral("checkBoxRawDataMode"))->setChecked(raw);
        ModalBoxWatcher watcher;
        connectModule(watcher);
        const QString read = raw ? QStringLiteral("getRawData") : QStringLiteral("getTargetList");
        const QString other = raw ? QStringLiteral("getTargetList") : QStringLiteral("getRawData");
        // Waiting for the second read shows that the chosen kind is repeated, and not just used
        // once.
        QVERIFY(fake().waitForCalls(read, 2, 5000));
        QCOMPARE(fake().count(other), 0);

        // Clicking the box switches the running worker from its next cycle on.
        auto* box = find<QCheckBox>(QStringLiteral("checkBoxRawDataMode"));
        // click() does nothing on a disabled box, so without this check the cause of a failure
        // further down would be hard to see.
        QVERIFY(box->isEnabled());
        box->click();
        QCOMPARE(box->isChecked(), !raw);
        QVERIFY(fake().waitForCalls(other, 1, 5000));
        // Taken once the first read of the other kind has been seen, so the switch is over. While
        // that kind goes on to its third read, this count must not move.
        const int reads = fake().count(read);
        QVERIFY(fake().waitForCalls(other, 3, 5000));
        QCOMPARE(fake().count(read), reads);
    }

    void destructionReleasesModule()
    {
        ModalBoxWatcher watcher;
        connectModule(watcher);
        QVERIFY(fake().waitForCalls(QStringLiteral("getTargetList"), 1, 5000));
        // Removes the calls made so far, so that the list below holds the shutdown and at most a
        // few last polls.
        fake().takeCalls();
        // Destroying a connected window must close the module in the same order as the Disconnect
        // action.
        window.reset();
        const QStringList calls = fake().calls();
        QCOMPARE(calls.filter(QRegularExpression("^exit")), (QStringList {"exitSystem(100)", "exitComPort()"}));
        // No poll after the port was closed.
        QCOMPARE(calls.last(), QStringLiteral("exitComPort()"));
    }

    // The number is compared only in rows marked valid, so the 0 in the rejected rows has no
    // meaning.
    void comPortNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("COM7") << QStringLiteral("COM7") << true << 7;
        QTest::newRow("COM12") << QStringLiteral("COM12") << true << 12;
        // A name without digits is accepted and gives 0, as is an empty one.
        QTest::newRow("no digits") << QStringLiteral("UART") << true << 0;
        QTest::newRow("empty") << QString() << true << 0;
        QTest::newRow("COM255") << QStringLiteral("COM255") << true << 255;
        // The result is a uint8_t, so 255 is the largest number that fits. Without the limit, 256
        // would wrap round to 0 and 300 to 44.
        QTest::newRow("COM256") << QStringLiteral("COM256") << false << 0;
        QTest::newRow("COM300") << QStringLiteral("COM300") << false << 0;
        QTest::newRow("COM99999") << QStringLiteral("COM99999") << false << 0;
        // The sign must not be skipped, or this would be taken for port 3.
        QTest::newRow("negative") << QStringLiteral("COM-3") << false << 0;
    }

    void comPortNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, number);
        // A number that no row expects, so a valid name that leaves the output unwritten is
        // noticed.
        uint8_t port = 42;
        QCOMPARE(MainWindow::comPortNumber(text, &port), valid);
        if (valid)
            QCOMPARE(int(port), number);
    }

    // ---- target table ----

    void tableRows()
    {
        auto* model = window->targetModel;
        // Five targets first and then three, so that rows 3 and 4 have old contents which the
        // second list has to remove. The fields of a target are range, velocity, signal and time
        // of arrival, in the order of columns 1 to 4.
        window->slotSetDataGrid(targetList({{1, 0.5f, 10, 0.1f}, {2, -0.5f, 20, 0.2f}, {3, 0.0f, 30, 0.3f},
                                            {4, 1, 40, 0.4f}, {5, 1, 50, 0.5f}}),
                                {});
        window->slotSetDataGrid(targetList({{1.5f, 0.5f, 10, 0.1f}, {2, -0.5f, 20, 0.2f}, {3, 0.0f, 30, 0.3f}}), {});
        // Column 0 is the position in the list counted from zero, not something the target itself
        // carries.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model->index(row, 0).data().toInt(), row);
        QCOMPARE(model->index(0, 1).data().toFloat(), 1.5f);
        QCOMPARE(model->index(2, 4).data().toFloat(), 0.3f);
        // The colour follows the sign of the velocity for the whole row, which is why these three
        // lines may look at different columns.
        QCOMPARE(model->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
        QCOMPARE(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // A cleared row has to lose its background as well as its texts.
        for (int row = 3; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                QCOMPARE(model->index(row, column).data().toString(), QString());
                QCOMPARE(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::transparent));
            }
        }
        // The list the plot sends with every redraw empties the table.
        window->slotSetDataGrid(VRD5300_TargetList_t {}, {});
        // The empty list has a count of zero, and the three rows filled just before must be blank
        // again.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model->index(row, 0).data().toString(), QString());
    }

    void velocityColours_data()
    {
        QTest::addColumn<float>("velocity");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("zero") << 0.0f << QColor(Qt::black);
        QTest::newRow("positive") << 0.5f << QColor(Qt::green);
        QTest::newRow("negative") << -0.5f << QColor(Qt::red);
        // Speeds up to and including FLT_MIN, the smallest normal float, count as standing still.
        // Half of it and FLT_MIN itself give black, and twice as much gives green.
        QTest::newRow("denormal positive") << FLT_MIN / 2 << QColor(Qt::black);
        QTest::newRow("smallest normal") << FLT_MIN << QColor(Qt::black);
        QTest::newRow("above smallest normal") << FLT_MIN * 2 << QColor(Qt::green);
        QTest::newRow("below minus smallest normal") << -FLT_MIN * 2 << QColor(Qt::red);
    }

    void velocityColours()
    {
        QFETCH(float, velocity);
        QFETCH(QColor, colour);
        window->slotSetDataGrid(targetList({{10, velocity, 20, 1}}), {});
        // Goes through all five columns, so that no cell falls back to a colour of its own.
        for (int column = 0; column < 5; ++column)
            QCOMPARE(window->targetModel->index(0, column).data(Qt::ForegroundRole).value<QColor>(), colour);
    }

    void tableShowsAtMostTwentyTargets()
    {
        VRD5300_TargetList_t list {};
        for (int i = 0; i < VRD5300_MAX_TARGETS; ++i)
            list.targets[i] = {float(i), 1, 30, 1};
        // The count comes with the data and may be too large, so the window must not use it as a
        // loop limit unchecked. Rows 0 to 19 are filled, and rows 20 to 31 stay empty although the
        // count says 31.
        list.nrOfTargets = 31; // more than the record holds
        window->slotSetDataGrid(list, {});
        QCOMPARE(window->targetModel->index(19, 0).data().toInt(), 19);
        for (int row = 20; row < 32; ++row)
            QCOMPARE(window->targetModel->index(row, 0).data().toString(), QString());
    }

    void sortingLeavesNoStaleRows()
    {
        auto* view = find<QTableView>(QStringLiteral("tableViewObjectlist"));
        auto* model = window->targetModel;
        window->slotSetDataGrid(targetList({{5, 1, 10, 0}, {1, 1, 20, 0}, {3, 1, 30, 0}, {4, 1, 40, 0}, {2, 1, 50, 0}}), {});
        view->sortByColumn(1, Qt::AscendingOrder);
        // The order is read back through the model and not through the view, so sorting must
        // rearrange the model's own rows.
        QList<float> ranges;
        for (int row = 0; row < 5; ++row)
            ranges << model->index(row, 1).data().toFloat();
        QCOMPARE(ranges, (QList<float> {1, 2, 3, 4, 5}));
        QCOMPARE(model->index(0, 0).data().toInt(), 1); // target 1 has the shortest range
        for (int row = 5; row < 32; ++row)
            QCOMPARE(model->index(row, 1).data().toString(), QString());

        // A shorter list after the sort: exactly its targets remain, sorted.
        window->slotSetDataGrid(targetList({{9, 1, 10, 0}, {7, 1, 20, 0}}), {});
        // Counts filled rows over the whole table, because a leftover from the longer list could
        // sit anywhere after the sort.
        int filled = 0;
        for (int row = 0; row < 32; ++row) {
            if (!model->index(row, 0).data().toString().isEmpty())
                ++filled;
        }
        QCOMPARE(filled, 2);
        // No new sort is requested: the list arrives as 9, 7 and must be shown as 7, 9 in the
        // order chosen before.
        QCOMPARE(model->index(0, 1).data().toFloat(), 7.0f);
        QCOMPARE(model->index(1, 1).data().toFloat(), 9.0f);

        // In descending order the blank rows must still come after the targets, so row 2 is empty
        // and not one of the first two.
        view->sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(model->index(0, 3).data().toFloat(), 20.0f);
        QCOMPARE(model->index(1, 3).data().toFloat(), 10.0f);
        QCOMPARE(model->index(2, 0).data().toString(), QString());
    }

    // Both directions are needed because every ordering comparison with NaN is false, so a sort
    // that copes one way round may still go wrong the other way.
    void sortingCopesWithNotANumber_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << int(Qt::AscendingOrder);
        QTest::newRow("descending") << int(Qt::DescendingOrder);
    }

    void sortingCopesWithNotANumber()
    {
        QFETCH(int, order);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        VRD5300_TargetList_t list {};
        // Twenty values: the numbers 0 to 12 once each, with seven NaNs scattered between them. A
        // comparison that treats NaN as equal to everything would break up the order of the
        // numbers around it.
        const float ranges[] = {3, nan, 1, nan, 2, nan, 5, 4, nan, 0, 7, nan, 6, 9, 8, nan, 11, 10, nan, 12};
        for (float r : ranges)
            list.targets[list.nrOfTargets++] = {r, nan, nan, nan};
        window->slotSetDataGrid(list, {});
        find<QTableView>(QStringLiteral("tableViewObjectlist"))->sortByColumn(1, Qt::SortOrder(order));
        QList<float> shown;
        for (int row = 0; row < 20; ++row) {
            const float r = window->targetModel->index(row, 1).data().toFloat();
            // Where the NaN rows end up is left open; the test asks only that the real ranges are
            // in order among themselves.
            if (!std::isnan(r))
                shown << r;
            // Without a velocity the row is black.
            QCOMPARE(window->targetModel->index(row, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        }
        // A blank row would read as 0 and not as NaN, so a lost target shows up either in this
        // count or as a repeated 0 below.
        QCOMPARE(shown.size(), 13);
        // A strict comparison is possible because no range occurs twice.
        for (int i = 1; i < shown.size(); ++i)
            QVERIFY(order == Qt::AscendingOrder ? shown[i - 1] < shown[i] : shown[i - 1] > shown[i]);
    }

    // ---- a module that stops answering ----

    // A port with a device node that stays: reads that fail are shown, and
    // the connection stays until they work again.
    void failingReadsAreShownUntilTheyWorkAgain()
    {
        QTemporaryDir dir;
        const QString node = devicePort(dir);
        // Set before connecting, so that the very first poll already delivers both targets.
        fake().setTargetList(targetList({{10, 0.5f, 40, 1}, {20, -0.5f, 30, 2}}));
        ModalBoxWatcher watcher;
        connectModule(watcher, true, node);
        auto* model = window->targetModel;
        // Waits for the second target, so that there is something on show before the reads begin
        // to fail.
        QTRY_COMPARE_WITH_TIMEOUT(model->index(1, 1).data().toFloat(), 20.0f, 5000);

        fake().setResult(QStringLiteral("getTargetList"), VRD5300_ERR_NO_VALID_ANSWER);
        QTRY_COMPARE_WITH_TIMEOUT(window->statusLabelMessage->text(), QStringLiteral("Error: Reading Frame"), 5000);
        // After a second of failures the targets shown are greyed out, not dropped.
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray), 5000);
        // The values stay readable while greyed, so a user can still see where the targets were
        // last.
        QCOMPARE(model->index(1, 1).data().toFloat(), 20.0f);
        QCOMPARE(model->index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        // The plot has to mark its data as out of date together with the table.
        QVERIFY(!SwplotReplica::dataCurrent(*window->plot));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Connected to Port: ") + node);
        // Still failing several seconds on: the message stays while they last.
        const int reads = fake().count(QStringLiteral("getTargetList"));
        // Sixty more failed reads take the test past the point where the first message would have
        // run out, so it is still there only if later failures renew it.
        QVERIFY(fake().waitForCalls(QStringLiteral("getTargetList"), reads + 60, 20000));
        // Lets events that are already queued be handled, so that the label is read after the
        // updates belonging to the calls just counted.
        QTest::qWait(0);
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("Error: Reading Frame"));
        QVERIFY(window->handle);

        // The first read that works clears both at once, long before the
        // message would have timed out (5 s after the last failure).
        fake().setResult(QStringLiteral("getTargetList"), VRD5300_OK);
        // The limit of 4000 ms lies below the 5 s of the message timer, so a pass means that the
        // good read did the clearing. Velocity 0.5 makes this row green again.
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(window->statusLabelMessage->text(), QString(), 4000);
        QCOMPARE(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(SwplotReplica::dataCurrent(*window->plot));
        QVERIFY(watcher.boxes().isEmpty());
    }

    // A port whose device node has gone ends the connection as Disconnect
    // does, and says which port was lost.
    void goneDeviceNodeEndsTheConnection()
    {
        QTemporaryDir dir;
        const QString node = devicePort(dir);
        fake().setTargetList(targetList({{5, 0.5f, 40, 1}}));
        ModalBoxWatcher watcher;
        connectModule(watcher, true, node);
        // Makes sure that data has arrived, since the greyed row checked later needs a target to
        // keep.
        QTRY_COMPARE_WITH_TIMEOUT(window->targetModel->index(0, 1).data().toFloat(), 5.0f, 5000);
        fake().takeCalls();

        // The file goes before the reads are made to fail, so the first failure already finds the
        // node missing. A failing read with the node in place leads to the message and greying of
        // the previous test, not to a disconnect.
        QVERIFY(QFile::remove(node));
        fake().setResult(QStringLiteral("getTargetList"), VRD5300_ERR_NO_VALID_ANSWER);
        // The loss is noticed by the polling and not by an action of the user, so the box appears
        // at an unknown moment and has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.count(), 1, 5000);
        const SeenBox box = watcher.last();
        QCOMPARE(box.title, QStringLiteral("Vistrel - VRD-5300"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("Error: Connection to serial port ") + node + QStringLiteral(" lost!"));
        QVERIFY(box.flags & Qt::WindowStaysOnTopHint);
        // By the time the box has been seen and closed, the handle and the reader are already
        // gone.
        QVERIFY(!window->handle);
        QVERIFY(!window->serialRead);
        QCOMPARE(fake().calls().filter(QRegularExpression("^exit")), (QStringList {"exitSystem(100)", "exitComPort()"}));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Disconnected"));
        QVERIFY(find<QAction>(QStringLiteral("actionConnect"))->isEnabled());
        QVERIFY(!find<QAction>(QStringLiteral("actionDisconnect"))->isEnabled());
        QVERIFY(!find<QAction>(QStringLiteral("actionRecord"))->isEnabled());
        // The last targets stay in view, greyed; the next ones drawn are current.
        QCOMPARE(window->targetModel->index(0, 1).data().toFloat(), 5.0f);
        QCOMPARE(window->targetModel->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QVERIFY(!SwplotReplica::dataCurrent(*window->plot));
        // Hands over a list directly, without a module, to show that fresh data alone lifts the
        // grey.
        window->slotSetDataGrid(targetList({{10, 0.5f, 40, 1}}), {});
        QCOMPARE(window->targetModel->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));

        // The port comes back: a new connection starts afresh.
        QFile file(node);
        // Creates the node again under the same name. The forced error must be withdrawn as well
        // before connecting, or the polling would fail once more.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        fake().setResult(QStringLiteral("getTargetList"), VRD5300_OK);
        connectModule(watcher, true, node);
        QVERIFY(window->serialRead);
        // The new connection alone makes the plot current again, with no wait for a first target
        // list.
        QVERIFY(SwplotReplica::dataCurrent(*window->plot));
        QCOMPARE(window->statusLabelConnection->text(), QStringLiteral("Connected to Port: ") + node);
        // Leaves time for several polls. The count stays at 1, so nothing remembered from the lost
        // connection ends the new one.
        QTest::qWait(300);
        QCOMPARE(watcher.count(), 1);
        QVERIFY(window->handle);
    }

    // ---- status bar ----

    void statusMessages()
    {
        // The slots are called directly, so this needs neither a module nor a running reader.
        window->slotWriteStatusbar(QStringLiteral("Error: Reading Frame"));
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("Error: Reading Frame"));
        QVERIFY(window->statusTimer->isActive());
        QCOMPARE(window->statusTimer->interval(), 5000);
        // A newer message replaces the older one at once, and the timer has to be running for it
        // too.
        window->slotWriteStatusbar(QStringLiteral("Recording Error..."));
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("Recording Error..."));
        QVERIFY(window->statusTimer->isActive());
        window->slotClearStatusLabel();
        QCOMPARE(window->statusLabelMessage->text(), QString());
        // Clearing must stop the timer as well, or a leftover timeout could wipe out a later
        // message too early.
        QVERIFY(!window->statusTimer->isActive());

        window->slotWriteElapsedTime(12);
        QCOMPARE(window->statusLabelElapsed->text(), QStringLiteral("processing time: 12 ms"));
    }

    void closingOrQuitEndsEventLoop_data()
    {
        QTest::addColumn<bool>("viaQuit");
        QTest::newRow("close window") << false;
        QTest::newRow("Quit action") << true;
    }

    void closingOrQuitEndsEventLoop()
    {
        QFETCH(bool, viaQuit);
        // The zero timer fires only once exec() is running. Quitting before that would have no
        // effect, and the loop would then run on until the guard.
        QTimer::singleShot(0, window.get(), [this, viaQuit] {
            if (viaQuit)
                find<QAction>(QStringLiteral("actionExit"))->trigger();
            else
                window->close();
        });
        // A guard in case nothing quits: the test then fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 1 marks the guard's own way out, since both ways of closing are expected to
        // end the loop with 0.
        connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);
    }

    void pointSizeGoesToPlot()
    {
        QSignalSpy spy(window.get(), &MainWindow::signalChangePointSize);
        // The box starts at 0.1, so this is a real change; setting the value it already has would
        // send no signal. 1.25 also fits its two decimals and arrives unrounded.
        find<QDoubleSpinBox>(QStringLiteral("doubleSpinPointSize"))->setValue(1.25);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toDouble(), 1.25);
    }

    void aboutReopensTheSameWindow()
    {
        QAction* about = find<QAction>(QStringLiteral("actionAbout"));
        about->trigger();
        AboutDialog* shown = nullptr;
        // The dialog is looked for among all top-level windows and by type. Only a visible one
        // counts here, as a hidden dialog may exist too.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<AboutDialog*>(w); a && a->isVisible())
                shown = a;
        QVERIFY(shown);
        QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
        // The exclusive or flips the two bits. The main window has both buttons, so the dialog is
        // expected to have its flags without them.
        QCOMPARE(shown->windowFlags(),
                 window->windowFlags() ^ (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the primary screen in whole pixels: a dialog 400 wide on a screen of 1920
        // starts at (1920 - 400) / 2 = 760.
        QCOMPARE(shown->pos(), QPoint((screen.width() - shown->width()) / 2, (screen.height() - shown->height()) / 2));
        // Equal limits mean that the dialog cannot be resized.
        QCOMPARE(shown->minimumSize(), shown->maximumSize());
        const QString text = shown->findChild<QLabel*>(QStringLiteral("text_label"))->text();
        shown->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(!shown->isVisible());
        about->trigger();
        // Hidden dialogs are counted too, each comparison adding 0 or 1. A second instance made by
        // the second trigger would bring this to 2.
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += qobject_cast<AboutDialog*>(w) != nullptr;
        QCOMPARE(count, 1);
        // The pointer from the first opening is still valid and visible, so closing must hide the
        // dialog and not delete it.
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("text_label"))->text(), text);
        shown->close();
    }
};

// Written out by hand so that the resources are registered before the application and any window
// exist. The test object is declared after the application and so is destroyed before it, as
// widgets must not outlive the QApplication. The return value is 0 when no test failed.
int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"

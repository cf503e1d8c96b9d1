#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "FirmwareUpdate.h"
#include "comdialog.h"
#include "wizard.h"
#include "connectiondialog.h"
#include "ui_connectiondialog.h"
#include "serialread.h"
#include "swplot.h"
#include "targettablemodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QThread>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QRegExp>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const char* const messageTitle = "Vistrel - VRD-5300";

// Every widget that can talk to the module once it is connected.
QList<QWidget*> connectedWidgets(Ui::MainWindow* ui)
{
    return {ui->sB_setDetLinBin, ui->dSB_setDetLinThresholdMin, ui->dSB_setDetLinThresholdMax,
            ui->sB_setFilteringNbrCycle, ui->sB_setFilteringNbrHoldCycle, ui->dSB_setFilteringNoiseSpeed,
            ui->dSB_setFilteringNoiseRange, ui->dSB_setIQImbaCorrVal_E_F1, ui->dSB_setIQImbaCorrVal_P_F1,
            ui->dSB_setIQImbaCorrVal_E_F2, ui->dSB_setIQImbaCorrVal_P_F2, ui->sB_setBlockageStaticRefI,
            ui->sB_setBlockageStaticRefQ, ui->sB_setBlockageDetectionThreshold, ui->sB_setRangeOffset,
            ui->pB_writeParamToEeprom,
            ui->cb_startAcquisition, ui->sB_setDAC, ui->cB_frequencyRegulating, ui->dSB_setCwFrequency,
            ui->sB_setSerialNumber, ui->checkBoxRawDataMode};
}

const QStringList& tableHeaders()
{
    static const QStringList headers = {QStringLiteral("Target Number"), QStringLiteral("Range (m)"),
                                        QStringLiteral("Velocity (m/s)"), QStringLiteral("Signal (dB)"),
                                        QStringLiteral("Estimated Time of Arrival (s)")};
    return headers;
}

QColor velocityColour(float velocity)
{
    if (velocity > FLT_MIN)
        return Qt::green;
    if (velocity < -FLT_MIN)
        return Qt::red;
    return Qt::black;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , statusTimer(new QTimer)
    , recordFile(new QFile)
    , recordSizeTimer(new QTimer)
{
    ui->setupUi(this);

    ui->dockInformation->setWindowTitle(QStringLiteral("VRD-5300"));
    ui->actionConnect->setText(QStringLiteral("Connect"));
    ui->actionDisconnect->setText(QStringLiteral("Disconnect"));

    ui->actionRecord->setVisible(true);
    ui->actionRecord->setEnabled(false);
    ui->actionPlayback->setVisible(true);
    ui->gbSensorInfo->setVisible(true);
    ui->dockInformation->setVisible(true);
    ui->actionRead_Configuration_from_System->setEnabled(false);
    ui->actionSend_Configuration_to_System->setEnabled(false);
    ui->menuFrequency_Channel->setEnabled(false);
    ui->dockView->hide();
    ui->dockWidgetEngineering->hide();
    ui->widgetEngineering->hide();
    ui->gbSensorInfo->setEnabled(true);

    ui->dockObject->setWindowTitle(QStringLiteral("Target List"));
    ui->labelVistrelVersionValue->setText(versionText());

    setConnectedWidgetState(false);

    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<VRD5300_TargetList_t>("VRD5300_TargetList_t");

    statusLabelConnection = new QLabel(QStringLiteral("UART: Disconnected"));
    statusLabelSpare = new QLabel;
    statusLabelMessage = new QLabel;
    statusLabelElapsed = new QLabel;
    for (QLabel* label : {statusLabelConnection, statusLabelSpare, statusLabelMessage, statusLabelElapsed}) {
        label->setFrameStyle(QFrame::StyledPanel);
        ui->statusBar->addPermanentWidget(label, 1);
    }

    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->toolBar->addWidget(spacer);
    ui->actionDisconnect->setEnabled(false);

    engineeringShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")), this);
    engineeringShortcut->setContext(Qt::WindowShortcut);
    connect(engineeringShortcut, &QShortcut::activated, this, &MainWindow::slotEngineeringMode);

    statusTimer->setInterval(5000);
    connect(statusTimer, &QTimer::timeout, this, &MainWindow::slotClearStatusLabel);

    setWindowTitle(QStringLiteral("Vistrel - VRD-5300 v.") + versionText());
    showMaximized();

    ui->tableViewObjectlist->setSortingEnabled(true);
    targetModel = new TargetTableModel(32, 5, this);
    targetModel->setHorizontalHeaderLabels(tableHeaders());
    ui->tableViewObjectlist->setModel(targetModel);
    ui->tableViewObjectlist->resizeColumnsToContents();
    ui->tableViewObjectlist->resizeRowsToContents();
    connect(targetModel, &TargetTableModel::signalSortRequested, this, &MainWindow::sortTargetTable);

    plot = new swplot(nullptr);
    // The plot's widgets move into the window; the plot itself stays hidden.
    if (QLayout* plotLayout = plot->layout())
        ui->plotWidget2->setLayout(plotLayout);

    connect(this, &MainWindow::signalChangePointSize, plot, &swplot::slotChangePointSize);
    connect(plot, &swplot::signalSetDataGrid, this, &MainWindow::slotSetDataGrid);
    setUpSensorActions();

    ui->menuOptions->menuAction()->setVisible(false);
    ui->doubleSpinPointSize->setValue(0.1);
}

MainWindow::~MainWindow()
{
    delete ui;
    delete aboutDialog;
    delete serialRead;
    serialRead = nullptr;
    delete firmwareUpdate;
    releaseModule();
    delete configDialog;
    delete plot;
    delete recordSizeTimer;
    delete recordFile;
    delete statusTimer;
}

bool MainWindow::comPortNumber(const QString& portText, uint8_t* number)
{
    QRegExp pattern(QStringLiteral("(-?\\d+(?:[\\.,]\\d+(?:e\\d+)?)?)"), Qt::CaseSensitive, QRegExp::RegExp);
    pattern.indexIn(portText, 0);
    const float value = pattern.cap(1).toFloat();
    // Only the low 8 bits reach the library: a larger number would open
    // another port than the one chosen.
    if (!(value > -1.0f && value < 256.0f))
        return false;
    *number = uint8_t(int(value));
    return true;
}

QString MainWindow::versionText()
{
    // 'f' with a fixed precision never uses the locale's decimal separator.
    return QString::number(vistrelVersion, 'f', 3);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QApplication::quit();
    event->accept();
}

void MainWindow::slotEngineeringMode()
{
    ui->dockWidgetEngineering->setVisible(ui->dockWidgetEngineering->isHidden());
}

void MainWindow::on_actionExit_triggered()
{
    QApplication::quit();
}

void MainWindow::showCritical(const QString& text)
{
    showMessage(QMessageBox::Critical, text);
}

void MainWindow::setConnectedWidgetState(bool connected)
{
    for (QWidget* widget : connectedWidgets(ui))
        widget->setEnabled(connected);
    if (!connected)
        ui->actionRecord->setEnabled(false);
}

// ---- connect and disconnect ----

void MainWindow::releaseModule()
{
    if (!handle)
        return;
    // Their results change nothing: the handle is gone either way.
    VRD5300_exitSystem(handle, deviceAddress);
    VRD5300_exitComPort(handle);
    handle = nullptr;
}

void MainWindow::on_actionConnect_triggered()
{
    hideConfigDialog();
    // Closing a running playback comes with the playback windows.

    QString portText;
    {
        connectiondialog dialog;
        dialog.ui->radioButtonUART->setVisible(true);
        dialog.ui->comboBox_COMPortList->setVisible(true);
        dialog.ui->radioButtonUART->setChecked(true);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (dialog.ui->radioButtonUART->isChecked())
            portText = dialog.ui->comboBox_COMPortList->currentText();
    }

    ui->actionConnect->setEnabled(false);
    ui->actionDisconnect->setEnabled(true);

    auto openFailed = [this](const QString& text) {
        showCritical(text);
        ui->actionConnect->setEnabled(true);
        ui->actionDisconnect->setEnabled(false);
        ui->actionRecord->setEnabled(false);
    };

    handle = nullptr;
    VRD5300_Result_t rc;
#ifdef _WIN32
    uint8_t portNumber = 0;
    rc = comPortNumber(portText, &portNumber) ? VRD5300_initComPort(&handle, portNumber, VRD5300_BAUDRATE_256000)
                                               : VRD5300_ERR_PORT_OPEN_FAILED;
#else
    const QByteArray portName = portText.toUtf8();
    rc = VRD5300_initComPort(&handle, portName.constData(), portName.size(), VRD5300_BAUDRATE_256000);
#endif
    if (rc != VRD5300_OK) {
        handle = nullptr;
        openFailed(QStringLiteral("Error: Can\u00B4t connect to serial port!"));
        return;
    }

    if (VRD5300_initSystem(handle, deviceAddress, 3000) != VRD5300_OK) {
        VRD5300_exitComPort(handle);
        handle = nullptr;
        openFailed(QStringLiteral("Error: Can\u00B4t iniitalize system!"));
        return;
    }

    uint16_t major = 0, fixed = 0, minor = 0;
    if (VRD5300_getFirmwareVersion(handle, &major, &fixed, &minor, deviceAddress, 3000) == VRD5300_OK)
        ui->labelSensorFirmwareValueMaster->setText(QStringLiteral("v ") + QString::number(major) + QLatin1Char('.')
                                                    + QString::number(minor).rightJustified(3, QLatin1Char('0')));

    float apiVersion = 0;
    if (VRD5300_getApiVersion(&apiVersion) == VRD5300_OK)
        ui->labelSDKVersionValue->setText(QStringLiteral("v ") + QString::number(double(apiVersion), 'f', 3));

    uint32_t serial = 0;
    if (VRD5300_getSerialNumber(handle, &serial, deviceAddress, 3000) == VRD5300_OK)
        ui->labelSerialNoValueMaster->setText(QString::number(serial));

    ui->labelProductCodeValue->setText(QStringLiteral("VRD-5300"));

    const VRD5300_Result_t started = VRD5300_StartAcquisition(handle, deviceAddress, 1000);
    if (started == VRD5300_OK) {
        delete serialRead;
        serialRead = new serialread(handle);
        connect(serialRead, &serialread::signalWriteStatusbar, this, &MainWindow::slotWriteStatusbar);
        connect(serialRead, &serialread::signalWriteElapsedTime, this, &MainWindow::slotWriteElapsedTime);
        connect(serialRead, &serialread::signalUpdateBlockageDetection, plot, &swplot::slotUpdateBlockageDetection);
        connect(serialRead, &serialread::signalPlotTargetData, plot, &swplot::slotPlotTargetData);
        connect(this, &MainWindow::signalSetRawDataMode, serialRead, &serialread::slotSetRawDataMode);
        connect(this, &MainWindow::signalSetAcquisition, serialRead, &serialread::slotSetAcquisition);
        connect(this, &MainWindow::signalStartTimer, serialRead, &serialread::slotStartTimer);

        emit signalSetRawDataMode(ui->checkBoxRawDataMode->isChecked());
        emit signalStartTimer();

        statusLabelConnection->setText(QStringLiteral("Connected to Port: ") + portText);
        ui->actionRecord->setEnabled(true);
        ui->actionRead_Configuration_from_System->setEnabled(true);
        ui->actionSend_Configuration_to_System->setEnabled(true);
    }

    setConnectedWidgetState(true);

    if (started != VRD5300_OK) {
        // Without this the window would look connected but never poll.
        showCritical(QStringLiteral("Error: Can\u00B4t start acquisition!"));
    }
}

void MainWindow::on_actionDisconnect_triggered()
{
    // The worker goes first, so that no request is under way when the port closes.
    delete serialRead;
    serialRead = nullptr;
    releaseModule();
    statusLabelConnection->setText(QStringLiteral("Disconnected"));
    ui->actionConnect->setEnabled(true);
    ui->actionDisconnect->setEnabled(false);
    setConnectedWidgetState(false);
    ui->actionRead_Configuration_from_System->setEnabled(false);
    ui->actionSend_Configuration_to_System->setEnabled(false);
}

// ---- about window ----

void MainWindow::on_actionAbout_triggered()
{
    hideConfigDialog();
    if (!aboutDialog)
        aboutDialog = new AboutDialog(nullptr);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        aboutDialog->move((area.width() - aboutDialog->width()) / 2, (area.height() - aboutDialog->height()) / 2);
    }
    aboutDialog->setWindowFlags(windowFlags() ^ (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    aboutDialog->setFixedSize(aboutDialog->size());
    aboutDialog->setWindowModality(Qt::ApplicationModal);
    aboutDialog->show();
}

// ---- raw-data mode ----

void MainWindow::on_checkBoxRawDataMode_clicked(bool checked)
{
    emit signalSetRawDataMode(checked);
}

// ---- target table and status bar ----

void MainWindow::slotSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors)
{
    Q_UNUSED(colors)
    lastTargetList = TargetList;
    fillTargetTable();
}

void MainWindow::sortTargetTable(int column, Qt::SortOrder order)
{
    userSorted = true;
    sortColumn = column;
    sortOrder = order;
    fillTargetTable();
}

void MainWindow::fillTargetTable()
{
    const VRD5300_TargetList_t& list = lastTargetList;
    // The count comes from the module; the record holds no more than 20.
    const int count = qMin<int>(list.nrOfTargets, VRD5300_MAX_TARGETS);

    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    if (userSorted) {
        // Rows are written in the order the user asked for, so that the
        // model's own sort of the previous rows never leaves one behind.
        auto key = [&list, this](int i) -> double {
            const VRD5300_Target_t& t = list.targets[i];
            switch (sortColumn) {
            case 1: return double(t.range);
            case 2: return double(t.velocity);
            case 3: return double(t.signal);
            case 4: return double(t.timeOfArrival);
            default: return double(i);
            }
        };
        // A value that is not a number (a garbled record) sorts after all
        // others, so that the order stays strict and the sort well-defined.
        auto less = [](double x, double y) {
            if (std::isnan(x))
                return false;
            return std::isnan(y) || x < y;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sortOrder == Qt::AscendingOrder ? less(key(a), key(b)) : less(key(b), key(a));
        });
    }

    const bool viewBlocked = ui->tableViewObjectlist->blockSignals(true);
    const bool modelBlocked = targetModel->blockSignals(true);

    for (int row = 0; row < count; ++row) {
        const int i = order[row];
        const VRD5300_Target_t& t = list.targets[i];
        const QColor colour = velocityColour(t.velocity);
        const QVariant values[5] = {i, t.range, t.velocity, t.signal, t.timeOfArrival};
        for (int column = 0; column < 5; ++column) {
            const QModelIndex index = targetModel->index(row, column);
            targetModel->setData(index, colour, Qt::ForegroundRole);
            targetModel->setData(index, values[column], Qt::DisplayRole);
        }
    }
    // Every row past the list is emptied: after a sort the empty rows need
    // not be the last ones any more.
    for (int row = count; row < targetModel->rowCount(); ++row) {
        for (int column = 0; column < 5; ++column) {
            const QModelIndex index = targetModel->index(row, column);
            targetModel->setData(index, QString(), Qt::DisplayRole);
            targetModel->setData(index, QColor(Qt::transparent), Qt::BackgroundRole);
        }
    }

    targetModel->blockSignals(modelBlocked);
    ui->tableViewObjectlist->blockSignals(viewBlocked);
    emit targetModel->dataChanged(targetModel->index(0, 0), targetModel->index(0, 1));
}

void MainWindow::slotWriteStatusbar(QString Status)
{
    statusLabelMessage->setText(Status);
    statusTimer->start();
}

void MainWindow::slotClearStatusLabel()
{
    statusLabelMessage->setText(QString());
    statusTimer->stop();
}

void MainWindow::slotWriteElapsedTime(uint32_t ElapsedTime)
{
    statusLabelElapsed->setText(QStringLiteral("processing time: ") + QString::number(ElapsedTime)
                                + QStringLiteral(" ms"));
}

void MainWindow::on_doubleSpinPointSize_valueChanged(double size)
{
    emit signalChangePointSize(size);
}

// ---- configuration, engineering actions, firmware update ----

namespace {

constexpr uint32_t commandTimeoutMs = 1000;
constexpr uint32_t configurationFlashTimeoutMs = 3000;

const QString textCantSetConfiguration = QStringLiteral("Error: Can\u00B4t set configuration!");
const QString textConfigurationSent = QStringLiteral("Configuration successfully sent!");
const QString textCantReadConfiguration = QStringLiteral("Error: Can\u00B4t read configuration!");
const QString textConfigurationRead = QStringLiteral("Configuration successfully read!");

// One flash-backed engineering parameter and its editor, in the order in
// which they are written and read.
struct EngineeringParameter {
    ParameterEnum_u id;
    QSpinBox* word;        // UI16 parameters
    QDoubleSpinBox* real;  // F32 parameters
    bool signedWord;       // shown as a signed 16-bit value
};

QVector<EngineeringParameter> engineeringParameters(Ui::MainWindow* ui)
{
    return {
        {PARAM_DETECTION_LINEAR_BIN, ui->sB_setDetLinBin, nullptr, false},
        {PARAM_DETECTION_LINEAR_THRESHOLD_MIN, nullptr, ui->dSB_setDetLinThresholdMin, false},
        {PARAM_DETECTION_LINEAR_THRESHOLD_MAX, nullptr, ui->dSB_setDetLinThresholdMax, false},
        {PARAM_FILTERING_NBR_CYCLE, ui->sB_setFilteringNbrCycle, nullptr, false},
        {PARAM_FILTERING_NBR_HOLD_CYCLE, ui->sB_setFilteringNbrHoldCycle, nullptr, false},
        {PARAM_FILTERING_NOISE_SPEED, nullptr, ui->dSB_setFilteringNoiseSpeed, false},
        {PARAM_FILTERING_NOISE_RANGE, nullptr, ui->dSB_setFilteringNoiseRange, false},
        {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, nullptr, ui->dSB_setIQImbaCorrVal_E_F1, false},
        {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1, nullptr, ui->dSB_setIQImbaCorrVal_P_F1, false},
        {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, nullptr, ui->dSB_setIQImbaCorrVal_E_F2, false},
        {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2, nullptr, ui->dSB_setIQImbaCorrVal_P_F2, false},
        {PARAM_BLOCKAGE_STATIC_REF_I, ui->sB_setBlockageStaticRefI, nullptr, true},
        {PARAM_BLOCKAGE_STATIC_REF_Q, ui->sB_setBlockageStaticRefQ, nullptr, true},
        {PARAM_BLOCKAGE_DETECTION_THRESHOLD, ui->sB_setBlockageDetectionThreshold, nullptr, false},
        {PARAM_RANGE_OFFSET, nullptr, ui->sB_setRangeOffset, false},
    };
}

} // namespace

void MainWindow::setUpSensorActions()
{
    configDialog = new wizard(nullptr, plot);
    connect(this, &MainWindow::signalLoadSettingsFromSwPlot, configDialog, &wizard::slotLoadSettingsFromSwPlot);

    // Every editor holds the whole range of its parameter, so that reading
    // the parameters and writing them back never changes one.
    for (const EngineeringParameter& p : engineeringParameters(ui)) {
        if (p.word && p.signedWord)
            p.word->setRange(-32768, 32767);
        else if (p.word)
            p.word->setRange(0, 65535);
    }
    for (QDoubleSpinBox* box : {ui->dSB_setDetLinThresholdMin, ui->dSB_setDetLinThresholdMax,
                                ui->dSB_setFilteringNoiseSpeed, ui->dSB_setFilteringNoiseRange, ui->sB_setRangeOffset}) {
        box->setDecimals(3);
        box->setRange(-100000.0, 100000.0);
    }
    for (QDoubleSpinBox* box : {ui->dSB_setIQImbaCorrVal_E_F1, ui->dSB_setIQImbaCorrVal_P_F1,
                                ui->dSB_setIQImbaCorrVal_E_F2, ui->dSB_setIQImbaCorrVal_P_F2}) {
        box->setDecimals(6);
        box->setRange(-10.0, 10.0);
    }
}

QString MainWindow::dspTemperatureText(int16_t temperature)
{
    // Integer division truncates toward zero: 2345 shows 23, -250 shows -2.
    return QString::number(int(temperature) / 100);
}

QString MainWindow::blockageLevelText(int32_t level)
{
    if (level < 0)
        return QStringLiteral("invalid");
    return QString::number(qint64(std::sqrt(double(level))));
}

uint16_t MainWindow::parameterWord(int editorValue)
{
    return uint16_t(uint32_t(editorValue) & 0xFFFFu);
}

int MainWindow::parameterEditorValue(uint16_t word, bool signedWord)
{
    return signedWord ? int(int16_t(word)) : int(word);
}

void MainWindow::showMessage(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setWindowTitle(QString::fromLatin1(messageTitle));
    box.setText(text);
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.exec();
}

void MainWindow::pauseAcquisition(bool settle)
{
    emit signalSetAcquisition(false);
    // A request ends within its own time-out; the bound only guards against a
    // flag that never clears. The handle's lock covers a request still running.
    for (int polls = 0; serialRead && serialRead->busy; ++polls) {
        if (polls == busyPollLimit) {
            qDebug() << "acquisition worker still busy, going on";
            break;
        }
        QThread::msleep(100);
    }
    if (settle)
        QThread::msleep(500);
}

QList<QWidget*> MainWindow::parameterEditors() const
{
    QList<QWidget*> editors;
    for (const EngineeringParameter& p : engineeringParameters(ui))
        editors << (p.word ? static_cast<QWidget*>(p.word) : static_cast<QWidget*>(p.real));
    editors << ui->pB_writeParamToEeprom;
    return editors;
}

float MainWindow::parameterFloat(const QDoubleSpinBox* editor) const
{
    const auto read = readFloats.constFind(editor);
    if (read != readFloats.constEnd() && read->first == editor->value())
        return read->second;
    return float(editor->value());
}

void MainWindow::showParameterFloat(QDoubleSpinBox* editor, float value)
{
    editor->setValue(double(value));
    readFloats.insert(editor, qMakePair(editor->value(), value));
}

// -- sending and reading the sensor configuration --

void MainWindow::on_actionSend_Configuration_to_System_triggered()
{
    slotSendSettingsToSystem();
}

bool MainWindow::beginConfigurationTransfer(bool settle)
{
    if (!ui->actionDisconnect->isEnabled())
        return false;
    hideConfigDialog();
    pauseAcquisition(settle);
    return true;
}

void MainWindow::hideConfigDialog()
{
    if (configDialog->isVisible())
        configDialog->hide();
}

void MainWindow::slotSendSettingsToSystem()
{
    // Sending skips the settling wait: its first command follows the switch-off at once.
    if (!beginConfigurationTransfer(false))
        return;
    qDebug() << "Sending Settings to Sensor...";

    const swplot& s = *plot;
    const bool written = VRD5300_setRangeLowerBound(handle, s.minRange, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setRangeUpperBound(handle, s.maxRange, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setVelocityLowerBound(handle, s.minVelocity, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setVelocityUpperBound(handle, s.maxVelocity, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setSignalMagnitudeLowerBound(handle, s.minSignal, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setSignalMagnitudeUpperBound(handle, s.maxSignal, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setDetectionThresholdBeta(handle, s.thresholdBeta, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setFalseAlarmSuppression(handle, s.falseAlarmSuppression, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setFrequencyChannel(handle, s.freqChannel, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_StopAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK;
    bool stored = false;
    if (written) {
        QThread::msleep(100);
        uint8_t status = 0xFF;
        stored = VRD5300_EEPROM_WriteBufferToFlash(handle, &status, deviceAddress, configurationFlashTimeoutMs) == VRD5300_OK;
    }
    if (!stored) {
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, textCantSetConfiguration);
        return;
    }
    // The reset restarts the module's acquisition; the worker resumes after the wait.
    const VRD5300_Result_t reset = VRD5300_resetSensor(handle, deviceAddress);
    QThread::msleep(1000);
    emit signalSetAcquisition(true);
    if (reset == VRD5300_OK)
        showMessage(QMessageBox::Information, textConfigurationSent);
    else
        showMessage(QMessageBox::Critical, textCantSetConfiguration);
}

void MainWindow::on_actionRead_Configuration_from_System_triggered()
{
    if (!beginConfigurationTransfer(true))
        return;

    float minRange = 0, maxRange = 0, minVelocity = 0, maxVelocity = 0, minSignal = 0, maxSignal = 0, beta = 0;
    uint16_t channel = 0, suppression = 0;
    const bool read = VRD5300_getRangeLowerBound(handle, &minRange, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getRangeUpperBound(handle, &maxRange, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getVelocityLowerBound(handle, &minVelocity, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getVelocityUpperBound(handle, &maxVelocity, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getSignalMagnitudeLowerBound(handle, &minSignal, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getSignalMagnitudeUpperBound(handle, &maxSignal, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getFrequencyChannel(handle, &channel, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getFalseAlarmSuppression(handle, &suppression, deviceAddress, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getDetectionThresholdBeta(handle, &beta, deviceAddress, commandTimeoutMs) == VRD5300_OK;
    if (!read) {
        showMessage(QMessageBox::Critical, textCantReadConfiguration);
        emit signalSetAcquisition(true);
        return;
    }

    plot->minRange = minRange;
    plot->maxRange = maxRange;
    plot->minVelocity = minVelocity;
    plot->maxVelocity = maxVelocity;
    plot->minSignal = minSignal;
    plot->maxSignal = maxSignal;
    plot->freqChannel = channel;
    plot->falseAlarmSuppression = suppression;
    plot->thresholdBeta = beta;
    emit signalLoadSettingsFromSwPlot();

    // The block keeps what the module holds; say so where the dialog cannot show it.
    const QStringList notShown = configDialog->settingsNotShown();
    if (notShown.isEmpty())
        showMessage(QMessageBox::Information, textConfigurationRead);
    else
        showMessage(QMessageBox::Warning,
                    textConfigurationRead + QStringLiteral("\nThe configuration dialog cannot show these values as "
                                                           "they are; they are kept as read:\n")
                        + notShown.join(QLatin1Char('\n')));
    emit signalSetAcquisition(true);
}

// -- engineering parameters --

void MainWindow::on_pB_writeParamToEeprom_clicked()
{
    const QVector<EngineeringParameter> params = engineeringParameters(ui);
    QVector<uint16_t> words(params.size());
    QVector<float> reals(params.size());
    for (int i = 0; i < params.size(); ++i) {
        if (params[i].word)
            words[i] = parameterWord(params[i].word->value());
        else
            reals[i] = parameterFloat(params[i].real);
    }

    // Indexes into the table: bin 0, thresholds 1 and 2, cycles 3 and 4.
    if (words[0] == 0) {
        showMessage(QMessageBox::Critical, QStringLiteral("Error: detection linear bin value is not valid!"));
        return;
    }
    if (reals[1] > reals[2]) {
        showMessage(QMessageBox::Critical, QStringLiteral("Error: detection linear threshold values are not valid!"));
        return;
    }
    if (words[3] < words[4]) {
        showMessage(QMessageBox::Critical, QStringLiteral("Error: detection filtering nbrCycle is not valid!"));
        return;
    }
    if (!ui->actionDisconnect->isEnabled())
        return;

    pauseAcquisition(true);
    qDebug() << "Sending Settings to Sensor...";

    bool written = true;
    for (int i = 0; i < params.size() && written; ++i) {
        const VRD5300_Result_t rc = params[i].word
            ? VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                       words[i], deviceAddress, commandTimeoutMs)
            : VRD5300_setParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                      reals[i], deviceAddress, commandTimeoutMs);
        written = rc == VRD5300_OK;
    }

    bool stopped = false;
    bool stored = false;
    if (written) {
        // Only a complete set goes to flash: a partial one would break the
        // very pairings the checks above protect.
        stopped = VRD5300_StopAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK;
        if (stopped) {
            QThread::msleep(100);
            uint8_t status = 0xFF;
            stored = VRD5300_EEPROM_WriteBufferToFlash(handle, &status, deviceAddress, commandTimeoutMs) == VRD5300_OK;
            if (stored) {
                VRD5300_resetSensor(handle, deviceAddress);
                QThread::msleep(500);
            }
        }
    }
    // The module measures again afterwards in every case, also after a refused write.
    const bool started = VRD5300_StartAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK;
    const bool ok = written && stopped && stored && started;

    if (ok)
        showMessage(QMessageBox::Information, textConfigurationSent);
    else
        showMessage(QMessageBox::Critical, textCantSetConfiguration);
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_readParamFromEeprom_clicked()
{
    if (!ui->actionDisconnect->isEnabled())
        return;
    pauseAcquisition(true);

    const QVector<EngineeringParameter> params = engineeringParameters(ui);
    QVector<uint16_t> words(params.size());
    QVector<float> reals(params.size());
    bool read = true;
    for (int i = 0; i < params.size() && read; ++i) {
        const VRD5300_Result_t rc = params[i].word
            ? VRD5300_getParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                       &words[i], deviceAddress, commandTimeoutMs)
            : VRD5300_getParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                      &reals[i], deviceAddress, commandTimeoutMs);
        read = rc == VRD5300_OK;
    }

    emit signalSetAcquisition(true);
    const QList<QWidget*> editors = parameterEditors();
    if (!read) {
        for (QWidget* editor : editors)
            editor->setEnabled(false);
        showMessage(QMessageBox::Critical, textCantReadConfiguration);
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (params[i].word)
            params[i].word->setValue(parameterEditorValue(words[i], params[i].signedWord));
        else
            showParameterFloat(params[i].real, reals[i]);
    }
    for (QWidget* editor : editors)
        editor->setEnabled(true);
    showMessage(QMessageBox::Information, textConfigurationRead);
}

// -- single engineering actions --

void MainWindow::on_sB_setDAC_editingFinished()
{
    pauseAcquisition(true);
    if (VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_RUNTIME, MODULE_ENGINEERING, PARAM_DAC_VALUE,
                                 parameterWord(ui->sB_setDAC->value()), deviceAddress, commandTimeoutMs)
        != VRD5300_OK)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set DAC value!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_cb_startAcquisition_clicked(bool checked)
{
    pauseAcquisition(true);
    if (checked) {
        if (VRD5300_StartAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK) {
            emit signalSetAcquisition(true);
        } else {
            // The unticked box tells the user that acquisition is off.
            ui->cb_startAcquisition->setChecked(false);
            showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t start acquisition!"));
        }
        return;
    }
    if (VRD5300_StopAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK) {
        emit signalSetAcquisition(false);
    } else {
        // The module goes on measuring, so polling goes on as well.
        ui->cb_startAcquisition->setChecked(true);
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t stop acquisition!"));
    }
}

void MainWindow::on_cB_frequencyRegulating_clicked(bool checked)
{
    pauseAcquisition(true);
    if (VRD5300_FrequencyRegulationEnable(handle, checked ? 1 : 0, deviceAddress, commandTimeoutMs) != VRD5300_OK) {
        ui->cB_frequencyRegulating->setChecked(!checked);
        showMessage(QMessageBox::Critical, checked ? QStringLiteral("Error: Can\u00B4t enable frequency regulating!")
                                                   : QStringLiteral("Error: Can\u00B4t disable frequency regulating!"));
    }
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_getDspTemperature_clicked()
{
    pauseAcquisition(true);
    int16_t temperature = 0;
    uint16_t second = 0;
    if (VRD5300_readDSPTemperature(handle, &temperature, &second, deviceAddress, commandTimeoutMs) == VRD5300_OK)
        ui->lE_dspTemperature->setText(dspTemperatureText(temperature));
    else
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t read DSP temperature!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_setSerialNumber_clicked()
{
    pauseAcquisition(true);

    if (VRD5300_setSerialNumber(handle, uint32_t(ui->sB_setSerialNumber->value()), deviceAddress, commandTimeoutMs)
        != VRD5300_OK) {
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set serial number!"));
        return;
    }
    QThread::msleep(50);
    if (VRD5300_StopAcquisition(handle, deviceAddress, commandTimeoutMs) != VRD5300_OK) {
        // Not stopped, so the module still measures: polling goes on.
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set stop acquisition!"));
        return;
    }
    QThread::msleep(50);
    uint8_t status = 0;
    const bool stored = VRD5300_EEPROM_WriteBufferToFlash(handle, &status, deviceAddress, commandTimeoutMs) == VRD5300_OK;
    // The module is stopped now; it is started again whether the store worked or not.
    QThread::msleep(50);
    const bool started = VRD5300_StartAcquisition(handle, deviceAddress, commandTimeoutMs) == VRD5300_OK;
    if (started) {
        QThread::msleep(100);
        emit signalSetAcquisition(true);
    } else {
        // The unticked box tells the user that acquisition is off.
        ui->cb_startAcquisition->setChecked(false);
    }
    if (!stored)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t write buffer to flash in EEPROM!"));
    else if (!started)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set start acquisition!"));
    else
        showMessage(QMessageBox::Information, QStringLiteral("Serial number sucessfully set!"));
}

void MainWindow::on_pB_setCwFrequency_clicked()
{
    pauseAcquisition(true);
    if (VRD5300_setCwFrequency(handle, float(ui->dSB_setCwFrequency->value()), deviceAddress, commandTimeoutMs)
        != VRD5300_OK)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set Cw Frequency value!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_readBlokageLevel_clicked()
{
    pauseAcquisition(true);
    int32_t level = 0;
    if (VRD5300_getBlockageLevel(handle, &level, deviceAddress, commandTimeoutMs) == VRD5300_OK)
        ui->lE_readBlockageLevel->setText(blockageLevelText(level));
    else
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t read blockage level!"));
    emit signalSetAcquisition(true);
}

void MainWindow::setTxAntenna(uint8_t enable)
{
    pauseAcquisition(true);
    if (VRD5300_setTxAntenna(handle, enable, deviceAddress, commandTimeoutMs) != VRD5300_OK)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set TxAntenna Enable!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_pushButtonEnable_clicked()
{
    setTxAntenna(1);
}

void MainWindow::on_pushButtonDisable_clicked()
{
    setTxAntenna(0);
}

// -- window actions --

void MainWindow::on_actionUpdate_Firmware_triggered()
{
    COMDialog chooser;
    on_actionDisconnect_triggered();
    hideConfigDialog();
    if (chooser.exec() != QDialog::Accepted)
        return;
    if (!firmwareUpdate)
        firmwareUpdate = new FirmwareUpdate(nullptr);
    firmwareUpdate->setComPort(chooser.selectedPort);
    firmwareUpdate->setWindowModality(Qt::ApplicationModal);
    firmwareUpdate->show();
}

void MainWindow::on_actionConfiguration_triggered()
{
    configDialog->selectSettingsTab();
    configDialog->adjustSize();
    configDialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    configDialog->show();
}

// ---- end configuration, engineering actions, firmware update ----

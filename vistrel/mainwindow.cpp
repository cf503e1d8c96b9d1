#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "connectiondialog.h"
#include "ui_connectiondialog.h"
#include "serialread.h"
#include "swplot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRegExp>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cfloat>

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

#ifdef _WIN32
// The chooser gives "COM7"; the library wants the number alone.
bool comPortNumber(const QString& portText, uint8_t* number)
{
    QRegExp pattern(QStringLiteral("(-?\\d+(?:[\\.,]\\d+(?:e\\d+)?)?)"), Qt::CaseSensitive, QRegExp::RegExp);
    pattern.indexIn(portText, 0);
    const int value = int(int16_t(pattern.cap(1).toFloat()));
    // A number that does not fit would silently open another port.
    if (value < 0 || value > 255)
        return false;
    *number = uint8_t(value);
    return true;
}
#endif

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
    targetModel = new QStandardItemModel(32, 5, this);
    targetModel->setHorizontalHeaderLabels(tableHeaders());
    ui->tableViewObjectlist->setModel(targetModel);
    ui->tableViewObjectlist->resizeColumnsToContents();
    ui->tableViewObjectlist->resizeRowsToContents();
    // Registered after the view's own sort handler, so that the rows are
    // rewritten from the last list once the model has sorted its stale cells.
    connect(ui->tableViewObjectlist->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                sortTargetTable(column, order);
            });

    plot = new swplot(nullptr);
    ui->plotWidget2->setLayout(plot->layout());

    connect(this, &MainWindow::signalChangePointSize, plot, &swplot::slotChangePointSize);
    connect(plot, &swplot::signalSetDataGrid, this, &MainWindow::slotSetDataGrid);

    ui->menuBar->actions().at(1)->setVisible(false); // "Options"
    ui->doubleSpinPointSize->setValue(0.1);
}

MainWindow::~MainWindow()
{
    delete ui;
    delete aboutDialog;
    delete serialRead;
    serialRead = nullptr;
    if (handle) {
        VRD5300_exitSystem(handle, deviceAddress);
        VRD5300_exitComPort(handle);
        handle = nullptr;
    }
    delete plot;
    delete recordSizeTimer;
    delete recordFile;
    delete statusTimer;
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
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QString::fromLatin1(messageTitle));
    box.setText(text);
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.exec();
}

void MainWindow::setConnectedWidgetState(bool connected)
{
    for (QWidget* widget : connectedWidgets(ui))
        widget->setEnabled(connected);
    if (!connected)
        ui->actionRecord->setEnabled(false);
}

// ---- connect and disconnect ----

void MainWindow::on_actionConnect_triggered()
{
    // Before the configuration dialog and playback exist there is nothing to
    // hide or close here; their owners add it with them.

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
    if (handle) {
        VRD5300_exitSystem(handle, deviceAddress);
        VRD5300_exitComPort(handle);
        handle = nullptr;
    }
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
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sortOrder == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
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

// Connecting to a module and letting go of it: the port, the device's
// initialisation and identity, and the acquisition worker with its pause.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "connectiondialog.h"
#include "serialportlist.h"
#include "serialread.h"
#include "swplot.h"
#include "targettablemodel.h"
#include "live/ui_connectiondialog.h"
#include "StreamFileHeader.h"
#include "qRecordData.h"
#include "ModuleWaits.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QRegExp>
#include <QThread>

#include <atomic>

namespace {

// Set in the acquisition worker's thread once it has taken the switch-off of
// a settled pause (the window has one worker). A flag of its own, not a
// capture: what a queued call captures crosses in the framework's event
// queue, where the thread checker cannot follow it.
std::atomic<bool> switchOffTaken {false};

} // namespace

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

void MainWindow::releaseModule()
{
    if (!handle)
        return;
    // Their results change nothing: the handle is gone either way.
    VRD5300_exitSystem(handle, VRD5300_DEVICE_ADDRESS);
    VRD5300_exitComPort(handle);
    handle = nullptr;
}

void MainWindow::on_actionConnect_triggered()
{
    hideConfigDialog();
    slotPlaybackClose();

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
    connectToPort(portText);
}

void MainWindow::connectAndRecord(const QString& portText)
{
    hideConfigDialog();
    slotPlaybackClose();
    connectToPort(portText);
    if (ui->actionRecord->isEnabled())
        ui->actionRecord->setChecked(true);
}

QString MainWindow::productText(uint32_t productCode)
{
    return productCode == StreamFileHeader::vrd5300ProductCode ? QStringLiteral("VRD-5300")
                                                                : QString::number(productCode);
}

QString MainWindow::firmwareVersionText(uint16_t major, uint16_t minor)
{
    return QStringLiteral("v ") + QString::number(major) + QLatin1Char('.')
           + QString::number(minor).rightJustified(3, QLatin1Char('0'));
}

void MainWindow::connectToPort(const QString& portText)
{
    ui->actionConnect->setEnabled(false);
    ui->actionDisconnect->setEnabled(true);

    auto openFailed = [this](const QString& text) {
        showCritical(text);
        ui->actionConnect->setEnabled(true);
        ui->actionDisconnect->setEnabled(false);
        updateRecordAction();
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

    if (VRD5300_initSystem(handle, VRD5300_DEVICE_ADDRESS, 3000) != VRD5300_OK) {
        VRD5300_exitComPort(handle);
        handle = nullptr;
        openFailed(QStringLiteral("Error: Can\u00B4t iniitalize system!"));
        return;
    }

    uint16_t major = 0, fixed = 0, minor = 0;
    if (VRD5300_getFirmwareVersion(handle, &major, &fixed, &minor, VRD5300_DEVICE_ADDRESS, 3000) == VRD5300_OK)
        ui->labelSensorFirmwareValueMaster->setText(firmwareVersionText(major, minor));

    float apiVersion = 0;
    if (VRD5300_getApiVersion(&apiVersion) == VRD5300_OK)
        ui->labelSDKVersionValue->setText(QStringLiteral("v ") + QString::number(double(apiVersion), 'f', 3));

    uint32_t serial = 0;
    if (VRD5300_getSerialNumber(handle, &serial, VRD5300_DEVICE_ADDRESS, 3000) == VRD5300_OK)
        ui->labelSerialNoValueMaster->setText(QString::number(serial));

    ui->labelProductCodeValue->setText(productText(StreamFileHeader::vrd5300ProductCode));

    connectedPort = portText;
    const VRD5300_Result_t started = VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, 1000);
    if (started == VRD5300_OK) {
        startAcquisitionWorker(portText);
        statusLabelConnection->setText(QStringLiteral("Connected to Port: ") + portText);
        ui->actionRead_Configuration_from_System->setEnabled(true);
        ui->actionSend_Configuration_to_System->setEnabled(true);
    }

    setConnectedWidgetState(true);
    updateRecordAction();
    // Every frame of one recording has the size its header gives.
    if (recorder)
        ui->checkBoxRawDataMode->setEnabled(false);

    if (started != VRD5300_OK) {
        // Without this the window would look connected but never poll.
        showCritical(QStringLiteral("Error: Can\u00B4t start acquisition!"));
    }
}

void MainWindow::startAcquisitionWorker(const QString& portText)
{
    delete serialRead;
    serialRead = new serialread(handle, SerialPortList::systemLocation(portText));
    setTargetDataStale(false);
    connect(serialRead, &serialread::signalWriteStatusbar, this, &MainWindow::slotWriteStatusbar);
    connect(serialRead, &serialread::signalWriteElapsedTime, this, &MainWindow::slotWriteElapsedTime);
    connect(serialRead, &serialread::signalUpdateBlockageDetection, plot, &swplot::slotUpdateBlockageDetection);
    connect(serialRead, &serialread::signalPlotTargetData, plot, &swplot::slotPlotTargetData);
    connect(this, &MainWindow::signalSetRawDataMode, serialRead, &serialread::slotSetRawDataMode);
    connect(this, &MainWindow::signalSetAcquisition, serialRead, &serialread::slotSetAcquisition);
    connect(this, &MainWindow::signalStartTimer, serialRead, &serialread::slotStartTimer);

    // What a worker said about its line may still wait in the queue when the
    // worker is gone; it does not concern the next connection.
    const QPointer<serialread> worker(serialRead);
    auto current = [this, worker] { return worker && worker == serialRead; };
    connect(serialRead, &serialread::signalReadFailing, this, [this, current](bool failing) {
        if (current())
            slotReadFailing(failing);
    });
    connect(serialRead, &serialread::signalTargetDataStale, this, [this, current](bool stale) {
        if (current())
            slotTargetDataStale(stale);
    });
    connect(serialRead, &serialread::signalPortGone, this, [this, current] {
        if (current())
            slotPortGone();
    });

    // A recording still running from before a disconnect takes the frames
    // of this connection too.
    if (recorder)
        serialRead->setRecorder(recorder);

    emit signalSetRawDataMode(ui->checkBoxRawDataMode->isChecked());
    emit signalStartTimer();
}

void MainWindow::slotReadFailing(bool failing)
{
    // The worker repeats its message with every failure; once a read works
    // again, the message goes at once instead of 5 s later.
    if (!failing && statusLabelMessage->text() == QLatin1String(serialread::readFailureText))
        slotClearStatusLabel();
}

void MainWindow::slotTargetDataStale(bool stale)
{
    setTargetDataStale(stale);
}

void MainWindow::slotPortGone()
{
    const QString port = connectedPort;
    // As Disconnect does: the worker goes, the port is closed, the window
    // shows that no module is connected, and only then the message.
    on_actionDisconnect_triggered();
    setTargetDataStale(true);
    showCritical(QStringLiteral("Error: Connection to serial port %1 lost!").arg(port));
}

void MainWindow::setTargetDataStale(bool stale)
{
    plot->slotSetDataCurrent(!stale);
    targetModel->setDataStale(stale);
}

void MainWindow::on_actionDisconnect_triggered()
{
    // The worker goes first, so that no request is under way when the port closes.
    delete serialRead;
    serialRead = nullptr;
    releaseModule();
    connectedPort.clear();
    statusLabelConnection->setText(QStringLiteral("Disconnected"));
    ui->actionConnect->setEnabled(true);
    ui->actionDisconnect->setEnabled(false);
    setConnectedWidgetState(false);
    ui->actionRead_Configuration_from_System->setEnabled(false);
    ui->actionSend_Configuration_to_System->setEnabled(false);
}

void MainWindow::on_checkBoxRawDataMode_toggled(bool checked)
{
    emit signalSetRawDataMode(checked);
}

void MainWindow::pauseAcquisition(bool settle)
{
    const ModuleWaits& waits = ModuleWaits::current();
    emit signalSetAcquisition(false);
    if (settle && serialRead) {
        // Runs in the worker's thread after the switch-off: from then on the
        // worker has taken it and is between cycles.
        switchOffTaken = false;
        QMetaObject::invokeMethod(serialRead, [] { switchOffTaken = true; }, Qt::QueuedConnection);
    }

    // A request ends within its own time-out; the bound only guards against a
    // worker that never lets go. The handle's lock covers a request still running.
    QElapsedTimer waited;
    waited.start();
    auto waitUntil = [&](auto done) {
        while (!done()) {
            if (waited.elapsed() >= busyWaitLimitMs) {
                qDebug() << "acquisition worker still busy, going on";
                return;
            }
            if (waits.busyPollMs > 0)
                QThread::msleep(waits.busyPollMs);
            else
                QThread::yieldCurrentThread();
        }
    };
    waitUntil([this] { return !serialRead || !serialRead->busy; });
    if (!settle)
        return;
    QThread::msleep(waits.settleMs);
    // Long since so after the settling time; where there is none, this
    // keeps the first command from meeting a request of the worker.
    waitUntil([this] { return !serialRead || switchOffTaken.load(); });
}

// The sensor configuration: sending the plot's settings block to the module
// and storing it, reading it back, and the dialog that edits it.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "swplot.h"
#include "ModuleWaits.h"
#include "SensorActionHooks.h"
#include "flashstore.h"
#include "wizard.h"

#include <QDebug>
#include <QThread>

using namespace sensoractions;

namespace {

constexpr uint32_t configurationFlashTimeoutMs = 3000;

} // namespace

void MainWindow::on_actionSend_Configuration_to_System_triggered()
{
    slotSendSettingsToSystem();
}

// False means nothing was touched. After true the worker's requests are switched off, and the
// caller has to emit signalSetAcquisition(true) on every way out, or the worker stays off.
bool MainWindow::beginConfigurationTransfer(bool settle)
{
    // The Disconnect action doubles as the connected flag: connectToPort enables it and disables
    // it again when opening fails, and a disconnect disables it.
    if (!ui->actionDisconnect->isEnabled())
        return false;
    hideConfigDialog();
    // The wait in here is bounded by busyWaitLimitMs, so after 5000 ms the transfer goes ahead
    // even if the worker is still busy.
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
    // The && chain stops at the first setter that fails. If the third of the nine fails, both
    // range bounds are already in the module, the last six values are not sent, and storeToFlash
    // is skipped because written is false.
    const bool written = VRD5300_setRangeLowerBound(handle, s.minRange, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setRangeUpperBound(handle, s.maxRange, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setVelocityLowerBound(handle, s.minVelocity, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setVelocityUpperBound(handle, s.maxVelocity, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setSignalMagnitudeLowerBound(handle, s.minSignal, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setSignalMagnitudeUpperBound(handle, s.maxSignal, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setDetectionThresholdBeta(handle, s.thresholdBeta, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setFalseAlarmSuppression(handle, s.falseAlarmSuppression, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_setFrequencyChannel(handle, s.freqChannel, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    const ModuleWaits& waits = ModuleWaits::current();
    const bool stored
        = written && storeToFlash(handle, waits.flashPauseMs, configurationFlashTimeoutMs) == FlashStore::Stored;
    if (!stored) {
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, textCantSetConfiguration);
        return;
    }
    // The reset restarts the module's acquisition; the worker resumes after the wait.
    const VRD5300_Result_t reset = VRD5300_resetSensor(handle, VRD5300_DEVICE_ADDRESS);
    // Waited out whether or not the reset succeeded, and on the window's own thread, so the window
    // does not respond meanwhile.
    QThread::msleep(waits.configurationResetMs);
    emit signalSetAcquisition(true);
    // The values are in flash by now, so a failed reset shows the same error text as a failed
    // write although the settings were stored.
    if (reset == VRD5300_OK)
        showMessage(QMessageBox::Information, textConfigurationSent);
    else
        showMessage(QMessageBox::Critical, textCantSetConfiguration);
}

void MainWindow::on_actionRead_Configuration_from_System_triggered()
{
    if (!beginConfigurationTransfer(true))
        return;

    // Read into locals first: if one of the nine reads fails, the plot's block keeps its old
    // values instead of a mix of old and new.
    float minRange = 0, maxRange = 0, minVelocity = 0, maxVelocity = 0, minSignal = 0, maxSignal = 0, beta = 0;
    uint16_t channel = 0, suppression = 0;
    const bool read = VRD5300_getRangeLowerBound(handle, &minRange, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getRangeUpperBound(handle, &maxRange, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getVelocityLowerBound(handle, &minVelocity, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getVelocityUpperBound(handle, &maxVelocity, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getSignalMagnitudeLowerBound(handle, &minSignal, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getSignalMagnitudeUpperBound(handle, &maxSignal, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getFrequencyChannel(handle, &channel, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getFalseAlarmSuppression(handle, &suppression, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK
        && VRD5300_getDetectionThresholdBeta(handle, &beta, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    if (!read) {
        showMessage(QMessageBox::Critical, textCantReadConfiguration);
        // Emitted after the message, as at the end of this method, so the worker stays off until
        // showMessage returns.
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
    // The block has to be complete before this goes out, and the dialog is asked for
    // settingsNotShown() only afterwards.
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

void MainWindow::on_actionConfiguration_triggered()
{
    configDialog->selectSettingsTab();
    // Sized before centreOnWindow, so that the centring works with the new size.
    configDialog->adjustSize();
    // Opened over the window, not at the screen's corner over its tool bar;
    // once open it stays where the user puts it.
    const bool opening = !configDialog->isVisible();
    // setWindowFlags hides a window that is open, so opening has to be read before this call; read
    // afterwards it would be true each time and move the dialog back to the middle. For the same
    // reason show() has to follow.
    configDialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    if (opening)
        centreOnWindow(configDialog);
    configDialog->show();
}

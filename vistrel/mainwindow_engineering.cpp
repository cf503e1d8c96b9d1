// The engineering dock's actions, each handed to the sensor room: the 15
// flash-backed parameters, and the single maintenance commands.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "EngineeringCommands.h"
#include "EngineeringParameters.h"

// Has to run before the slots below, which use engineeringParameters and engineeringCommands
// without testing for null.
void MainWindow::setUpEngineering()
{
    // The callbacks are matched by position: pause, switch acquisition, show a message. The pause
    // asks for settling, so it returns only once the worker has taken the switch-off or the 5000
    // ms limit has passed.
    const SensorActionHooks hooks {
        [this] { pauseAcquisition(true); },
        [this](bool enable) { emit signalSetAcquisition(enable); },
        [this](QMessageBox::Icon icon, const QString& text) { showMessage(icon, text); },
    };
    // Each entry ties a parameter id to its widget; the F1 and F2 rows differ only in that suffix,
    // so keep id and widget in step when editing.
    engineeringParameters.reset(new EngineeringParameters(
        hooks,
        {
            {PARAM_DETECTION_LINEAR_BIN, ui->sB_setDetLinBin},
            {PARAM_DETECTION_LINEAR_THRESHOLD_MIN, ui->dSB_setDetLinThresholdMin},
            {PARAM_DETECTION_LINEAR_THRESHOLD_MAX, ui->dSB_setDetLinThresholdMax},
            {PARAM_FILTERING_NBR_CYCLE, ui->sB_setFilteringNbrCycle},
            {PARAM_FILTERING_NBR_HOLD_CYCLE, ui->sB_setFilteringNbrHoldCycle},
            {PARAM_FILTERING_NOISE_SPEED, ui->dSB_setFilteringNoiseSpeed},
            {PARAM_FILTERING_NOISE_RANGE, ui->dSB_setFilteringNoiseRange},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, ui->dSB_setIQImbaCorrVal_E_F1},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1, ui->dSB_setIQImbaCorrVal_P_F1},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, ui->dSB_setIQImbaCorrVal_E_F2},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2, ui->dSB_setIQImbaCorrVal_P_F2},
            {PARAM_BLOCKAGE_STATIC_REF_I, ui->sB_setBlockageStaticRefI},
            {PARAM_BLOCKAGE_STATIC_REF_Q, ui->sB_setBlockageStaticRefQ},
            {PARAM_BLOCKAGE_DETECTION_THRESHOLD, ui->sB_setBlockageDetectionThreshold},
            {PARAM_RANGE_OFFSET, ui->sB_setRangeOffset},
        },
        ui->pB_writeParamToEeprom, ui->lb_writeParamToEepromStatus));
    engineeringCommands.reset(new EngineeringCommands(
        hooks, {ui->sB_setDAC, ui->cb_startAcquisition, ui->cB_frequencyRegulating, ui->lE_dspTemperature,
                ui->sB_setSerialNumber, ui->dSB_setCwFrequency, ui->lE_readBlockageLevel}));
}

// The handle is passed at each click, not bound in setUpEngineering, because connectToPort and
// releaseModule replace it: a copy from set-up time would outlast its connection.
void MainWindow::on_pB_writeParamToEeprom_clicked()
{
    engineeringParameters->write(handle);
}

void MainWindow::on_pB_readParamFromEeprom_clicked()
{
    // A click while no module is connected does nothing; the test is the one
    // beginConfigurationTransfer uses.
    if (ui->actionDisconnect->isEnabled())
        engineeringParameters->read(handle);
}

// Qt emits editingFinished on Enter and on loss of focus, so this can run without the value having
// changed.
void MainWindow::on_sB_setDAC_editingFinished()
{
    engineeringCommands->setDac(handle);
}

// Bound to clicked, not toggled: a setChecked from code does not come here and so sends no
// command.
void MainWindow::on_cb_startAcquisition_clicked(bool checked)
{
    engineeringCommands->switchAcquisition(handle, checked);
}

void MainWindow::on_cB_frequencyRegulating_clicked(bool checked)
{
    engineeringCommands->switchFrequencyRegulation(handle, checked);
}

void MainWindow::on_pB_getDspTemperature_clicked()
{
    engineeringCommands->readDspTemperature(handle);
}

void MainWindow::on_pB_setSerialNumber_clicked()
{
    engineeringCommands->storeSerialNumber(handle);
}

void MainWindow::on_pB_setCwFrequency_clicked()
{
    engineeringCommands->setCwFrequency(handle);
}

void MainWindow::on_pB_readBlokageLevel_clicked()
{
    engineeringCommands->readBlockageLevel(handle);
}

// The button's name does not say what it enables: it switches the Tx antenna on, and
// pushButtonDisable is its counterpart.
void MainWindow::on_pushButtonEnable_clicked()
{
    engineeringCommands->setTxAntenna(handle, true);
}

void MainWindow::on_pushButtonDisable_clicked()
{
    engineeringCommands->setTxAntenna(handle, false);
}

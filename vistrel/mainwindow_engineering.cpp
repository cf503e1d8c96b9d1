// The engineering dock's actions: the 15 flash-backed parameters, and the
// single maintenance commands (DAC, acquisition, frequency regulation, DSP
// temperature, serial number, CW frequency, blockage level, Tx antenna).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_sensoractions.h"

#include "sensor/flashstore.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QThread>

#include <cmath>

using namespace sensoractions;

namespace {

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

void MainWindow::setUpEngineeringEditors()
{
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

QList<QWidget*> MainWindow::parameterEditors() const
{
    QList<QWidget*> editors;
    for (const EngineeringParameter& p : engineeringParameters(ui))
        editors << (p.word ? static_cast<QWidget*>(p.word) : static_cast<QWidget*>(p.real));
    editors << ui->pB_writeParamToEeprom;
    return editors;
}

void MainWindow::setParameterEditorState(bool connected)
{
    const bool writable = connected && engineeringValuesRead;
    for (QWidget* editor : parameterEditors())
        editor->setEnabled(writable);
    ui->lb_writeParamToEepromStatus->setText(connected && !engineeringValuesRead
                                                 ? QStringLiteral("Read from Eeprom first to edit and write the values.")
                                                 : QString());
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
    if (!ui->actionDisconnect->isEnabled() || !engineeringValuesRead)
        return;

    pauseAcquisition(true);
    qDebug() << "Sending Settings to Sensor...";

    bool written = true;
    for (int i = 0; i < params.size() && written; ++i) {
        const VRD5300_Result_t rc = params[i].word
            ? VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                       words[i], VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
            : VRD5300_setParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                      reals[i], VRD5300_DEVICE_ADDRESS, commandTimeoutMs);
        written = rc == VRD5300_OK;
    }

    // Only a complete set goes to flash: a partial one would break the very
    // pairings the checks above protect.
    const bool stored = written && storeToFlash(handle, 100, commandTimeoutMs) == FlashStore::Stored;
    if (stored) {
        VRD5300_resetSensor(handle, VRD5300_DEVICE_ADDRESS);
        QThread::msleep(500);
    }
    // The module measures again afterwards in every case, also after a refused write.
    const bool started = VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    const bool ok = stored && started;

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
                                       &words[i], VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
            : VRD5300_getParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, params[i].id,
                                      &reals[i], VRD5300_DEVICE_ADDRESS, commandTimeoutMs);
        read = rc == VRD5300_OK;
    }

    emit signalSetAcquisition(true);
    if (!read) {
        engineeringValuesRead = false;
        setParameterEditorState(true);
        showMessage(QMessageBox::Critical, textCantReadConfiguration);
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (params[i].word)
            params[i].word->setValue(parameterEditorValue(words[i], params[i].signedWord));
        else
            showParameterFloat(params[i].real, reals[i]);
    }
    engineeringValuesRead = true;
    setParameterEditorState(true);
    showMessage(QMessageBox::Information, textConfigurationRead);
}

// -- single engineering actions --

void MainWindow::on_sB_setDAC_editingFinished()
{
    pauseAcquisition(true);
    if (VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_RUNTIME, MODULE_ENGINEERING, PARAM_DAC_VALUE,
                                 parameterWord(ui->sB_setDAC->value()), VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
        != VRD5300_OK)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set DAC value!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_cb_startAcquisition_clicked(bool checked)
{
    pauseAcquisition(true);
    if (checked) {
        if (VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK) {
            emit signalSetAcquisition(true);
        } else {
            // The unticked box tells the user that acquisition is off.
            ui->cb_startAcquisition->setChecked(false);
            showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t start acquisition!"));
        }
        return;
    }
    if (VRD5300_StopAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK) {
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
    if (VRD5300_FrequencyRegulationEnable(handle, checked ? 1 : 0, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) != VRD5300_OK) {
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
    if (VRD5300_readDSPTemperature(handle, &temperature, &second, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK)
        ui->lE_dspTemperature->setText(dspTemperatureText(temperature));
    else
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t read DSP temperature!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_setSerialNumber_clicked()
{
    pauseAcquisition(true);

    if (VRD5300_setSerialNumber(handle, uint32_t(ui->sB_setSerialNumber->value()), VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
        != VRD5300_OK) {
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set serial number!"));
        return;
    }
    QThread::msleep(50);
    const FlashStore store = storeToFlash(handle, 50, commandTimeoutMs);
    if (store == FlashStore::NotStopped) {
        // Not stopped, so the module still measures: polling goes on.
        emit signalSetAcquisition(true);
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set stop acquisition!"));
        return;
    }
    const bool stored = store == FlashStore::Stored;
    // The module is stopped now; it is started again whether the store worked or not.
    QThread::msleep(50);
    const bool started = VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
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
    if (VRD5300_setCwFrequency(handle, float(ui->dSB_setCwFrequency->value()), VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
        != VRD5300_OK)
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set Cw Frequency value!"));
    emit signalSetAcquisition(true);
}

void MainWindow::on_pB_readBlokageLevel_clicked()
{
    pauseAcquisition(true);
    int32_t level = 0;
    if (VRD5300_getBlockageLevel(handle, &level, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK)
        ui->lE_readBlockageLevel->setText(blockageLevelText(level));
    else
        showMessage(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t read blockage level!"));
    emit signalSetAcquisition(true);
}

void MainWindow::setTxAntenna(uint8_t enable)
{
    pauseAcquisition(true);
    if (VRD5300_setTxAntenna(handle, enable, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) != VRD5300_OK)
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


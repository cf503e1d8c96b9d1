/*
 * Carries out the engineering commands on the radar module. Each one calls hooks.pause() first,
 * then talks to the module, and afterwards uses hooks.setAcquisition() to say whether polling goes
 * on. Values read go to the widgets, messages to hooks.report(). finish() is the shared ending for
 * commands that leave the module measuring; switchAcquisition() and storeSerialNumber() have
 * endings of their own because the module may be stopped after them.
 */
#include "EngineeringCommands.h"

#include "EngineeringParameters.h"
#include "ModuleWaits.h"
#include "flashstore.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

#include <cmath>

using namespace sensoractions;

EngineeringCommands::EngineeringCommands(SensorActionHooks hooks, const Widgets& widgets)
    : hooks(std::move(hooks))
    , widgets(widgets)
{
}

// Everything from -99 to 99 shows as 0, without a sign.
QString EngineeringCommands::dspTemperatureText(int16_t temperature)
{
    // Integer division truncates toward zero: 2345 shows 23, -250 shows -2.
    return QString::number(int(temperature) / 100);
}

// Shows the square root without its fraction: 10 gives 3. Negative levels have no real root and
// are caught before the conversion to an integer, which would be undefined for them.
QString EngineeringCommands::blockageLevelText(int32_t level)
{
    if (level < 0)
        return QStringLiteral("invalid");
    return QString::number(qint64(std::sqrt(double(level))));
}

// Polling resumes after a failure too, since a refused command does not stop the module.
void EngineeringCommands::finish(bool worked, const QString& failure)
{
    if (!worked)
        hooks.report(QMessageBox::Critical, failure);
    hooks.setAcquisition(true);
}

void EngineeringCommands::setDac(VRD5300Handle* handle)
{
    hooks.pause();
    // The call is an argument of finish(), so it is over before polling resumes. The value goes to
    // the runtime location and no flash store follows, unlike with the serial number.
    finish(VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_RUNTIME, MODULE_ENGINEERING, PARAM_DAC_VALUE,
                                    EngineeringParameters::parameterWord(widgets.dac->value()), VRD5300_DEVICE_ADDRESS,
                                    commandTimeoutMs)
               == VRD5300_OK,
           QStringLiteral("Error: Can\u00B4t set DAC value!"));
}

// On failure the box is set to what the module is still doing, not to what was asked. After a
// failed start setAcquisition() is not called, so the pause stays in force.
void EngineeringCommands::switchAcquisition(VRD5300Handle* handle, bool start)
{
    hooks.pause();
    if (start) {
        if (VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK) {
            hooks.setAcquisition(true);
        } else {
            // The unticked box tells the user that acquisition is off.
            widgets.acquisition->setChecked(false);
            hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t start acquisition!"));
        }
        return;
    }
    if (VRD5300_StopAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK) {
        hooks.setAcquisition(false);
    } else {
        // The module goes on measuring, so polling goes on as well.
        widgets.acquisition->setChecked(true);
        hooks.setAcquisition(true);
        hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t stop acquisition!"));
    }
}

void EngineeringCommands::switchFrequencyRegulation(VRD5300Handle* handle, bool enable)
{
    hooks.pause();
    const bool worked
        = VRD5300_FrequencyRegulationEnable(handle, enable ? 1 : 0, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    // Puts the box back to its state before the request. setChecked() emits toggled() on a change,
    // which matters to any slot connected to that signal.
    if (!worked)
        widgets.frequencyRegulation->setChecked(!enable);
    finish(worked, enable ? QStringLiteral("Error: Can\u00B4t enable frequency regulating!")
                          : QStringLiteral("Error: Can\u00B4t disable frequency regulating!"));
}

void EngineeringCommands::readDspTemperature(VRD5300Handle* handle)
{
    hooks.pause();
    int16_t temperature = 0;
    // The call delivers two values; only the first is shown. After a failed read the old text
    // stays.
    uint16_t second = 0;
    const bool worked
        = VRD5300_readDSPTemperature(handle, &temperature, &second, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    if (worked)
        widgets.dspTemperature->setText(dspTemperatureText(temperature));
    finish(worked, QStringLiteral("Error: Can\u00B4t read DSP temperature!"));
}

// Sets the number, has it stored in flash, which stops the module, and starts the module again.
// The waits between the steps block the calling thread. Each way out gives exactly one message.
void EngineeringCommands::storeSerialNumber(VRD5300Handle* handle)
{
    hooks.pause();

    if (VRD5300_setSerialNumber(handle, uint32_t(widgets.serialNumber->value()), VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
        != VRD5300_OK) {
        // Nothing has been stopped yet at this point, so polling can simply go on.
        hooks.setAcquisition(true);
        hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set serial number!"));
        return;
    }
    const ModuleWaits& waits = ModuleWaits::current();
    QThread::msleep(waits.serialStepMs);
    const FlashStore store = storeToFlash(handle, waits.serialStepMs, commandTimeoutMs);
    if (store == FlashStore::NotStopped) {
        // Not stopped, so the module still measures: polling goes on.
        hooks.setAcquisition(true);
        hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set stop acquisition!"));
        return;
    }
    // NotStopped has been dealt with above, so any other result than Stored means a failed store
    // on a stopped module.
    const bool stored = store == FlashStore::Stored;
    // The module is stopped now; it is started again whether the store worked or not.
    QThread::msleep(waits.serialStepMs);
    const bool started = VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    if (started) {
        // Gives the restarted module time before polling begins again.
        QThread::msleep(waits.serialStartedMs);
        hooks.setAcquisition(true);
    } else {
        // The unticked box tells the user that acquisition is off.
        widgets.acquisition->setChecked(false);
    }
    // A failed store outranks a failed start: if both happen, only the store is reported, and the
    // unticked box shows the other.
    if (!stored)
        hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t write buffer to flash in EEPROM!"));
    else if (!started)
        hooks.report(QMessageBox::Critical, QStringLiteral("Error: Can\u00B4t set start acquisition!"));
    else
        hooks.report(QMessageBox::Information, QStringLiteral("Serial number sucessfully set!"));
}

void EngineeringCommands::setCwFrequency(VRD5300Handle* handle)
{
    hooks.pause();
    // The cast to float keeps about seven significant digits of the entered value.
    finish(VRD5300_setCwFrequency(handle, float(widgets.cwFrequency->value()), VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
               == VRD5300_OK,
           QStringLiteral("Error: Can\u00B4t set Cw Frequency value!"));
}

void EngineeringCommands::readBlockageLevel(VRD5300Handle* handle)
{
    hooks.pause();
    int32_t level = 0;
    const bool worked = VRD5300_getBlockageLevel(handle, &level, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;
    // A successful read can still deliver a negative level, which then shows as "invalid"; a
    // failed one leaves the old text.
    if (worked)
        widgets.blockageLevel->setText(blockageLevelText(level));
    finish(worked, QStringLiteral("Error: Can\u00B4t read blockage level!"));
}

void EngineeringCommands::setTxAntenna(VRD5300Handle* handle, bool enable)
{
    hooks.pause();
    // The wanted state is sent as 1 or 0, and polling resumes whether the module accepts it or
    // not.
    finish(VRD5300_setTxAntenna(handle, enable ? 1 : 0, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK,
           QStringLiteral("Error: Can\u00B4t set TxAntenna Enable!"));
}

// The engineering dock's single maintenance commands: the run-time DAC
// value, the module's acquisition switch, frequency regulation, the DSP
// temperature, the serial number and its store, the CW test frequency, the
// blockage level and the transmit antenna.
#pragma once

#include "SensorActionHooks.h"
#include "VRD5300.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

class EngineeringCommands
{
public:
    // The widgets the commands take their values from and show their answers in.
    struct Widgets {
        QSpinBox* dac;
        QCheckBox* acquisition;
        QCheckBox* frequencyRegulation;
        QLineEdit* dspTemperature;
        QSpinBox* serialNumber;
        QDoubleSpinBox* cwFrequency;
        QLineEdit* blockageLevel;
    };
    EngineeringCommands(SensorActionHooks hooks, const Widgets& widgets);

    // How the dock shows the module's raw words.
    static QString dspTemperatureText(int16_t temperature);
    static QString blockageLevelText(int32_t level);

    // Each command talks to the module behind `handle`; without one (no
    // module connected) its first call fails and the user is told so.
    void setDac(VRD5300Handle* handle);
    // Starts or stops the module, as the acquisition box now says.
    void switchAcquisition(VRD5300Handle* handle, bool start);
    void switchFrequencyRegulation(VRD5300Handle* handle, bool enable);
    void readDspTemperature(VRD5300Handle* handle);
    // Sets the serial number and stores it in the module's flash.
    void storeSerialNumber(VRD5300Handle* handle);
    void setCwFrequency(VRD5300Handle* handle);
    void readBlockageLevel(VRD5300Handle* handle);
    void setTxAntenna(VRD5300Handle* handle, bool enable);

private:
    // The end of a command after which polling resumes, worked or not.
    void finish(bool worked, const QString& failure);

    SensorActionHooks hooks;
    Widgets widgets;
};

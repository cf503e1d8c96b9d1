#pragma once
// Everything the simulated module remembers between requests.
#include "ParameterStore.h"

#include <array>
#include <cstdint>

class KeyTable;

struct Version {
    quint16 first = 0, second = 0, third = 0;
};

// The settings that survive a reset only once they were stored to flash.
struct PersistentSettings {
    // velocity lower/upper, range lower/upper, signal lower/upper, threshold beta
    std::array<float, 7> bounds{{-50.0f, 50.0f, 0.5f, 50.0f, 0.0f, 150.0f, 12.0f}};
    quint32 falseAlarmSuppression = 1;
    quint32 frequencyChannel = 1;
    quint32 serial = 123456;
};

class ModuleState
{
public:
    ModuleState();

    quint32 address = 100;
    quint32 productCode = 5300;
    Version firmware{1, 0, 7};
    Version hardware{1, 0, 0};
    quint32 hardwareSerial = 0;

    PersistentSettings settings;
    PersistentSettings flashSettings;
    ParameterStore params;

    bool acquisition = true;
    bool bootMode = false;
    quint32 txAntenna = 1;
    bool frequencyRegulation = true;
    quint32 cwFrequencyKHz = 24125000;
    qint32 dspTemperature = 2345;
    quint32 dspTemperature2 = 0;
    qint32 mmicTemperature = 3100;
    quint32 mmicTemperature2 = 0;
    qint32 frequencyWord1 = 0;   // answer of the frequency status request, second field (x0.01)
    qint32 frequencyWord2 = 0;   // third field (x0.01)
    quint32 frequencyUInt1 = 0;
    quint32 frequencyUInt2 = 0;
    bool blockage = false;
    qint32 blockageLevel = 0;
    quint32 statusWord1 = 0;
    quint32 statusWord3 = 0;
    quint32 flashStatus = 0;
    quint32 flashWrites = 0;
    quint32 resets = 0;

    void storeToFlash();
    // What a reset does to the module: unsaved settings are lost, acquisition runs again.
    void reset();
    void loadDefaultSettings();

    void registerKeys(KeyTable& keys);
};

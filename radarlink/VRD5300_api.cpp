// The exported functions: thin wrappers over the library's single API object.
#include "KSR_api.h"
#include "ResultGuard.h"

#include <mutex>

namespace {
// Created at load in this order and destroyed in reverse: the API object
// closes every port still open when the library goes.
KSR_api myInterFaceDll;
// Taken for opening a port and for reading the version. The other wrappers call the API object
// without it, so a command that waits for its module does not keep another thread from opening a
// port.
std::mutex mutexKSR;
}  // namespace

extern "C" {

#if defined(_WIN32)
// The number becomes a device name: 7 gives "COM7". The uint8_t is promoted to int for
// QString::number, so it is written in decimal digits and not as a character.
VRD5300_API VRD5300_Result_t VRD5300_initComPort(VRD5300Handle** handleOut, uint8_t comPortNumber, VRD5300_Baudrate_t baudrate)
{
    // The name is built and the lock taken inside the guarded call, so a failure there comes back
    // as a result code too. Keep whatever can throw inside the lambda: guardedResult catches only
    // what its argument throws.
    return guardedResult(VRD5300_ERR_PORT_OPEN_FAILED, [&] {
        const std::lock_guard<std::mutex> lock(mutexKSR);
        return myInterFaceDll.initComPort(handleOut, QStringLiteral("COM") + QString::number(comPortNumber), baudrate);
    });
}
#else
VRD5300_API VRD5300_Result_t VRD5300_initComPort(VRD5300Handle** handleOut, const char* portName, int portNameLength,
                                                 VRD5300_Baudrate_t baudrate)
{
    // A negative length must be refused before the conversion, because QString::fromUtf8 takes -1
    // as "read up to the terminating zero", which the caller need not supply. A null name passes
    // only with length 0; it gives an empty name, which is then for initComPort to judge.
    if (!handleOut || portNameLength < 0 || (!portName && portNameLength > 0))
        return VRD5300_ERR_INVALID_ARGUMENT;
    return guardedResult(VRD5300_ERR_PORT_OPEN_FAILED, [&] {
        const QString name = QString::fromUtf8(portName, portNameLength);
        const std::lock_guard<std::mutex> lock(mutexKSR);
        return myInterFaceDll.initComPort(handleOut, name, baudrate);
    });
}
#endif

VRD5300_API VRD5300_Result_t VRD5300_exitComPort(VRD5300Handle* handle)
{
    // Closing runs without mutexKSR and may overlap an open on another thread, so keeping the two
    // apart is up to the API object.
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.exitComPort(handle); });
}

VRD5300_API VRD5300_Result_t VRD5300_initSystem(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs)
{
    // Only what is thrown becomes NO_VALID_ANSWER. A code that initSystem returns itself, such as
    // the one for a failed product-code read, passes through unchanged.
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.initSystem(handle, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_exitSystem(VRD5300Handle* handle, uint8_t deviceAddress)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.exitSystem(handle, deviceAddress); });
}

VRD5300_API VRD5300_Result_t VRD5300_getApiVersion(float* versionOut)
{
    // Needs no handle, so it can be called before a port is open. It shares the mutex with
    // initComPort and therefore waits while another thread is opening a port.
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] {
        const std::lock_guard<std::mutex> lock(mutexKSR);
        return myInterFaceDll.getApiVersion(versionOut);
    });
}

VRD5300_API VRD5300_Result_t VRD5300_resetSensor(VRD5300Handle* handle, uint8_t deviceAddress)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdResetSensor(handle, deviceAddress); });
}

// timeoutMs is handed on unchanged, as in the wrappers below. It limits the silence on the line
// and not the whole call, so a call can last longer than the value given.
VRD5300_API VRD5300_Result_t VRD5300_StartAcquisition(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdStartAcquisition(handle, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_StopAcquisition(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdStopAcquisition(handle, deviceAddress, timeoutMs); });
}

// enable and deviceAddress are neighbours of the same type. Exchanging them compiles without a
// warning, and the enable value would then be used as the module's address.
VRD5300_API VRD5300_Result_t VRD5300_setTxAntenna(VRD5300Handle* handle, uint8_t enable, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetTxAntenna(handle, enable, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getTxAntenna(VRD5300Handle* handle, uint8_t* antennaOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetTxAntenna(handle, antennaOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_FrequencyRegulationEnable(VRD5300Handle* handle, uint8_t enable, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdFrequencyRegulationEnable(handle, enable, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setCwFrequency(VRD5300Handle* handle, float frequency, uint8_t deviceAddress, uint32_t timeoutMs)
{
    // A float near 24 has steps of about 0.0000019, which is 1.9 kHz when the unit is GHz. Not
    // every whole kHz can therefore be requested; 24.125 is exact and stands for 24125000 kHz.
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetCwFrequency(handle, frequency, deviceAddress, timeoutMs); });
}

// The first output is signed and the second unsigned, so a C++ caller who exchanges the two
// pointers gets a compile error.
VRD5300_API VRD5300_Result_t VRD5300_readDSPTemperature(VRD5300Handle* handle, int16_t* temperatureOut, uint16_t* secondOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdReadDSPTemperature(handle, temperatureOut, secondOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getBlockageLevel(VRD5300Handle* handle, int32_t* levelOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetBlockageLevel(handle, levelOut, deviceAddress, timeoutMs); });
}

// The bin goes in through a pointer, so the caller's variable may come back changed; keep a copy
// if the requested bin is needed later. The offline measurement takes its bin by value.
VRD5300_API VRD5300_Result_t VRD5300_measureAmplitudeNoisePhase(VRD5300Handle* handle, uint16_t* binInOut, VRD5300_FskAmpNoisePhase* resultOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdMeasureAmplitudeNoisePhase(handle, binInOut, resultOut, deviceAddress, timeoutMs); });
}

// The lower and upper setters have identical signatures, so calling the wrong cmd function in one
// of them would compile and set the other bound. Values are not compared at this level; each is
// passed on as given.
VRD5300_API VRD5300_Result_t VRD5300_setVelocityLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetVelocityLowerBound(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setVelocityUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetVelocityUpperBound(handle, value, deviceAddress, timeoutMs); });
}

// Moving a window takes two calls, and between them one bound is new and the other old. To go from
// 1..5 to 10..20, set the upper bound first: 1..20, then 10..20. The other order passes through
// 10..5.
VRD5300_API VRD5300_Result_t VRD5300_setRangeLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetRangeLowerBound(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setRangeUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetRangeUpperBound(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setSignalMagnitudeLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetSignalMagnitudeLowerBound(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setSignalMagnitudeUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetSignalMagnitudeUpperBound(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setDetectionThresholdBeta(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetDetectionThresholdBeta(handle, value, deviceAddress, timeoutMs); });
}

// This setting and the frequency channel are whole numbers, unlike the float settings above. A
// float argument is converted silently and loses its fraction: 2.7 arrives as 2.
VRD5300_API VRD5300_Result_t VRD5300_setFalseAlarmSuppression(VRD5300Handle* handle, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetFalseAlarmSuppression(handle, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setFrequencyChannel(VRD5300Handle* handle, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetFrequencyChannel(handle, value, deviceAddress, timeoutMs); });
}

// The return value is taken up by the result code, so a bound of zero shows only in *valueOut.
// Look at the variable after VRD5300_OK alone; after an error it need not have been written.
VRD5300_API VRD5300_Result_t VRD5300_getVelocityLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetVelocityLowerBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getVelocityUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetVelocityUpperBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getRangeLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetRangeLowerBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getRangeUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetRangeUpperBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getSignalMagnitudeLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetSignalMagnitudeLowerBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getSignalMagnitudeUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetSignalMagnitudeUpperBound(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getDetectionThresholdBeta(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetDetectionThresholdBeta(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getFalseAlarmSuppression(VRD5300Handle* handle, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetFalseAlarmSuppression(handle, valueOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getFrequencyChannel(VRD5300Handle* handle, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetFrequencyChannel(handle, valueOut, deviceAddress, timeoutMs); });
}

// location, module and parameter have three different enum types, so a C++ caller cannot exchange
// them unnoticed. The blockage calibration uses this call to read back its references.
VRD5300_API VRD5300_Result_t VRD5300_getParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetParameterUI16(handle, location, module, parameter, valueOut, deviceAddress, timeoutMs); });
}

// The caller has to choose between the F32 and the UI16 form, since ParameterEnum_u does not carry
// the type and nothing here checks the pairing. The calibrations use F32 for the four IQ
// corrections and UI16 for the blockage references and the calibrated flag.
VRD5300_API VRD5300_Result_t VRD5300_getParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetParameterF32(handle, location, module, parameter, valueOut, deviceAddress, timeoutMs); });
}

// A signed 16-bit setting has to be passed as its bit pattern and cast back after reading: -5
// travels as 65531.
VRD5300_API VRD5300_Result_t VRD5300_setParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetParameterUI16(handle, location, module, parameter, value, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, float value, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetParameterF32(handle, location, module, parameter, value, deviceAddress, timeoutMs); });
}

// Two outcomes come back: the result code for the call itself and a separate status byte in
// *statusOut. The byte means something only after VRD5300_OK.
VRD5300_API VRD5300_Result_t VRD5300_EEPROM_WriteBufferToFlash(VRD5300Handle* handle, uint8_t* statusOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdEEPROM_WriteBufferToFlash(handle, statusOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setDefaultAppSetting(VRD5300Handle* handle, uint16_t productCode, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetDefaultAppSetting(handle, productCode, deviceAddress, timeoutMs); });
}

// Differs from setDefaultAppSetting in nothing but the command it calls, so a mix-up of the two is
// not noticed by the compiler.
VRD5300_API VRD5300_Result_t VRD5300_setDefaultEolSetting(VRD5300Handle* handle, uint16_t productCode, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetDefaultEolSetting(handle, productCode, deviceAddress, timeoutMs); });
}

// Serial numbers are 32 bits wide, while the product code and the version words have 16. Kept in a
// uint16_t, serial number 70000 would turn into 4464.
VRD5300_API VRD5300_Result_t VRD5300_getSerialNumber(VRD5300Handle* handle, uint32_t* serialOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetSerialNumber(handle, serialOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_setSerialNumber(VRD5300Handle* handle, uint32_t serialNumber, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetSerialNumber(handle, serialNumber, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getProductInfo(VRD5300Handle* handle, uint16_t* productCodeOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetProductInfo(handle, productCodeOut, deviceAddress, timeoutMs); });
}

// The fixed part stands in the middle: major, fixed, minor. All three are uint16_t pointers, so a
// caller who expects major, minor, fixed gets the last two exchanged without a warning.
VRD5300_API VRD5300_Result_t VRD5300_getFirmwareVersion(VRD5300Handle* handle, uint16_t* majorOut, uint16_t* fixedOut, uint16_t* minorOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetFirmwareVersion(handle, majorOut, fixedOut, minorOut, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_goToBootMode(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGoToBootMode(handle, deviceAddress, timeoutMs); });
}

VRD5300_API VRD5300_Result_t VRD5300_getTargetList(VRD5300Handle* handle, VRD5300_TargetList_t* listOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetTargetList(handle, listOut, deviceAddress, timeoutMs); });
}

// The measurement and calibration functions get their samples through this call. A full record has
// 2 x 256 samples of 4 bytes, 2048 bytes in all; at 115200 baud their data bits alone take 142 ms,
// at 9600 baud 1.7 s.
VRD5300_API VRD5300_Result_t VRD5300_getRawData(VRD5300Handle* handle, VRD5300_RawData_t* dataOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetRawData(handle, dataOut, deviceAddress, timeoutMs); });
}

} // extern "C"

// C++ linkage, as the header declares them

VRD5300_API_LINUX VRD5300_Result_t VRD5300_setDeviceAddress(VRD5300Handle* handle, uint8_t newAddress, uint8_t deviceAddress, uint32_t timeoutMs)
{
    // The new address comes before the present one, and both are uint8_t. To move a module from
    // 100 to 101, the arguments are handle, 101, 100, timeoutMs; exchanged, the command would go
    // to address 101.
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdSetDeviceAddress(handle, newAddress, deviceAddress, timeoutMs); });
}

// Has to stay outside the extern "C" block: the header has already declared it with C++ linkage,
// and a definition with C linkage would not compile.
VRD5300_API_LINUX VRD5300_Result_t VRD5300_getHardwareVersion(VRD5300Handle* handle, uint16_t* firstOut, uint16_t* secondOut, uint16_t* thirdOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return guardedResult(VRD5300_ERR_NO_VALID_ANSWER, [&] { return myInterFaceDll.cmdGetHardwareVersion(handle, firstOut, secondOut, thirdOut, deviceAddress, timeoutMs); });
}

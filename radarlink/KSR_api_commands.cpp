// The command operations of KSR_api: each builds its request and states how
// its answer is decoded; the road itself is KSR_api::runCommand.
#include "KSR_api.h"

#include "KSR_commands_Sd2_BC.h"
#include "KSR_commands_Sd2_D1.h"
#include "KSR_commands_Sd2_D2.h"
#include "KSR_commands_Sd2_D3.h"
#include "KSR_commands_Sd2_D4.h"
#include "KSR_commands_Sd2_D5.h"
#include "KSR_commands_Sd2_D6.h"
#include "KSR_commands_Sd2_D7.h"
#include "KSR_commands_Sd2_DA.h"
#include "KSR_commands_Sd2_DE.h"
#include "KSR_commands_Sd2_E0.h"
#include "KSR_commands_sd2_DF.h"
#include "commandAuxiliaryKSR.h"

using namespace KSR_telegram;
using Pack = commandAuxiliaryKSR;

namespace {

constexpr uint8_t SA = VRD5300_HOST_ADDRESS;
constexpr uint32_t RESET_TIMEOUT_MS = 500;

// A field is decoded only when it lies wholly before the checksum byte.
bool inside(const KSR_Bytes& a, std::initializer_list<std::pair<size_t, size_t>> fields)
{
    for (const auto& f : fields)
        if (!Pack::fieldInside(a, f.first, f.second))
            return false;
    return true;
}

}  // namespace

VRD5300_Result_t KSR_api::acknowledged(VRD5300Handle* h, const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {}, request, t, [](const KSR_Bytes&) { return VRD5300_OK; });
}

VRD5300_Result_t KSR_api::readFloat(VRD5300Handle* h, float* v, const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {v}, request, t, [v](const KSR_Bytes& a) {
        if (!inside(a, {{FIELD, 4}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *v = Pack::reverseBitShift8ToFloat32(a, FIELD);
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::readU16(VRD5300Handle* h, uint16_t* v, const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {v}, request, t, [v](const KSR_Bytes& a) { return decodeU16(a, v); });
}

VRD5300_Result_t KSR_api::readU32(VRD5300Handle* h, uint32_t* v, const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {v}, request, t, [v](const KSR_Bytes& a) {
        if (!inside(a, {{FIELD, 4}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *v = Pack::reverseBitShift8To32(a, FIELD);
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::readTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second,
                                          const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {temperature, second}, request, t, [=](const KSR_Bytes& a) {
        if (!inside(a, {{FIELD, 2}, {FIELD2, 2}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *temperature = Pack::reverseBitShift8To16s(a, FIELD);
        *second = Pack::reverseBitShift8To16(a, FIELD2);
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::readVersion(VRD5300Handle* h, uint16_t* first, uint16_t* second, uint16_t* third,
                                      const KSR_Bytes& request, uint32_t t)
{
    return runCommand(h, {first, second, third}, request, t, [=](const KSR_Bytes& a) {
        if (!inside(a, {{FIELD, 2}, {FIELD2, 2}, {FIELD3, 2}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *first = Pack::reverseBitShift8To16(a, FIELD);
        *second = Pack::reverseBitShift8To16(a, FIELD2);
        *third = Pack::reverseBitShift8To16(a, FIELD3);
        return VRD5300_OK;
    });
}

template <class Decide>
VRD5300_Result_t KSR_api::readData(VRD5300Handle* h, std::initializer_list<const void*> outputs,
                                   const KSR_Bytes& request, uint32_t t, Decide decide)
{
    // the two data reads test their long answers themselves
    return withPort(h, [&](VRDHandleIntern_t& port) {
        if (!allGiven(outputs))
            return VRD5300_ERR_INVALID_ARGUMENT;
        const VRD5300_Result_t r = sendAndReadCommand(port, request, t);
        if (r != VRD5300_OK)
            return r;
        if (port.lastAnswer.size() < MIN_ANSWER)
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        return decide(port.lastAnswer);
    });
}

// --- acquisition and RF control

VRD5300_Result_t KSR_api::cmdResetSensor(VRD5300Handle* h, uint8_t da)
{
    return withPort(h, [da](VRDHandleIntern_t& port) {
        // A resetting module may not answer at all: only a failing port counts.
        VRD5300_Result_t worker = VRD5300_ERR_NO_VALID_ANSWER;
        sendAndReadCommand(port, KSR_commands_Sd2_BC::cmdResetSensor(da, SA), RESET_TIMEOUT_MS, &worker);
        return worker == VRD5300_OK ? VRD5300_OK : VRD5300_ERR_NO_VALID_ANSWER;
    });
}

VRD5300_Result_t KSR_api::cmdStartAcquisition(VRD5300Handle* h, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D1::cmdStartAcquisition(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdStopAcquisition(VRD5300Handle* h, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D1::cmdStopAcquisition(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetTxAntenna(VRD5300Handle* h, uint8_t enable, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D1::cmdSetTxAntenna(enable, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetTxAntenna(VRD5300Handle* h, uint8_t* antenna, uint8_t da, uint32_t t)
{
    return runCommand(h, {antenna}, KSR_commands_Sd2_D1::cmdGetTxAntenna(da, SA), t, [antenna](const KSR_Bytes& a) {
        if (!inside(a, {{TX_ANTENNA, 1}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *antenna = a[TX_ANTENNA];
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::cmdFrequencyRegulationEnable(VRD5300Handle* h, uint8_t enable, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D1::cmdFrequencyRegulationEnable(enable, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetCwFrequency(VRD5300Handle* h, float frequency, uint8_t da, uint32_t t)
{
    return withPort(h, [&](VRDHandleIntern_t& port) {
        if (!KSR_commands_Sd2_D1::frequencyCodeFits(frequency))
            return VRD5300_ERR_INVALID_ARGUMENT;  // no field value exists for it; nothing is sent
        return exchangeLocked(port, KSR_commands_Sd2_D1::cmdSetCwFrequency(frequency, da, SA), t,
                              [](const KSR_Bytes&) { return VRD5300_OK; });
    });
}

VRD5300_Result_t KSR_api::cmdReadDSPTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second, uint8_t da,
                                                uint32_t t)
{
    return readTemperature(h, temperature, second, KSR_commands_Sd2_D1::cmdReadDSPTemperature(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdReadMMICTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second, uint8_t da,
                                                 uint32_t t)
{
    return readTemperature(h, temperature, second, KSR_commands_Sd2_D1::cmdReadMMICTemperature(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetBlockageLevel(VRD5300Handle* h, int32_t* level, uint8_t da, uint32_t t)
{
    return runCommand(h, {level}, KSR_commands_Sd2_D1::cmdGetBlockageLevel(da, SA), t, [level](const KSR_Bytes& a) {
        if (!inside(a, {{FIELD, 4}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        *level = Pack::reverseBitShift8To32s(a, FIELD);
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::cmdMeasureAmplitudeNoisePhase(VRD5300Handle* h, uint16_t* bin,
                                                        VRD5300_FskAmpNoisePhase* result, uint8_t da, uint32_t t)
{
    const KSR_Bytes request = KSR_commands_Sd2_D1::cmdMimoMeasureAmplitudeNoisePhase(bin ? *bin : 0, da, SA);
    return runCommand(h, {bin, result}, request, t, [=](const KSR_Bytes& a) {
        if (!inside(a, {{MEASURE_BIN, 2}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        // the measured bin is handed back even when the rest is missing
        *bin = Pack::reverseBitShift8To16(a, MEASURE_BIN);
        if (!inside(a, {{MEASURE_AMPLITUDE, 4}, {MEASURE_NOISE, 4}, {MEASURE_PHASE, 4}}))
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        result->amplitude = Pack::reverseBitShift8ToFloat32(a, MEASURE_AMPLITUDE);
        result->noise = Pack::reverseBitShift8ToFloat32(a, MEASURE_NOISE);
        result->phase = Pack::reverseBitShift8ToFloat32(a, MEASURE_PHASE);
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::cmdGetFrequency(VRD5300Handle* h, float* f1, float* f2, float* f3, uint16_t* w1,
                                          uint16_t* w2, uint8_t* b, uint8_t da, uint32_t t)
{
    return runCommand(h, {f1, f2, f3, w1, w2, b}, KSR_commands_Sd2_D1::cmdGetFrequency(da, SA), t,
                      [=](const KSR_Bytes& a) {
                          if (!inside(a, {{FREQ_KHZ, 4}, {FREQ_SECOND, 2}, {FREQ_THIRD, 2}, {FREQ_WORD1, 2},
                                          {FREQ_WORD2, 2}, {FREQ_BYTE, 1}}))
                              return VRD5300_ERR_ANSWER_TOO_SHORT;
                          *f1 = float(Pack::reverseBitShift8To32(a, FREQ_KHZ)) * 0.001f;
                          *f2 = float(Pack::reverseBitShift8To16s(a, FREQ_SECOND)) * 0.01f;
                          *f3 = float(Pack::reverseBitShift8To16s(a, FREQ_THIRD)) * 0.01f;
                          *w1 = Pack::reverseBitShift8To16(a, FREQ_WORD1);
                          *w2 = Pack::reverseBitShift8To16(a, FREQ_WORD2);
                          *b = a[FREQ_BYTE];
                          return VRD5300_OK;
                      });
}

// --- detection settings

// a setting: its acknowledged setter and its getter
#define KSR_SETTING(Name, Type, read)                                                          \
    VRD5300_Result_t KSR_api::cmdSet##Name(VRD5300Handle* h, Type v, uint8_t da, uint32_t t)   \
    {                                                                                          \
        return acknowledged(h, KSR_commands_Sd2_D5::cmdSet##Name(v, da, SA), t);               \
    }                                                                                          \
    VRD5300_Result_t KSR_api::cmdGet##Name(VRD5300Handle* h, Type* v, uint8_t da, uint32_t t)  \
    {                                                                                          \
        return read(h, v, KSR_commands_Sd2_D4::cmdGet##Name(da, SA), t);                       \
    }
#define KSR_FLOAT_SETTING(Name) KSR_SETTING(Name, float, readFloat)
#define KSR_U16_SETTING(Name) KSR_SETTING(Name, uint16_t, readU16)

KSR_FLOAT_SETTING(VelocityLowerBound)
KSR_FLOAT_SETTING(VelocityUpperBound)
KSR_FLOAT_SETTING(RangeLowerBound)
KSR_FLOAT_SETTING(RangeUpperBound)
KSR_FLOAT_SETTING(SignalMagnitudeLowerBound)
KSR_FLOAT_SETTING(SignalMagnitudeUpperBound)
KSR_FLOAT_SETTING(DetectionThresholdBeta)
KSR_U16_SETTING(FalseAlarmSuppression)
KSR_U16_SETTING(FrequencyChannel)

// --- engineering parameters and flash

VRD5300_Result_t KSR_api::cmdGetParameterUI16(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m,
                                              ParameterEnum_u p, uint16_t* v, uint8_t da, uint32_t t)
{
    return readU16(h, v, KSR_commands_Sd2_D4::cmdGetParameterUI16(l, m, p, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetParameterF32(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m,
                                             ParameterEnum_u p, float* v, uint8_t da, uint32_t t)
{
    return readFloat(h, v, KSR_commands_Sd2_D4::cmdGetParameterF32(l, m, p, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetParameterUI16(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m,
                                              ParameterEnum_u p, uint16_t v, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D5::cmdSetParameterUI16(uint8_t(l), m, p, v, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetParameterF32(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m,
                                             ParameterEnum_u p, float v, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D5::cmdSetParameterF32(uint8_t(l), m, p, v, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdEEPROM_WriteBufferToFlash(VRD5300Handle* h, uint8_t* status, uint8_t da, uint32_t t)
{
    return runCommand(h, {status}, KSR_commands_sd2_DF::cmdEEPROM_WriteBufferToFlash(da, SA), t,
                      [status](const KSR_Bytes& a) {
                          if (!inside(a, {{FIELD, 1}}))
                              return VRD5300_ERR_ANSWER_TOO_SHORT;
                          *status = a[FIELD];
                          return VRD5300_OK;
                      });
}

VRD5300_Result_t KSR_api::storeDefaultSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da,
                                              const KSR_Bytes& request, uint32_t t)
{
    return withPort(h, [&](VRDHandleIntern_t& port) {
        // recorded only once the module accepted the setting
        return exchangeLocked(port, request, t, [&](const KSR_Bytes&) {
            port.sensorTable.insert(da, sensorInfo{productCode});
            return VRD5300_OK;
        });
    });
}

VRD5300_Result_t KSR_api::cmdSetDefaultAppSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da, uint32_t t)
{
    return storeDefaultSetting(h, productCode, da, KSR_commands_sd2_DF::cmdSetDefaultAppSetting(productCode, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetDefaultEolSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da, uint32_t t)
{
    return storeDefaultSetting(h, productCode, da, KSR_commands_sd2_DF::cmdSetDefaultEolSetting(productCode, da, SA), t);
}

// --- identity, versions, maintenance

VRD5300_Result_t KSR_api::cmdGetSerialNumber(VRD5300Handle* h, uint32_t* serial, uint8_t da, uint32_t t)
{
    return readU32(h, serial, KSR_commands_Sd2_D2::cmdGetSerialNumber(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetSerialNumber(VRD5300Handle* h, uint32_t serial, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D3::cmdSetSerialNumber(serial, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetSerialNumberHardware(VRD5300Handle* h, uint32_t serial, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D3::cmdSetSerialNumberHardware(serial, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetDeviceAddress(VRD5300Handle* h, uint8_t newAddress, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D3::cmdSetDeviceAddress(newAddress, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetProductInfo(VRD5300Handle* h, uint16_t* productCode, uint8_t da, uint32_t t)
{
    return readU16(h, productCode, KSR_commands_Sd2_D6::cmdGetProductInfo(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetFirmwareVersion(VRD5300Handle* h, uint16_t* a, uint16_t* b, uint16_t* c, uint8_t da,
                                                uint32_t t)
{
    return readVersion(h, a, b, c, KSR_commands_Sd2_D6::cmdGetFirmwareVersion(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGetHardwareVersion(VRD5300Handle* h, uint16_t* a, uint16_t* b, uint16_t* c, uint8_t da,
                                                uint32_t t)
{
    return readVersion(h, a, b, c, KSR_commands_Sd2_D6::cmdGetHardwareVersion(da, SA), t);
}

VRD5300_Result_t KSR_api::cmdSetHardwareVersion(VRD5300Handle* h, uint16_t a, uint16_t b, uint16_t c, uint8_t da,
                                                uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_D7::cmdSetHardwareVersion(a, b, c, da, SA), t);
}

VRD5300_Result_t KSR_api::cmdGoToBootMode(VRD5300Handle* h, uint8_t da, uint32_t t)
{
    return acknowledged(h, KSR_commands_Sd2_DE::cmdGoToBootMode(da, SA), t);
}

// --- data reads: their own answer tests, then the frame decoders

VRD5300_Result_t KSR_api::cmdGetTargetList(VRD5300Handle* h, VRD5300_TargetList_t* list, uint8_t da, uint32_t t)
{
    return readData(h, {list}, KSR_commands_Sd2_DA::cmdGetTargetList(da, SA), t, [list](const KSR_Bytes& a) {
        if (a[0] == SD2)
            return a[NEGATIVE_MARK_SD2] == NEGATIVE_MARK ? VRD5300_ERR_NEGATIVE_ANSWER : VRD5300_ERR_WRONG_FRAME_TYPE;
        if (a.size() < TARGET_LIST_LENGTH)
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        return VRD5300_decodeTargetFrame(a.data(), list);
    });
}

VRD5300_Result_t KSR_api::cmdGetRawData(VRD5300Handle* h, VRD5300_RawData_t* data, uint8_t da, uint32_t t)
{
    // the record is tested only by the decoder, after the exchange
    return readData(h, {}, KSR_commands_Sd2_E0::cmdGetRawData(da, SA), t, [data](const KSR_Bytes& a) {
        if (a[NEGATIVE_MARK_SD2] == NEGATIVE_MARK)
            return VRD5300_ERR_NEGATIVE_ANSWER;
        if (a.size() < RAW_LENGTH)
            return VRD5300_ERR_ANSWER_TOO_SHORT;
        return VRD5300_decodeRawFrame(a.data(), data);
    });
}

/*
 * Answers the library calls from memory through one shared object, which a test fills beforehand
 * and inspects afterwards. A call with a null handle or wrong parameter keys is turned away
 * unlogged; others are logged before any scripted failure applies. Setters and getters meet in the
 * store, so a getter returns what the setter left there, alterations included. The state outlives
 * a single test, so reset() belongs before each setup. Nothing is locked, so calls must not
 * overlap across threads.
 */
#include "FakeExchange.h"

#include <cstring>

FakeExchange& FakeExchange::instance()
{
    static FakeExchange fake;
    return fake;
}

// Assigns in place, so references from instance() stay valid, and a field added later is reset to
// its default as well.
void FakeExchange::reset()
{
    *this = FakeExchange();
}

namespace {

bool parameterKeysValid(VRD5300_SaveLocation_t location, ModuleEnum_u module)
{
    return location == VRD5300_SAVE_LOCATION_EEPROM && module == MODULE_ENGINEERING;
}

} // namespace

extern "C" {

VRD5300_Result_t VRD5300_getRawData(VRD5300Handle* handle, VRD5300_RawData_t* dataOut, uint8_t deviceAddress,
                                    uint32_t timeoutMs)
{
    FakeExchange& f = FakeExchange::instance();
    if (!handle)
        return VRD5300_ERR_INVALID_ARGUMENT;
    ++f.rawReads;
    f.rawCalls << QString("raw %1 %2").arg(deviceAddress).arg(timeoutMs);
    // A scripted failure uses up no record: with 2 failures and records A and B, the reads give
    // error, error, A, B, B.
    if (f.failingRawReads > 0) {
        --f.failingRawReads;
        return f.rawFailure;
    }
    if (f.records.empty())
        return VRD5300_ERR_NO_VALID_ANSWER;
    if (!dataOut)
        return VRD5300_ERR_INVALID_ARGUMENT;
    *dataOut = f.records.front();
    if (f.records.size() > 1)
        f.records.pop_front();
    return VRD5300_OK;
}

VRD5300_Result_t VRD5300_setParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module,
                                         ParameterEnum_u parameter, float value, uint8_t deviceAddress,
                                         uint32_t timeoutMs)
{
    FakeExchange& f = FakeExchange::instance();
    if (!handle || !parameterKeysValid(location, module))
        return VRD5300_ERR_INVALID_ARGUMENT;
    // Logs the value as requested, before any alteration. Nine significant digits tell any two
    // floats apart: 0.1f appears as 0.100000001.
    f.parameterCalls << QString("setF32 %1 %2 %3 %4").arg(parameter).arg(double(value), 0, 'g', 9).arg(deviceAddress).arg(timeoutMs);
    // A failing write returns before the store is touched, so the earlier value stays readable.
    auto failing = f.failingWrites.find(parameter);
    if (failing != f.failingWrites.end())
        return failing->second;
    auto alter = f.alterF32.find(parameter);
    if (alter != f.alterF32.end())
        value += alter->second;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    f.store[parameter] = bits;
    return VRD5300_OK;
}

VRD5300_Result_t VRD5300_getParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module,
                                         ParameterEnum_u parameter, float* valueOut, uint8_t deviceAddress,
                                         uint32_t timeoutMs)
{
    FakeExchange& f = FakeExchange::instance();
    if (!handle || !valueOut || !parameterKeysValid(location, module))
        return VRD5300_ERR_INVALID_ARGUMENT;
    f.parameterCalls << QString("getF32 %1 %2 %3").arg(parameter).arg(deviceAddress).arg(timeoutMs);
    // A parameter never written reads as 0, and this lookup adds it to the store.
    const uint32_t bits = f.store[parameter];
    std::memcpy(valueOut, &bits, sizeof bits);
    return VRD5300_OK;
}

VRD5300_Result_t VRD5300_setParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module,
                                          ParameterEnum_u parameter, uint16_t value, uint8_t deviceAddress,
                                          uint32_t timeoutMs)
{
    FakeExchange& f = FakeExchange::instance();
    if (!handle || !parameterKeysValid(location, module))
        return VRD5300_ERR_INVALID_ARGUMENT;
    f.parameterCalls << QString("setUI16 %1 %2 %3 %4").arg(parameter).arg(value).arg(deviceAddress).arg(timeoutMs);
    auto failing = f.failingWrites.find(parameter);
    if (failing != f.failingWrites.end())
        return failing->second;
    auto alter = f.alterUI16.find(parameter);
    // Unlike the F32 offset, the alteration replaces the written value.
    f.store[parameter] = alter != f.alterUI16.end() ? alter->second : value;
    return VRD5300_OK;
}

VRD5300_Result_t VRD5300_getParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module,
                                          ParameterEnum_u parameter, uint16_t* valueOut, uint8_t deviceAddress,
                                          uint32_t timeoutMs)
{
    FakeExchange& f = FakeExchange::instance();
    if (!handle || !valueOut || !parameterKeysValid(location, module))
        return VRD5300_ERR_INVALID_ARGUMENT;
    // The store is shared with F32 and only the low 16 bits are returned, so 1.0f, kept as
    // 0x3F800000, would read here as 0.
    f.parameterCalls << QString("getUI16 %1 %2 %3").arg(parameter).arg(deviceAddress).arg(timeoutMs);
    *valueOut = static_cast<uint16_t>(f.store[parameter]);
    return VRD5300_OK;
}

} // extern "C"

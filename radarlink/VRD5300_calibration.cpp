// Measurement and calibration entry points. Their algorithms are not part of
// this build yet; until they are, each refuses the call.
#include "VRD5300.h"

extern "C" {

VRD5300_API VRD5300_Result_t VRD5300_measureFskAmplitudeNoisePhaseOffline(VRD5300Handle*, uint16_t, VRD5300_FskAmpNoisePhase*,
                                                                         VRD5300_FskAmpNoisePhase*, VRD5300_FskAmpNoisePhase*,
                                                                         uint8_t, uint32_t)
{
    return VRD5300_ERR_INVALID_ARGUMENT;
}

VRD5300_API VRD5300_Result_t VRD5300_calibrateIQImbalance(VRD5300Handle*, uint16_t, float*, float*, float*, float*, uint8_t,
                                                          uint32_t)
{
    return VRD5300_ERR_INVALID_ARGUMENT;
}

VRD5300_API VRD5300_Result_t VRD5300_evaluateIQImbalance(VRD5300Handle*, uint16_t, float, float, float, float,
                                                         VRD5300_IQImbalanceEvaluation_t*, uint8_t, uint32_t)
{
    return VRD5300_ERR_INVALID_ARGUMENT;
}

VRD5300_API VRD5300_Result_t VRD5300_calibrateBlockageStaticReferences(VRD5300Handle*, int16_t*, int16_t*, uint8_t, uint32_t)
{
    return VRD5300_ERR_INVALID_ARGUMENT;
}

}  // extern "C"

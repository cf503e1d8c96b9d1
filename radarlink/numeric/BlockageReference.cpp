#include "BlockageReference.h"

#include <cmath>
#include <limits>

namespace radarlink {

namespace {

// Truncated toward zero; false when the value has no signed 16-bit form
// (it would otherwise reach the module with its sign flipped).
bool truncateToInt16(float value, int16_t* out)
{
    const float t = std::trunc(value);
    if (!(t >= std::numeric_limits<int16_t>::min() && t <= std::numeric_limits<int16_t>::max()))
        return false;
    *out = static_cast<int16_t>(t);
    return true;
}

} // namespace

VRD5300_Result_t blockageReferences(const VRD5300_RawData_t& record, int16_t* refI, int16_t* refQ)
{
    const int n = record.nrOfSamples;
    if (n == 0 || n > VRD5300_MAX_RAW_SAMPLES)
        return VRD5300_ERR_CALIBRATION_FAILED;
    float faReal = 0.0f, faImag = 0.0f, fbReal = 0.0f, fbImag = 0.0f;
    for (int i = 0; i < n; ++i) {
        faReal += record.fa[i].real;
        faImag += record.fa[i].imag;
        fbReal += record.fb[i].real;
        fbImag += record.fb[i].imag;
    }
    const float count = static_cast<float>(n);
    int16_t i16 = 0, q16 = 0;
    if (!truncateToInt16(faReal / count - fbReal / count, &i16)
        || !truncateToInt16(faImag / count - fbImag / count, &q16))
        return VRD5300_ERR_CALIBRATION_FAILED;
    *refI = i16;
    *refQ = q16;
    return VRD5300_OK;
}

} // namespace radarlink

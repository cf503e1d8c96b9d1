#include "g_korvalis.h"

#include "PlatformRandom.h"

#include <cmath>
#include <limits>

namespace {

// 2^-23 and 2^-52: the tolerances of the float and extended helpers.
constexpr float kFloatTolerance = 1.0f / 8388608.0f;
constexpr long double kExtendedTolerance = 1.0L / 4503599627370496.0L;

// Truncates toward zero into Int, saturating at its range; NaN gives 0.
template <typename Int, typename Real>
Int truncateSaturated(Real value)
{
    if (std::isnan(value))
        return 0;
    const Real t = std::trunc(value);
    if (t <= static_cast<Real>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (t >= static_cast<Real>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

template <typename Real>
Real halfAwayFromZero(Real value)
{
    return value >= 0 ? value + Real(0.5) : value - Real(0.5);
}

template <typename Int, typename Real>
Int roundSigned(Real value)
{
    return truncateSaturated<Int>(halfAwayFromZero(value));
}

template <typename Int, typename Real>
Int roundUnsigned(Real value)
{
    if (value < 0)
        return 0;
    return truncateSaturated<Int>(value + Real(0.5));
}

} // namespace

// Float arguments are rounded in double so that adding 0.5 loses nothing.

int32_t g_korvalis_roundFloatToSint32(float value)
{
    return roundSigned<int32_t>(static_cast<double>(value));
}

int32_t g_korvalis_roundFloat64ToSint32(long double value)
{
    return roundSigned<int32_t>(value);
}

uint32_t g_korvalis_roundFloatToUint32(float value)
{
    return roundUnsigned<uint32_t>(static_cast<double>(value));
}

uint32_t g_korvalis_roundFloat64ToUint32(long double value)
{
    return roundUnsigned<uint32_t>(value);
}

int16_t g_korvalis_roundFloatToSint16(float value)
{
    return roundSigned<int16_t>(static_cast<double>(value));
}

int16_t g_korvalis_roundFloat64ToSint16(long double value)
{
    return roundSigned<int16_t>(value);
}

uint16_t g_korvalis_roundFloatToUint16(float value)
{
    return truncateSaturated<uint16_t>(static_cast<double>(value) + 0.5);
}

uint16_t g_korvalis_roundFloat64ToUint16(long double value)
{
    if (value <= -kExtendedTolerance)
        return 0;
    if (value - 65535.0L >= kExtendedTolerance)
        return 65535;
    return truncateSaturated<uint16_t>(value + 0.5L);
}

int16_t g_korvalis_floorFloatToSint16(float value)
{
    // Negative whole numbers go one further down too; callers rely on it.
    double t = std::trunc(static_cast<double>(value));
    if (value < 0)
        t -= 1.0;
    return truncateSaturated<int16_t>(t);
}

uint16_t g_korvalis_floorFloatToUint16(float value)
{
    return truncateSaturated<uint16_t>(value);
}

void g_korvalis_initRand(uint16_t seed)
{
    radarlink::currentPlatformRandom().seed(seed);
}

float g_korvalis_randFloat(float lo, float hi)
{
    const radarlink::PlatformRandom generator = radarlink::currentPlatformRandom();
    const float r = static_cast<float>(generator.next()) / static_cast<float>(generator.largest);
    float v = lo + r * (hi - lo);
    if (v - hi >= kFloatTolerance)
        v = hi;
    if (v - lo <= -kFloatTolerance)
        v = lo;
    return v;
}

int32_t g_korvalis_signf(float value)
{
    if (value > 0.0f)
        return 1;
    if (value < 0.0f)
        return -1;
    return 0;
}

bool g_korvalis_f32checkMinMaxWithBounds(float x, float min, float max)
{
    return x - min > -kFloatTolerance && max - x > -kFloatTolerance;
}

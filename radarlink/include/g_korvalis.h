/*
 * Stand-alone numeric helpers of radarlink: rounding and truncating
 * conversions to fixed-width integers, a seeded pseudo-random float, a sign
 * function and a tolerant range test. C linkage, plain names.
 *
 * "Half away from zero": add 0.5 for arguments of 0 or more, subtract 0.5
 * for negative ones, then truncate toward zero. Every conversion saturates
 * at its target range and maps NaN to 0.
 *
 * The Linux build exports them; the Windows build keeps them inside the
 * library.
 */
#ifndef G_KORVALIS_H
#define G_KORVALIS_H

#include "VRD5300.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

VRD5300_API_LINUX int32_t g_korvalis_roundFloatToSint32(float value);
VRD5300_API_LINUX int32_t g_korvalis_roundFloat64ToSint32(long double value);
/* Negative arguments give 0. */
VRD5300_API_LINUX uint32_t g_korvalis_roundFloatToUint32(float value);
VRD5300_API_LINUX uint32_t g_korvalis_roundFloat64ToUint32(long double value);
VRD5300_API_LINUX int16_t g_korvalis_roundFloatToSint16(float value);
VRD5300_API_LINUX int16_t g_korvalis_roundFloat64ToSint16(long double value);
/* Adds 0.5 and truncates. */
VRD5300_API_LINUX uint16_t g_korvalis_roundFloatToUint16(float value);
/* 0 at or below -2^-52, 65535 at or above 65535 + 2^-52, else adds 0.5 and truncates. */
VRD5300_API_LINUX uint16_t g_korvalis_roundFloat64ToUint16(long double value);
/* Truncates toward zero, then subtracts 1 for every negative argument
 * (whole numbers included: -2.0 gives -3). */
VRD5300_API_LINUX int16_t g_korvalis_floorFloatToSint16(float value);
VRD5300_API_LINUX uint16_t g_korvalis_floorFloatToUint16(float value);

/* Seeds the platform's standard pseudo-random generator. */
VRD5300_API_LINUX void g_korvalis_initRand(uint16_t seed);
/* A value from lo to hi, drawn from the platform's standard generator. */
VRD5300_API_LINUX float g_korvalis_randFloat(float lo, float hi);

/* 1 for positive, -1 for negative, 0 otherwise (zero and NaN). */
VRD5300_API_LINUX int32_t g_korvalis_signf(float value);
/* x - min > -2^-23 and max - x > -2^-23. */
VRD5300_API_LINUX bool g_korvalis_f32checkMinMaxWithBounds(float x, float min, float max);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* G_KORVALIS_H */

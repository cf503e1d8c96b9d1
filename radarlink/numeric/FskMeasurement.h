// Host-side measurement of block Fa of one raw-data record: peak level,
// noise level and phase of the I-only, Q-only and complex spectra.
#ifndef RADARLINK_FSKMEASUREMENT_H
#define RADARLINK_FSKMEASUREMENT_H

#include "VRD5300.h"

namespace radarlink {

enum FskRecord { FskIOnly = 0, FskQOnly = 1, FskComplex = 2, FskRecordCount = 3 };

// 0 with results[FskIOnly..FskComplex] filled; 36 when the record does not
// hold exactly 256 samples or the FFT cannot be set up (results untouched).
// Throws std::bad_alloc when its buffers cannot be had.
// bin selects the peak window: 0 the whole spectrum, otherwise bin - 1 to bin + 1.
VRD5300_Result_t measureFskRecord(const VRD5300_RawData_t& record, unsigned bin,
                                  VRD5300_FskAmpNoisePhase results[FskRecordCount]);

} // namespace radarlink

#endif

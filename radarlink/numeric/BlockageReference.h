// Static blockage references from one raw-data record: per component, the
// mean of block Fa minus the mean of block Fb.
#ifndef RADARLINK_BLOCKAGEREFERENCE_H
#define RADARLINK_BLOCKAGEREFERENCE_H

#include "VRD5300.h"

namespace radarlink {

// 0 with both references; 36 for a record without samples or a difference
// outside the signed 16-bit range (outputs untouched).
VRD5300_Result_t blockageReferences(const VRD5300_RawData_t& record, int16_t* refI, int16_t* refQ);

} // namespace radarlink

#endif

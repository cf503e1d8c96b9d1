// Which recorded frames the plot and the table can show: target lists of
// this viewer's module, whole, with no more targets than the record holds.
#pragma once

#include "StreamFileHeader.h"
#include "VRD5300.h"

#include <cstdint>
#include <cstring>

// True when frames of this recording are target lists.
inline bool framesAreTargetLists(const PlaybackSystemInfo& info)
{
    return info.productCode == StreamFileHeader::vrd5300ProductCode && info.frameSize == sizeof(VRD5300_TargetList_t);
}

// The target list in a payload of `size` bytes; false when it is not one.
inline bool targetListFromPayload(const char* payload, uint32_t size, VRD5300_TargetList_t* list)
{
    if (size != sizeof(VRD5300_TargetList_t))
        return false;
    std::memcpy(list, payload, sizeof *list);
    if (list->nrOfTargets > VRD5300_MAX_TARGETS)
        list->nrOfTargets = VRD5300_MAX_TARGETS;
    return true;
}

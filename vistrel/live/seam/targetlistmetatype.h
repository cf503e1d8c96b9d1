// Target lists travel by value through signals, queued from the acquisition
// worker's thread and direct within the GUI thread.
#pragma once

#include "VRD5300.h"

#include <QMetaType>

#include <cstdint>

Q_DECLARE_METATYPE(VRD5300_TargetList_t)

// Registers the types that the acquisition's queued signals carry, under the
// names their signatures use. Everyone who may be first to need them calls
// it; registering again does nothing.
inline void registerAcquisitionMetaTypes()
{
    qRegisterMetaType<VRD5300_TargetList_t>("VRD5300_TargetList_t");
    qRegisterMetaType<uint32_t>("uint32_t");
}

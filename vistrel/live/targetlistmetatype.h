// Target lists travel by value through signals, queued from the acquisition
// worker's thread and direct within the GUI thread.
#pragma once

#include "VRD5300.h"

#include <QMetaType>

Q_DECLARE_METATYPE(VRD5300_TargetList_t)

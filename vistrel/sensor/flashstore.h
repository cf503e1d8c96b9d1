// Storing what the module holds in its buffer to its flash memory, the one
// way every store of the viewer does it: stop acquisition, pause, write the
// buffer to flash.
#pragma once

#include "VRD5300.h"

#include <cstdint>

enum class FlashStore {
    Stored,
    NotStopped, // acquisition did not stop; nothing was written
    NotStored,  // stopped, but the buffer was not written to flash
};

// The pause lets the module settle after the stop; the time-out is the flash
// write's. The status byte the module answers with has no meaning to the
// viewer and is not looked at.
FlashStore storeToFlash(VRD5300Handle* handle, unsigned long pauseMs, uint32_t flashTimeoutMs);

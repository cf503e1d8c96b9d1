#ifndef RESULTGUARD_H
#define RESULTGUARD_H

#include "VRD5300.h"

// No exception leaves the library: whatever escapes a call (memory or a
// thread that cannot be had) becomes the result code the header names for it.
template <class Call>
VRD5300_Result_t guardedResult(VRD5300_Result_t onFailure, Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return onFailure;
    }
}

#endif

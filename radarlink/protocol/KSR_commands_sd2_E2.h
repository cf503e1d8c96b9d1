#ifndef KSR_COMMANDS_SD2_E2_H
#define KSR_COMMANDS_SD2_E2_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code E2; every operation returns the whole telegram.
class KSR_commands_sd2_E2 {
public:
    KSR_commands_sd2_E2() = default;
};

#endif

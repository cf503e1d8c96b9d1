#include "KSR_commands_sd2_E2.h"

#include "commandAuxiliaryKSR.h"

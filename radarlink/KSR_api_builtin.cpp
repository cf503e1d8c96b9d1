// The built-in copy's own part of the API object: it runs on the program's
// application object and message handling, and makes none of its own. The
// shared library has KSR_api_shared.cpp instead.
#include "KSR_api.h"

void KSR_api::ensureApplication() {}

/*
 * Keeps one shared set of waits in a function-local static, which is constructed on first use.
 */
#include "ModuleWaits.h"

namespace {

ModuleWaits& inForce()
{
    static ModuleWaits waits;
    return waits;
}

} // namespace

ModuleWaits ModuleWaits::none()
{
    return {0, 0, 0, 0, 0, 0, 0};
}

const ModuleWaits& ModuleWaits::current()
{
    return inForce();
}

void ModuleWaits::setCurrent(const ModuleWaits& waits)
{
    inForce() = waits;
}

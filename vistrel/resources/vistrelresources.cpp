/*
 * Registers two sets of compiled-in resources and unregisters them in reverse order.
 */
#include "vistrelresources.h"

#include <QtGlobal>

void vistrelInitResources()
{
    Q_INIT_RESOURCE(cameras);
    Q_INIT_RESOURCE(vistrel);
}

void vistrelCleanupResources()
{
    Q_CLEANUP_RESOURCE(vistrel);
    Q_CLEANUP_RESOURCE(cameras);
}

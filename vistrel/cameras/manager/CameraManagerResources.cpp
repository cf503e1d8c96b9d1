/*
 * Registers the icons by an explicit call, because a static library's resources are not registered
 * by themselves.
 */
#include "CameraManagerResources.h"

#include <QtGlobal>

void cameraManagerInitResources()
{
    Q_INIT_RESOURCE(cameramanager);
}

// The dialogs' icons are compiled into this static library; each dialog
// registers them before it uses them (registering again is harmless).
#pragma once

void cameraManagerInitResources();

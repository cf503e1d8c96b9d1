// The compiled-in pictures live in the static core library, so a program or a
// test that links it registers them explicitly.
#pragma once

void vistrelInitResources();
void vistrelCleanupResources();

// The compiled-in pictures live in a static library, so a program or a
// test that links it registers them explicitly.
#pragma once

void vistrelInitResources();
void vistrelCleanupResources();

// The connections between the playback window and the playback worker, made
// in one place for the main window and the tests alike.
#pragma once

class playbackControl;
class playbackThread;

void connectPlaybackWindow(playbackControl* window, playbackThread* worker);

// FFmpeg's own log would print stream addresses, and with them the camera's
// credentials. Everything in this room that uses FFmpeg calls this first; the
// log stays silent for the rest of the process.
#pragma once

void silenceFfmpegLog();

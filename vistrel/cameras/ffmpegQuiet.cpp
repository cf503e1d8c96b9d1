/*
 * Silences FFmpeg process-wide and only once, even when threads call together; the callback drops
 * messages whatever their level.
 */
#include "ffmpegQuiet.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {
void dropMessage(void*, int, const char*, va_list) {}
}

void silenceFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(dropMessage);
    });
}

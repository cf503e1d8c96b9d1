#include "FftPlan.h"

namespace radarlink {

FftPlan::FftPlan(int points)
    : points_(points)
{
    if (sp_fft_init_complex(&handle_, points, 0) != 0)
        handle_ = nullptr;
}

FftPlan::~FftPlan()
{
    if (handle_)
        sp_fft_exit_complex(&handle_);
}

bool FftPlan::forward(ComplexBuffer& buffer, float scale) const
{
    if (!handle_ || buffer.size() != static_cast<size_t>(points_))
        return false;
    if (sp_fft_execute_complex(handle_, buffer.data(), buffer.data()) != 0)
        return false;
    if (scale != 1.0f) {
        for (sp_fft_complex& c : buffer) {
            c.r *= scale;
            c.i *= scale;
        }
    }
    return true;
}

} // namespace radarlink

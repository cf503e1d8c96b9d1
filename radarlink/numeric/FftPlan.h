// Owns one sp_fft handle for the duration of an algorithm call, so that it
// is released on every path.
#ifndef RADARLINK_FFTPLAN_H
#define RADARLINK_FFTPLAN_H

#include "sp_fft.h"

#include <vector>

namespace radarlink {

using ComplexBuffer = std::vector<sp_fft_complex>;

class FftPlan {
public:
    explicit FftPlan(int points);
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    bool valid() const { return handle_ != nullptr; }
    int points() const { return points_; }

    // Forward transform in place, then every part multiplied by scale.
    // The buffer must hold points() values.
    bool forward(ComplexBuffer& buffer, float scale) const;

private:
    sp_fft_handle* handle_ = nullptr;
    int points_;
};

} // namespace radarlink

#endif

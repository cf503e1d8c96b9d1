#include "sp_fft.h"

#include <new>

struct sp_fft_handle {
    kiss_fft_cfg cfg;
};

int32_t sp_fft_init_complex(sp_fft_handle** out, int32_t points, int32_t inverse)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (points <= 0)
        return 1;
    sp_fft_handle* h = new (std::nothrow) sp_fft_handle;
    if (!h)
        return 1;
    h->cfg = kiss_fft_alloc(points, inverse != 0 ? 1 : 0, nullptr, nullptr);
    if (!h->cfg) {
        delete h;
        return 1;
    }
    *out = h;
    return 0;
}

int32_t sp_fft_exit_complex(sp_fft_handle** h)
{
    if (!h || !*h)
        return 1;
    kiss_fft_free((*h)->cfg);
    delete *h;
    *h = nullptr;
    return 0;
}

int32_t sp_fft_execute_complex(sp_fft_handle* h, const sp_fft_complex* in, sp_fft_complex* out)
{
    if (!h || !in || !out)
        return 1;
    // KISS FFT copies through a scratch buffer itself when in == out.
    kiss_fft(h->cfg, in, out);
    return 0;
}

int32_t sp_fft_getAmplitudeSquare(const sp_fft_complex* in, float* out, uint32_t count)
{
    if (count > 0 && (!in || !out))
        return 1;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = in[i].r * in[i].r + in[i].i * in[i].i;
    return 0;
}

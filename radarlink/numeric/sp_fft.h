/* Thin complex FFT layer over KISS FFT, shared by the raw-data algorithms. */
#ifndef SP_FFT_H
#define SP_FFT_H

#include <stdint.h>
#include <kissfft/kiss_fft.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One complex value: real part r, imaginary part i (float32 pair). */
typedef kiss_fft_cpx sp_fft_complex;

/* Opaque: the KISS FFT configuration. */
typedef struct sp_fft_handle sp_fft_handle;

/* All return 0 on success and 1 on a null argument or a failed allocation. */
int32_t sp_fft_init_complex(sp_fft_handle** out, int32_t points, int32_t inverse);
int32_t sp_fft_exit_complex(sp_fft_handle** h);
/* One unscaled transform of the handle's size; in and out may be the same buffer. */
int32_t sp_fft_execute_complex(sp_fft_handle* h, const sp_fft_complex* in, sp_fft_complex* out);
/* out[i] = re^2 + im^2 for i below count. */
int32_t sp_fft_getAmplitudeSquare(const sp_fft_complex* in, float* out, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* SP_FFT_H */

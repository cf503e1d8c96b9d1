/* First half of the symmetric 256-point Hamming window in Q15. */
#ifndef SP_WINDOW_H
#define SP_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SP_WINDOW_HAMMING_HALF 128

/* w[n] = round((0.54 - 0.46 cos(2 pi n / 255)) * 32768), limited to 32767. */
extern const int16_t sp_window_hammingQ15[SP_WINDOW_HAMMING_HALF];

/* Window factor of sample i of 256: w[i] below 128, w[255 - i] above. */
int16_t sp_window_hammingQ15At(int32_t i);

#ifdef __cplusplus
}
#endif

#endif /* SP_WINDOW_H */

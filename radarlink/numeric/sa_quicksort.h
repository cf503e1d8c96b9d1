/* Non-recursive quicksort of floats with an explicit, fixed-depth stack. */
#ifndef SA_QUICKSORT_H
#define SA_QUICKSORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Largest count the 12-level stack is guaranteed to serve. */
#define SA_QUICKSORT_MAX_COUNT 4096
#define SA_QUICKSORT_STACK_LEVELS 12

/* Sorts ascending in place. 0 on success; 1 when count exceeds
 * SA_QUICKSORT_MAX_COUNT, is negative, or the array is null; 2 when the
 * explicit stack would overflow (the array is then partly sorted). */
int32_t sa_quicksort_execute(float* values, int32_t count);

/* The same sort on keys; each companion element moves along with its key. */
int32_t sa_quicksort2buffer_execute(float* keys, float* companion, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* SA_QUICKSORT_H */

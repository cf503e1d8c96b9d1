#include "sa_quicksort.h"

namespace {

// Moves element `from` to slot `to` in the keys and, when present, in the companion.
inline void moveElement(float* keys, float* companion, int32_t to, int32_t from)
{
    keys[to] = keys[from];
    if (companion)
        companion[to] = companion[from];
}

int32_t quicksort(float* keys, float* companion, int32_t count)
{
    if (count < 0 || count > SA_QUICKSORT_MAX_COUNT)
        return 1;
    if (count < 2)
        return 0;
    if (!keys)
        return 1;

    // Ranges are [begin, end). The shorter part of every split is sorted
    // first (kept on top), so the depth stays below log2(count) + 1.
    int32_t begin[SA_QUICKSORT_STACK_LEVELS];
    int32_t end[SA_QUICKSORT_STACK_LEVELS];
    int level = 0;
    begin[0] = 0;
    end[0] = count;

    while (level >= 0) {
        int32_t left = begin[level];
        int32_t right = end[level] - 1;
        if (left >= right) {
            --level;
            continue;
        }
        if (left < 0 || right >= count)
            return 2;

        const float pivot = keys[left];
        const float pivotCompanion = companion ? companion[left] : 0.0f;
        while (left < right) {
            while (left < right && !(keys[right] < pivot))
                --right;
            if (left < right)
                moveElement(keys, companion, left++, right);
            while (left < right && !(keys[left] > pivot))
                ++left;
            if (left < right)
                moveElement(keys, companion, right--, left);
        }
        keys[left] = pivot;
        if (companion)
            companion[left] = pivotCompanion;

        if (level + 1 >= SA_QUICKSORT_STACK_LEVELS)
            return 2;
        // Left part stays below, right part goes on top ...
        begin[level + 1] = left + 1;
        end[level + 1] = end[level];
        end[level] = left;
        // ... unless the left part is the shorter one.
        if (end[level] - begin[level] < end[level + 1] - begin[level + 1]) {
            const int32_t b = begin[level];
            const int32_t e = end[level];
            begin[level] = begin[level + 1];
            end[level] = end[level + 1];
            begin[level + 1] = b;
            end[level + 1] = e;
        }
        ++level;
    }
    return 0;
}

} // namespace

int32_t sa_quicksort_execute(float* values, int32_t count)
{
    return quicksort(values, nullptr, count);
}

int32_t sa_quicksort2buffer_execute(float* keys, float* companion, int32_t count)
{
    if (count >= 2 && !companion)
        return 1;
    return quicksort(keys, companion, count);
}

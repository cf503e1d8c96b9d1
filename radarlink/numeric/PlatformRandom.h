// The platform's standard pseudo-random generator behind a seam, so that the
// helpers' formula can be checked against a generator of another range (the
// Windows one tops out at 32767, glibc's at 2^31 - 1).
#ifndef RADARLINK_PLATFORMRANDOM_H
#define RADARLINK_PLATFORMRANDOM_H

namespace radarlink {

struct PlatformRandom {
    void (*seed)(unsigned int seed);
    int (*next)();
    int largest; // the generator's largest value
};

// srand / rand / RAND_MAX of the C library.
PlatformRandom standardPlatformRandom();

// The generator in use; replacing it returns the previous one. Meant for
// tests; not synchronised.
PlatformRandom currentPlatformRandom();
PlatformRandom setPlatformRandom(const PlatformRandom& generator);

} // namespace radarlink

#endif

#include "PlatformRandom.h"

#include <cstdlib>

namespace radarlink {

namespace {

void standardSeed(unsigned int seed)
{
    std::srand(seed);
}

int standardNext()
{
    return std::rand();
}

PlatformRandom& activeGenerator()
{
    static PlatformRandom generator = standardPlatformRandom();
    return generator;
}

} // namespace

PlatformRandom standardPlatformRandom()
{
    return PlatformRandom{&standardSeed, &standardNext, RAND_MAX};
}

PlatformRandom currentPlatformRandom()
{
    return activeGenerator();
}

PlatformRandom setPlatformRandom(const PlatformRandom& generator)
{
    const PlatformRandom previous = activeGenerator();
    activeGenerator() = generator;
    return previous;
}

} // namespace radarlink

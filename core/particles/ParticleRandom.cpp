/*
 * The generator is constructed on the first call, and later calls share it.
 */
#include "core/particles/ParticleRandom.h"

namespace HV50
{

TRandom& ParticleRandom()
{
    static TRandom random;
    return random;
}

} // namespace HV50

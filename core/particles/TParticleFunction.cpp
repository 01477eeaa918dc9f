/*
 * The address of one function-local static serves as the class's identity.
 */
#include "core/particles/TParticleFunction.h"

namespace HV50
{

const void* TParticleFunction::StaticClassId()
{
    static const char id = 0;
    return &id;
}

} // namespace HV50

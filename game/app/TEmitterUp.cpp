/*
 * Gives this class an identity address separate from its base's.
 */
#include "game/app/TEmitterUp.h"

namespace HV50
{

const void* TEmitterUp::ClassId()
{
    static const char id = 0;
    return &id;
}

} // namespace HV50

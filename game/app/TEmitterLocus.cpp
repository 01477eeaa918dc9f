/*
 * Identifies the class by the address of a function-local static.
 */
#include "game/app/TEmitterLocus.h"

namespace HV50
{

const void* TEmitterLocus::ClassId()
{
    static const char id = 0;
    return &id;
}

} // namespace HV50

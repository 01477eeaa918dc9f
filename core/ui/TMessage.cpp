/*
 * Identifies the message class by the address of a static variable.
 */
#include "core/ui/TMessage.h"

namespace HV50
{

const void* TMessage::ClassId()
{
    static const char id = 0;
    return &id;
}

} // namespace HV50

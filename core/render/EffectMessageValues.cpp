/*
 * Shifts each state range so that its first value becomes message value 2, and back. Both
 * functions of a pair must pass the same first and last state, or saved values would load as
 * different ones. In-range values survive a round trip; others come back as -1.
 */
#include "core/render/EffectMessageValues.h"

namespace HV50
{

namespace
{

constexpr std::int32_t NotSetInMessage = 1;
constexpr std::int32_t NotSetInEffect = -1;

// Maps first..last of the effect onto the message values starting at 2, and back.
std::int32_t ToMessage(std::int32_t value, std::int32_t first, std::int32_t last)
{
    return value >= first && value <= last ? value - first + 2 : NotSetInMessage;
}

std::int32_t FromMessage(std::int32_t value, std::int32_t first, std::int32_t last)
{
    // For cull modes 1 to 3 the highest message value is 3 - 1 + 2 = 4: 4 loads as 3, while 1 and
    // 5 load as -1.
    const std::int32_t highest = last - first + 2;
    return value >= 2 && value <= highest ? value - 2 + first : NotSetInEffect;
}

} // namespace

std::int32_t BlendModeToMessage(std::int32_t mode)
{
    return ToMessage(mode, 0, 4);
}

std::int32_t BlendModeFromMessage(std::int32_t value)
{
    return FromMessage(value, 0, 4);
}

std::int32_t CullModeToMessage(std::int32_t mode)
{
    return ToMessage(mode, 1, 3);
}

std::int32_t CullModeFromMessage(std::int32_t value)
{
    return FromMessage(value, 1, 3);
}

std::int32_t FilterToMessage(std::int32_t filter)
{
    return ToMessage(filter, 0, 1);
}

std::int32_t FilterFromMessage(std::int32_t value)
{
    return FromMessage(value, 0, 1);
}

std::int32_t AddressModeToMessage(std::int32_t mode)
{
    return ToMessage(mode, 0, 2);
}

std::int32_t AddressModeFromMessage(std::int32_t value)
{
    return FromMessage(value, 0, 2);
}

} // namespace HV50

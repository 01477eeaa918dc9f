#pragma once

#include <cstdint>

// Conversions between an effect's state values and the enumerations of the scene-file effect
// messages. The message value 1 means "not set": a state outside the message's range saves as 1,
// and a message value outside the state's range loads as -1.

namespace HV50
{

// Blend modes 0..4 <-> 2..6.
std::int32_t BlendModeToMessage(std::int32_t mode);
std::int32_t BlendModeFromMessage(std::int32_t value);
// Cull modes 1..3 <-> 2..4.
std::int32_t CullModeToMessage(std::int32_t mode);
std::int32_t CullModeFromMessage(std::int32_t value);
// Filters 0 (point), 1 (linear) <-> 2, 3.
std::int32_t FilterToMessage(std::int32_t filter);
std::int32_t FilterFromMessage(std::int32_t value);
// Address modes 0..2 <-> 2..4.
std::int32_t AddressModeToMessage(std::int32_t mode);
std::int32_t AddressModeFromMessage(std::int32_t value);

} // namespace HV50

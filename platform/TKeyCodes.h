#pragma once

#include "core/ui/TKeyCodes.h"

#include <cstdint>

namespace HV50
{

// The engine key code of a virtual key.
std::int32_t TranslateVirtualKey(int virtualKey);

} // namespace HV50

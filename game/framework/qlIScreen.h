#pragma once

#include "game/framework/qlIModalWindow.h"

namespace HV50
{

// The root modal window at the bottom of the stack.
class qlIScreen : public qlIModalWindow
{
};

} // namespace HV50

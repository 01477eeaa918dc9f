#pragma once

#include "core/ui/TWindow.h"

namespace HV50
{

// The root window: the whole game view.
class TScreen : public TWindow
{
};

} // namespace HV50

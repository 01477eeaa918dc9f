#pragma once

#include "game/framework/qlCHeldModalKV.h"
#include "game/framework/qlIScreen.h"

namespace HV50
{

// A view of the window manager's root window.
class qlCScreenKV : public qlCHeldModalKV<qlIScreen>
{
public:
    explicit qlCScreenKV(TModalWindow* screen) : qlCHeldModalKV(screen) {}
};

} // namespace HV50

#pragma once

#include "game/framework/qlCHeldModalKV.h"
#include "game/framework/qlIModalWindow.h"

namespace HV50
{

// A view of an engine modal window in the window tree.
class qlCModalWindowKV : public qlCHeldModalKV<qlIModalWindow>
{
public:
    explicit qlCModalWindowKV(TModalWindow* window) : qlCHeldModalKV(window) {}

    // A new parentless engine modal window, owned by nobody until it is added or pushed.
    static std::shared_ptr<qlIModalWindow> Create();
};

} // namespace HV50

#pragma once

#include "core/ui/TWindowManager.h"

namespace HV50
{

// Something that hands the window manager an engine hook to offer input events to first.
class qlIEventHookSource
{
public:
    // The hook stays owned by the source and must outlive its listing.
    virtual TWindowManager::TEventHook* GetEventHook() = 0;
    virtual ~qlIEventHookSource() = default;
};

} // namespace HV50

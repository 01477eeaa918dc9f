#pragma once

#include "game/app/qlCRewardWindow.h"

namespace HV50
{

// The game's reward screen (window type "RewardScreen"); what it shows comes from its window
// table. It stays long enough to be read: three seconds, or until a press.
class CRewardWindow : public qlCRewardWindow
{
public:
    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CRewardWindow"; }
    bool IsKindOf(const void* classId) const override;
    int GetDuration() override { return 3000; }
};

} // namespace HV50

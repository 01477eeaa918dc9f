#pragma once

#include "game/adventure/qlCHints.h"

namespace HV50
{

class qlISprite;

// The hint window of the hidden-object levels (window type "Hints"): a red overlay over the hint
// button covers the part of the recharge still to come and shrinks to nothing as it completes.
class CHints : public qlCHints
{
public:
    CHints();
    ~CHints() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CHints"; }
    bool IsKindOf(const void* classId) const override;

    void UpdateReadiness() override;
    void DrawRechargeOverlay() override;

    void PostChildrenInit(qlIWindowStyle* style) override;
    using qlCHints::PostChildrenInit;

    const std::shared_ptr<qlISprite>& GetOverlay() const { return m_overlay; }

private:
    std::shared_ptr<qlISprite> m_overlay;
};

} // namespace HV50

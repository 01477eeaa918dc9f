#pragma once

#include "core/base/TString.h"
#include "core/ui/TWindow.h"

namespace HV50
{

// An invisible hot area (the window type "RolloverWindow"): while the pointer is over it, the
// window its description names ("activate", searched in the same dialog) is enabled and, when
// it is a text window, shows the description's "text". The pointer's moves still reach the
// windows behind it.
class TRolloverWindow : public TWindow
{
public:
    TRolloverWindow() = default;
    ~TRolloverWindow() override;

    static TWindow* Create() { return new TRolloverWindow(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TRolloverWindow::Create); }
    const char* GetClassName() const override { return "TRolloverWindow"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    void PostChildrenInit(const TWindowStyle& style) override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnMouseLeave() override;

    bool IsHovering() const { return m_hovering; }

private:
    // Enables (with the text) or disables the target.
    void Activate(bool on);
    void StopHovering();

    TString m_activate;
    TString m_text;
    bool m_hovering = false;
};

} // namespace HV50

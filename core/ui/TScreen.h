#pragma once

#include "core/base/TColor.h"
#include "core/ui/TModalWindow.h"

namespace HV50
{

// The modal window at the bottom of the stack; it covers the display and clears it.
class TScreen : public TModalWindow
{
public:
    TScreen();

    static const void* ClassId();
    const char* GetClassName() const override { return "TScreen"; }
    bool IsKindOf(const void* classId) const override;
    // Clears the viewport with the background colour, unless there is no background, and
    // unless always clear is off while a dialog lies above the screen. Then draws the window
    // manager's screen sprite, if it holds one.
    void OnDraw() override;

    void SetAlwaysClear(bool on) { m_alwaysClear = on; }
    void SetNoBackground(bool on) { m_noBackground = on; }
    void SetBackgroundColour(const TColor& colour) { m_background = colour; }

private:
    bool m_alwaysClear = true;
    bool m_noBackground = false;
    TColor m_background{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace HV50

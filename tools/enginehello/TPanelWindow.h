#pragma once

#include "core/base/TColor.h"
#include "core/ui/TWindow.h"

namespace HV50
{

// The demo's one window class: a rectangle filled with the colour of its description ("color",
// red, green, blue and alpha from 0 to 1). Registered as the window type "Panel".
class TPanelWindow : public TWindow
{
public:
    static TWindow* Create() { return new TPanelWindow(); }
    const char* GetClassName() const override { return "TPanelWindow"; }

    void Init(const TWindowStyle& style) override;
    void OnDraw() override;

private:
    TColor m_colour{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace HV50

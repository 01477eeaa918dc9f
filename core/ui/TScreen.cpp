/*
 * Paints a screen's backdrop: first a fill in the background colour, then the window manager's
 * screen sprite on top. The constructor marks the window opaque and names it.
 */
#include "core/ui/TScreen.h"

#include "core/render/TDrawSpec.h"
#include "core/render/TRenderer.h"
#include "core/render/TRenderer2dScope.h"
#include "core/sprite/TSprite.h"
#include "core/ui/TWindowManager.h"

namespace HV50
{

TScreen::TScreen()
{
    AddClassFlags(FlagOpaque | FlagClassMarker);
    SetName("_screen_");
}

const void* TScreen::ClassId()
{
    // Only the address serves as the class's identity; the value is not read.
    static const char id = 0;
    return &id;
}

bool TScreen::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TModalWindow::IsKindOf(classId);
}

void TScreen::OnDraw()
{
    const TWindowManager* manager = TWindowManager::Instance();
    TRenderer& renderer = TRenderer::GetInstance();
    if (!m_noBackground && (m_alwaysClear || (manager && manager->GetTopModal() == this)))
    {
        // Fill rectangles are relative to the viewport.
        const TRect viewport = renderer.GetViewport();
        renderer.FillRect({0, 0, viewport.right - viewport.left, viewport.bottom - viewport.top},
                          m_background);
    }
    // The sprite does not depend on the conditions of the fill: it is drawn even when
    // m_noBackground is set or another modal window is on top.
    if (manager == nullptr || manager->GetScreenSprite() == nullptr)
        return;
    TRenderer2dScope scope;
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    manager->GetScreenSprite()->Draw(spec, -1);
}

} // namespace HV50

#include "core/ui/TScreen.h"

#include "core/render/TRenderer.h"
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
    static const char id = 0;
    return &id;
}

bool TScreen::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TModalWindow::IsKindOf(classId);
}

void TScreen::OnDraw()
{
    if (m_noBackground)
        return;
    const TWindowManager* manager = TWindowManager::Instance();
    if (!m_alwaysClear && !(manager && manager->GetTopModal() == this))
        return;
    // Fill rectangles are relative to the viewport.
    TRenderer& renderer = TRenderer::GetInstance();
    const TRect viewport = renderer.GetViewport();
    renderer.FillRect({0, 0, viewport.right - viewport.left, viewport.bottom - viewport.top}, m_background);
}

} // namespace HV50

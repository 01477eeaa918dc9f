#include "tools/enginehello/TPanelWindow.h"

#include "core/render/TRenderer.h"
#include "core/ui/TWindowStyle.h"

namespace HV50
{

void TPanelWindow::Init(const TWindowStyle& style)
{
    TWindow::Init(style);
    m_colour = style.GetColor("color", m_colour);
}

void TPanelWindow::OnDraw()
{
    // Drawing happens in the window's own viewport.
    TRenderer::GetInstance().FillRect(GetClientRect(), m_colour);
}

} // namespace HV50

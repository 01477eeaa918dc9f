/*
 * Switches a target window on and off as the pointer enters and leaves this one. The first mouse
 * move starts hovering and turns tracking on; a move outside the bounds, a leave event or
 * destruction ends it. Both handlers return false, so the events are not consumed.
 */
#include "game/app/TRolloverWindow.h"

#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowStyle.h"

namespace HV50
{

TRolloverWindow::~TRolloverWindow()
{
    if (m_hovering)
        StopHovering();
}

void TRolloverWindow::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    m_activate = style.GetString("activate", TString());
    m_text = style.GetString("text", TString());
}

bool TRolloverWindow::OnMouseMove(const TPoint& point)
{
    // Activate(true) runs once per hover, not on every move. The right and bottom edges are
    // outside: with a width of 100, x = 100 ends the hover.
    if (!m_hovering)
    {
        m_hovering = true;
        SetMouseTracking(true);
        Activate(true);
    }
    else if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight())
        StopHovering();
    return false;
}

bool TRolloverWindow::OnMouseLeave()
{
    if (m_hovering)
        StopHovering();
    return false;
}

void TRolloverWindow::StopHovering()
{
    m_hovering = false;
    SetMouseTracking(false);
    Activate(false);
}

void TRolloverWindow::Activate(bool on)
{
    // Without a target name or an enclosing dialog there is nothing to switch.
    TModalWindow* dialog = GetModalParent();
    if (m_activate.IsEmpty() || !dialog)
        return;
    if (TWindow* target = dialog->FindChild(m_activate, -1))
    {
        if (on)
        {
            target->SetFlags(target->GetFlags() | FlagEnabled);
            if (!m_text.IsEmpty() && target->IsKindOf(TText::ClassId()))
                static_cast<TText*>(target)->SetText(m_text);
        }
        else
            target->SetFlags(target->GetFlags() & ~FlagEnabled);
    }
    if (TWindowManager* windows = TWindowManager::Instance())
        windows->Invalidate();
}

} // namespace HV50

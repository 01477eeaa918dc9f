#include "core/ui/TModalWindow.h"

#include "core/base/TClock.h"
#include "core/ui/TMessage.h"
#include "core/ui/TWindowManager.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

TModalWindow::TModalWindow() : m_clock(TClock::Create())
{
    AddClassFlags(FlagModalRoot);
}

TModalWindow::~TModalWindow()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->PostMessage(new TMessage(TMessage::kModalClosed, GetIdText()));
}

const void* TModalWindow::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TModalWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TModalWindow::OnAttached()
{
    m_clock->Start();
    return true;
}

bool TModalWindow::OnMessage(TMessage* message)
{
    TWindowManager* manager = TWindowManager::Instance();
    const TString& name = message->GetName();
    if (message->GetType() == TMessage::kCloseWindow)
    {
        if (name.IsEmpty())
            return false;
        if (manager)
            manager->DoPopModal(name);
        return true;
    }
    if (std::strncmp(name.c_str(), "http=", 5) == 0)
    {
        const TString address(name.c_str() + 5);
        if (!address.IsEmpty() && manager)
            manager->OpenUrl(address);
        return true;
    }
    return false;
}

bool TModalWindow::OnMouseDown(const TPoint& /*point*/)
{
    TWindowManager* manager = TWindowManager::Instance();
    if (!m_focusChild || !manager || manager->GetFocus() == m_focusChild)
        return false;
    manager->SetFocus(m_focusChild);
    return true;
}

void TModalWindow::OnSetFocus(TWindow* /*previous*/)
{
    if (TWindowManager* manager = TWindowManager::Instance(); manager && m_focusChild)
        manager->SetFocus(m_focusChild);
}

void TModalWindow::SetDefaultFocus(TWindow* window)
{
    m_focusChild = window;
    TWindowManager* manager = TWindowManager::Instance();
    if (window && manager && manager->GetFocus() == this)
        manager->SetFocus(window);
}

void TModalWindow::Track(TWindow* window)
{
    if (window && !IsTracked(window))
        m_tracked.push_back(window);
}

void TModalWindow::Untrack(TWindow* window)
{
    const auto it = std::find(m_tracked.begin(), m_tracked.end(), window);
    if (it == m_tracked.end())
        return;
    m_trackedChanged = true;
    m_tracked.erase(it);
}

bool TModalWindow::IsTracked(const TWindow* window) const
{
    return std::find(m_tracked.begin(), m_tracked.end(), window) != m_tracked.end();
}

void TModalWindow::SetInside(TWindow* window, bool covers)
{
    if (covers)
        m_covering.insert(window);
    else
        m_covering.erase(window);
    const std::uint32_t flags = GetFlags();
    SetFlags(m_covering.empty() ? flags & ~static_cast<std::uint32_t>(FlagOpaque) : flags | FlagOpaque);
}

} // namespace HV50

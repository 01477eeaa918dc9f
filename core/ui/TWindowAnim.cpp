/*
 * Links an animation task and its window both ways, and cuts the window's link when the task is
 * destroyed.
 */
#include "core/ui/TWindowAnim.h"

#include "core/ui/TWindow.h"

namespace HV50
{

TWindowAnim::TWindowAnim(TWindow* window) : m_window(window)
{
    if (!m_window)
        return;
    m_window->DetachAnimation();
    m_window->m_animTask = this;
}

TWindowAnim::~TWindowAnim()
{
    if (m_window)
        m_window->m_animTask = nullptr;
}

bool TWindowAnim::Animate()
{
    return m_window && m_window->Animate();
}

} // namespace HV50

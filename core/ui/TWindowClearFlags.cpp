/*
 * Masks a window's flags, then hands the same visitor to its children when recursive.
 */
#include "core/ui/TWindowClearFlags.h"

#include "core/ui/TWindow.h"

namespace HV50
{

bool TWindowClearFlags::Visit(TWindow* window)
{
    window->SetFlags(window->GetFlags() & m_mask);
    if (m_recursive)
        window->VisitChildren(*this, false);
    return true;
}

} // namespace HV50

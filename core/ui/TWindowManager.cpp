#include "core/ui/TWindowManager.h"

#include "core/ui/TWindow.h"

namespace HV50
{

TWindowManager::TWindowManager() = default;

TWindowManager::~TWindowManager() = default;

void TWindowManager::SetRootWindow(TWindow* window)
{
    m_root.reset(window);
}

} // namespace HV50

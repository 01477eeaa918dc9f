#pragma once

#include "core/ui/TWindow.h"

namespace HV50
{

// The window of that name at any depth below (or at) the window, as the class the caller names;
// null when it is missing or of another kind.
template <typename T> T* FindChildOfKind(TWindow& window, const TString& name)
{
    TWindow* found = window.FindChild(name, -1);
    return found && found->IsKindOf(T::ClassId()) ? static_cast<T*>(found) : nullptr;
}

} // namespace HV50

#pragma once

#include "core/base/TRect.h"
#include "core/ui/TWindow.h"

#include <initializer_list>

namespace HV50
{

class TScreen;
class TWindowManager;

// One child of a built screen: its name, the create function of its class, its rectangle.
struct KitWindow
{
    const char* name;
    TWindow::TCreateFunction create;
    TRect rect;
};

// Makes a 1024 x 768 screen named "screen" the manager's root window and adds the children to it,
// the last one top-most; answers the screen, which the manager owns.
TScreen* BuildScreen(TWindowManager& manager, std::initializer_list<KitWindow> children);

// The child of that name anywhere below the window, as the class the caller names; null when it
// is absent or of another class.
template <typename T> T* FindKitWindow(TWindow& window, const char* name)
{
    TWindow* found = window.FindChild(name, -1);
    return found && found->IsKindOf(T::ClassId()) ? static_cast<T*>(found) : nullptr;
}

} // namespace HV50

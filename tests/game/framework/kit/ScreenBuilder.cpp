/*
 * Builds a root screen for a test and fills it with children, each created by its own function and
 * given its name and place before it is added.
 */
#include "tests/game/framework/kit/ScreenBuilder.h"

#include "core/ui/TScreen.h"
#include "core/ui/TWindowManager.h"

namespace HV50
{

TScreen* BuildScreen(TWindowManager& manager, std::initializer_list<KitWindow> children)
{
    auto* screen = new TScreen();
    screen->SetName("screen");
    manager.SetRootWindow(screen);
    screen->SetSize(1024, 768);
    for (const KitWindow& child : children)
    {
        TWindow* window = TWindow::CreateWindowFromType(child.create);
        window->SetName(child.name);
        window->SetPosition(child.rect.left, child.rect.top);
        // Left 10 and right 110 give a width of 100.
        window->SetSize(child.rect.right - child.rect.left, child.rect.bottom - child.rect.top);
        screen->AddChild(window, true);
    }
    return screen;
}

} // namespace HV50

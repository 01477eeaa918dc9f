/*
 * Finds the HUD afresh on each call, from the window manager through the screen to its child. A
 * missing step, or an engine window that is no IInventoryHud, gives null.
 */
#include "game/adventure/InventoryHud.h"

#include "core/ui/TWindow.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{

IInventoryHud* FindInventoryHud()
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild("HiddenGUI") : nullptr;
    return dynamic_cast<IInventoryHud*>(child ? child->GetEngineWindow() : nullptr);
}

} // namespace HV50

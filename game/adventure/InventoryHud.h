#pragma once

#include "core/base/TString.h"

#include <vector>

namespace HV50
{

class CPickableScene;
class qlCInventoryObject;

// What the inventory items and masks ask of the HUD window: its inventory bar and its hint
// dialogue. The HUD is the screen's child "HiddenGUI".
class IInventoryHud
{
public:
    virtual void AddBarItem(qlCInventoryObject* item) = 0;
    // Removes the held item answering to name, marking it used; false when none is held.
    virtual bool RemoveHeldItemByName(const TString& name, CPickableScene* scene) = 0;
    // Gives the bar item that shows the same item this object (after a rebuild or a combine).
    virtual void ReplaceBarObject(qlCInventoryObject* item) = 0;
    virtual void ShowHintDialogue(const TString& text) = 0;
    // The items on the bar, in bar order.
    virtual std::vector<qlCInventoryObject*> BarObjects() const = 0;
    virtual ~IInventoryHud() = default;
};

// The HUD when the screen holds one; null otherwise.
IInventoryHud* FindInventoryHud();

} // namespace HV50

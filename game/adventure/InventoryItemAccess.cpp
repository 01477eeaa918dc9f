/*
 * Reaches the inventory item's flags from a general scene object by a run-time cast. For other
 * kinds the cast gives null, which the queries turn into false and MarkInInventory into doing
 * nothing.
 */
#include "game/adventure/InventoryItemAccess.h"

#include "game/adventure/qlCInventoryObject.h"

namespace HV50
{

bool IsUsedItem(qlCPickableObject& item)
{
    auto* inventory = dynamic_cast<qlCInventoryObject*>(&item);
    return inventory && inventory->IsUsed();
}

bool IsInInventory(qlCPickableObject& item)
{
    auto* inventory = dynamic_cast<qlCInventoryObject*>(&item);
    return inventory && inventory->IsInInventory();
}

void AddToInventoryPanel(qlCPickableObject& item)
{
    // For an object of another kind the static method receives null.
    qlCInventoryObject::AddToInventoryPanel(dynamic_cast<qlCInventoryObject*>(&item));
}

void MarkInInventory(qlCPickableObject& item)
{
    if (auto* inventory = dynamic_cast<qlCInventoryObject*>(&item))
    {
        inventory->SetInInventory(true);
    }
}

} // namespace HV50

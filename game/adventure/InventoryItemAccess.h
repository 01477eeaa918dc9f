#pragma once

namespace HV50
{

class qlCPickableObject;

// The inventory flags of any scene object, for the game window that handles objects of every
// kind: objects that are not inventory items answer false and are left alone.
bool IsUsedItem(qlCPickableObject& item);
bool IsInInventory(qlCPickableObject& item);
// Onto the HUD's bar, setting the in-inventory flag.
void AddToInventoryPanel(qlCPickableObject& item);
// Only the in-inventory flag, for the save to carry the item on.
void MarkInInventory(qlCPickableObject& item);

} // namespace HV50

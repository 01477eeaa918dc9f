#pragma once

// Stand-ins for the parts of the hidden-object game that the inventory code fills in: the new-item
// show. The game calls them as it will call the real ones; they keep
// the game whole until those parts replace this file and HiddenObjectGameStandIns.cpp.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace HV50
{

class qlCPickableObject;

// The pop-up presenting newly found items one at a time; it presents nothing yet and closes on
// its first update.
class CNewInventoryShow
{
public:
    bool IsActive() const { return m_active; }
    void SetActive(bool on) { m_active = on; }
    void Queue(qlCPickableObject* item) { m_queue.push_back(item); }
    void ShowItems(const std::vector<qlCPickableObject*>& items);
    void ShowNext(std::uint32_t gameTime);
    // True only on the frame it closes.
    bool Update();
    void Stop() { m_queue.clear(); }

private:
    bool m_active = false;
    std::deque<qlCPickableObject*> m_queue;
};

} // namespace HV50

namespace HV50
{

// The inventory item's flags and its way onto the HUD's bar; no item exists yet.
inline bool IsUsedItem(qlCPickableObject& /*item*/)
{
    return false;
}
inline bool IsInInventory(qlCPickableObject& /*item*/)
{
    return false;
}
// Onto the HUD's bar, setting the in-inventory flag.
inline void AddToInventoryPanel(qlCPickableObject& /*item*/) {}
// Only the in-inventory flag, for the save to carry the item on.
inline void MarkInInventory(qlCPickableObject& /*item*/) {}

} // namespace HV50

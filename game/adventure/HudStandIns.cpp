// The HUD's inventory bar operations before the inventory is built: nothing is ever on the bar,
// so nothing is held and no press is taken.

#include "game/adventure/HudStandIns.h"

#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/app/CCursorSet.h"
#include "game/framework/qlISprite.h"

namespace HV50
{

int ExitDirectionOf(qlCPickableObject& /*exit*/)
{
    return CCursorSet::kNoDirection;
}

bool CHiddenObjectGameGUI::OnMouseDown(qlPoint* /*point*/)
{
    return false;
}

SBarItem* CHiddenObjectGameGUI::GetHeldItem()
{
    for (const auto& item : m_barItems)
    {
        if (item->held)
        {
            return item.get();
        }
    }
    return nullptr;
}

void CHiddenObjectGameGUI::UpdateBarRollover(const qlPoint& /*point*/)
{
    if (m_rollover)
    {
        m_rollover->Hide();
    }
}

void CHiddenObjectGameGUI::ClearBar()
{
    for (const auto& item : m_barItems)
    {
        if (m_barSprite && item->sprite)
        {
            m_barSprite->RemoveChild(item->sprite);
        }
    }
    m_barItems.clear();
    ClearList();
}

} // namespace HV50

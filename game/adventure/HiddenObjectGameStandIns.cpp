/*
 * Holds a queue of items and an active flag for a show that drops its first item at once and is
 * closed by the next Update.
 */
#include "game/adventure/HiddenObjectGameStandIns.h"

namespace HV50
{

void CNewInventoryShow::ShowItems(const std::vector<qlCPickableObject*>& items)
{
    m_queue.assign(items.begin(), items.end());
    m_active = true;
    ShowNext(0);
}

void CNewInventoryShow::ShowNext(std::uint32_t /*gameTime*/)
{
    if (!m_queue.empty())
    {
        m_queue.pop_front();
    }
}

bool CNewInventoryShow::Update()
{
    if (!m_active)
    {
        return false;
    }
    m_queue.clear();
    m_active = false;
    return true;
}

} // namespace HV50

/*
 * Keeps one list of child pointers per layer beside the base window's own child list, and switches
 * layers by changing the children's visible flag. Adding and removing go through the base class
 * first and then update the lists, so the two stay in step. The lists only group the children and
 * delete none of them.
 */
#include "core/ui/TLayeredWindow.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/ui/TWindowClearFlags.h"
#include "core/ui/TWindowManager.h"

namespace HV50
{

TLayeredWindow::TLayeredWindow(std::uint32_t layerCount)
    : m_layerCount(layerCount), m_layers(std::make_unique<TKvLinkList<TWindow*>[]>(layerCount))
{
}

TLayeredWindow::~TLayeredWindow() = default;

const void* TLayeredWindow::ClassId()
{
    static const char id = 0;
    return &id;
}

// The child's visibility is left as it is, so a child added while -1 is current joins every list
// but is not hidden or shown until the next change of layer.
bool TLayeredWindow::AddChild(TWindow* child, bool callAttach)
{
    if (!TWindow::AddChild(child, callAttach))
        return false;
    if (m_currentLayer == AllLayers)
    {
        for (std::uint32_t i = 0; i < m_layerCount; ++i)
            m_layers[i].PushFront(child);
    }
    else if (m_currentLayer >= 0 && static_cast<std::uint32_t>(m_currentLayer) < m_layerCount)
    {
        m_layers[m_currentLayer].PushFront(child);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child)
{
    TWindow::RemoveChild(child);
    for (std::uint32_t i = 0; i < m_layerCount; ++i)
    {
        TKvLinkList<TWindow*>& layer = m_layers[i];
        for (auto it = layer.Begin(); it != layer.End();)
        {
            if (*it == child)
            {
                auto next = it;
                // The step to the next entry comes before the erase, since the erased entry can no
                // longer lead to it.
                ++next;
                layer.Erase(it);
                it = next;
            }
            else
            {
                ++it;
            }
        }
    }
}

void TLayeredWindow::SetLayer(int index)
{
    if (index == m_currentLayer)
        return;
    if (index < AllLayers || (index >= 0 && static_cast<std::uint32_t>(index) >= m_layerCount))
    {
        Log(TStringFormatter::Format("TLayeredWindow[%s]::SetLayer: no layer %d of %d", GetName(), index,
                                     static_cast<int>(m_layerCount)));
        return;
    }
    m_currentLayer = index;
    // Everything is hidden first because a child may sit in several layers: one that is in both
    // the old and the new layer ends up visible again.
    TWindowClearFlags hide(~static_cast<std::uint32_t>(FlagVisible), false);
    VisitChildren(hide, false);
    if (m_layerCount > 0)
    {
        TKvLinkList<TWindow*>& shown = m_layers[index == AllLayers ? 0 : index];
        for (auto it = shown.Begin(); it != shown.End(); ++it)
            (*it)->SetFlags((*it)->GetFlags() | FlagVisible);
    }
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

bool TLayeredWindow::IsInLayer(const TWindow* child, int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_layerCount)
        return false;
    const TKvLinkList<TWindow*>& layer = m_layers[index];
    for (auto it = layer.Begin(); it != layer.End(); ++it)
        if (*it == child)
            return true;
    return false;
}

} // namespace HV50

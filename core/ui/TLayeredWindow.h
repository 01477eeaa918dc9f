#pragma once

#include "core/base/TKvLinkList.h"
#include "core/ui/TWindow.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// A window that groups its children into a fixed number of layers and shows one layer at a
// time. New children join the current layer, or every layer while the current one is -1. A
// base class: it is not created by type name from a description.
class TLayeredWindow : public TWindow
{
public:
    static constexpr int AllLayers = -1;

    explicit TLayeredWindow(std::uint32_t layerCount);
    ~TLayeredWindow() override;

    static const void* ClassId();
    const char* GetClassName() const override { return "TLayeredWindow"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    bool AddChild(TWindow* child, bool callAttach) override;
    void RemoveChild(TWindow* child) override;

    // Hides every child and shows the chosen layer's (layer 0's for -1); the same index again
    // changes nothing. An index outside the layers is logged and ignored.
    void SetLayer(int index);
    int GetCurrentLayer() const { return m_currentLayer; }
    std::uint32_t GetLayerCount() const { return m_layerCount; }
    // Whether the child belongs to that layer.
    bool IsInLayer(const TWindow* child, int index) const;

private:
    int m_currentLayer = 0;
    std::uint32_t m_layerCount;
    std::unique_ptr<TKvLinkList<TWindow*>[]> m_layers;
};

} // namespace HV50

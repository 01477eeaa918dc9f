#pragma once

#include <memory>

namespace HV50
{

class CHiddenObjectGameGUI;
class qlISprite;

// The panel "gui/panel" that the HUD draws under the find list: its left edge at x 128, its
// bottom edge on the screen's bottom.
class CHiddenObjectGameGUIInventory
{
public:
    CHiddenObjectGameGUIInventory(CHiddenObjectGameGUI& hud, std::shared_ptr<qlISprite> parent);
    ~CHiddenObjectGameGUIInventory();
    CHiddenObjectGameGUIInventory(const CHiddenObjectGameGUIInventory&) = delete;
    CHiddenObjectGameGUIInventory& operator=(const CHiddenObjectGameGUIInventory&) = delete;

    void Draw();

    const std::shared_ptr<qlISprite>& GetPanel() const { return m_panel; }

private:
    std::shared_ptr<qlISprite> m_panel;
    std::shared_ptr<qlISprite> m_parent;
    CHiddenObjectGameGUI& m_hud;
};

} // namespace HV50

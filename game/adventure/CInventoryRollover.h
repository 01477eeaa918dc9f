#pragma once

#include <memory>

namespace HV50
{

class qlIWindow;
class qlISprite;
struct SBarItem;

// The label naming the bar item under the pointer: a window made by "rollOver/rollOver.lua" with
// its text window "rolloverTxt", over a background stretched to the text's width. Hidden at first.
class CInventoryRollover
{
public:
    CInventoryRollover();
    ~CInventoryRollover();
    CInventoryRollover(const CInventoryRollover&) = delete;
    CInventoryRollover& operator=(const CInventoryRollover&) = delete;

    // Names the item and centres the label over it; a label already showing the same text stays.
    void Show(const SBarItem& item);
    void Hide();
    bool IsShown() const;
    void Draw();

    const std::shared_ptr<qlIWindow>& GetWindow() const { return m_window; }
    const std::shared_ptr<qlISprite>& GetBackground() const { return m_background; }

private:
    std::shared_ptr<qlISprite> m_background;
    std::shared_ptr<qlIWindow> m_window;
};

} // namespace HV50

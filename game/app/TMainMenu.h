#pragma once

#include "game/framework/qlCWindowKV.h"

#include <memory>

namespace HV50
{

class ObjectLuaGlobals;
class qlISprite;

// The title screen (window type "MainMenu"): a layered background of animated textures and
// particle effects from its description, the menu music, a greeting for the current player and
// the buttons that depend on the player's progress ("newGame" without a current level,
// "continue" with one). Its Lua functions: SetWelcomeName() refreshes greeting and buttons,
// StartGame(target) fades to black and opens the target.
class TMainMenu : public qlCWindowKV
{
public:
    // Stops every sound and draws over the whole display, so the screen no longer clears it.
    TMainMenu();
    ~TMainMenu() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "TMainMenu"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool Update() override;
    void Draw() override;

    void SetWelcomeName();
    // Pushes the fade dialog of "scripts/fade.lua" and fades it to black towards the target.
    void StartGame(TString target);
    // On top again after a level that could not be opened: plays its music again and shows its
    // "levelnotice" window.
    void ShowLevelNotice();
    void UpdateGameButtons();
    void ShowChild(const char* name, bool visible);

    const std::shared_ptr<qlISprite>& GetMenuSprite() const { return m_sprite; }

private:
    bool m_musicPending = true;
    std::shared_ptr<qlISprite> m_sprite;
    bool m_refreshPending = false;
    std::unique_ptr<ObjectLuaGlobals> m_globals;
};

} // namespace HV50

#pragma once

#include "core/base/TRect.h"
#include "game/framework/qlCWindowKV.h"

#include <memory>

namespace HV50
{

class ObjectLuaGlobals;
class qlISprite;

// The title screen (window type "MainMenu"): a layered background of animated textures and
// particle effects from its description, the menu music, a greeting for the current player and
// the buttons that depend on the player's progress ("newGame" always, "continue" beside it while
// the player has a current level; the table gives both one place). Its Lua functions:
// SetWelcomeName() refreshes greeting and buttons, StartGame(target) fades to black and opens the
// target, StartNewGame(target) does so after the player's story has been reset.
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
    // The story starts over: the current player's progress, carried items and score tally go.
    void StartNewGame(TString target);
    // On top again after a level that could not be opened: plays its music again and shows its
    // "levelnotice" window.
    void ShowLevelNotice();
    void UpdateGameButtons();
    void ShowChild(const char* name, bool visible);

    const std::shared_ptr<qlISprite>& GetMenuSprite() const { return m_sprite; }

private:
    // Alone, a game button stands at the place the table gave it; with both shown, Continue
    // stands left of that place and New game right of it.
    void PlaceGameButtons(bool both);

    bool m_musicPending = true;
    // The place the table gave the game buttons; empty without a "newGame" window.
    TRect m_gameButtonsPlace;
    std::shared_ptr<qlISprite> m_sprite;
    bool m_refreshPending = false;
    std::unique_ptr<ObjectLuaGlobals> m_globals;
};

} // namespace HV50

#pragma once

#include "core/base/TString.h"
#include "game/app/CPlayerProgress.h"
#include "game/framework/qlPoint.h"

#include <memory>

struct lua_State;

namespace HV50
{

class qlIPrefsDB;
class TKvHiscores;

// The game's one application object: the players' preferences, the hiscore client and the current
// player's progress record, which it loads and saves per player. It applies the screen mode and
// the sound volumes from the preferences and publishes the game's Lua functions for players,
// screen and sound toggles, hiscores and medals.
class CGameApplication
{
public:
    // The Lua functions become globals of the state (none without one); the preferences come from
    // the framework's engine factory; the stored current player becomes current.
    explicit CGameApplication(lua_State* state);
    // Sets its Lua globals to nil again: the state outlives the object.
    ~CGameApplication();
    CGameApplication(const CGameApplication&) = delete;
    CGameApplication& operator=(const CGameApplication&) = delete;

    // A 1024 x 768 screen, full screen and letterbox from the global preferences; then volumes.
    void SetScreenMode();
    // The current player's sound and music levels (of 1000) and sound switch.
    void ApplyVolumes();

    int GetSoundOff();
    // Back to full volume after a fade to black took it away, unless the player switched sound off.
    void RestoreMasterVolume();
    TString GetCurrentUserName();
    TString GetUserName(int index);
    // An index not below the number of players is ignored; -1 leaves no player current.
    void SetCurrentUser(int index);
    void SetCurrentLevel(const TString& level);

    void ReloadUserState();
    void SaveProgress();
    void ClearStoredItems();
    // The story starts over: levels, carried items, current level and score tally go.
    void ResetProgress();
    bool FindLevelState(const TString& level, TString& out) const;
    // The carried item's text; a missing key is entered with an empty text.
    TString GetSceneString(const TString& key);
    CPlayerProgress& GetProgress() { return *m_progress; }

    const std::shared_ptr<qlIPrefsDB>& GetPrefsDB() const { return m_prefs; }
    TKvHiscores& GetHiscores() { return *m_hiscores; }

    void SetTargetArgument(const TString& text) { m_targetArgument = text; }
    const TString& GetTargetArgument() const { return m_targetArgument; }
    void SetStartScene(const TString& scene) { m_startScene = scene; }
    const TString& GetStartScene() const { return m_startScene; }
    void SetResetPending(bool pending) { m_resetPending = pending; }
    bool IsResetPending() const { return m_resetPending; }
    // Set while a level's script runs when its scene cannot be shown, so that the fade takes the
    // player back to the menu instead of into an empty level.
    void SetLevelUnreadable(bool unreadable) { m_levelUnreadable = unreadable; }
    bool IsLevelUnreadable() const { return m_levelUnreadable; }
    void SetPointerPosition(const qlPoint& position) { m_pointer = position; }
    const qlPoint& GetPointerPosition() const { return m_pointer; }

    // The Lua functions, also called directly.
    bool CheatModeEnabled() { return false; }
    void PauseTimer();
    TString GetCompletedLevelName() { return m_progress->currentLevel; }
    bool ToggleFullScreen();
    bool ToggleLetterbox();
    void ToggleSoundMute();
    void SetCurrentGameMode(int /*mode*/) {}
    int GetNumUsers();
    void CreateNewUser(TString name);
    void SetCurrentUserFromLua(int index) { SetCurrentUser(index); }
    void ChangeCurrentUserName(TString name);
    void DeleteUser(int index);
    bool IsNameInUse(TString name);
    void QuitToMainMenu();
    void LogHighScore(int score);
    // What the story scores as it stands: its play time and hints so far.
    int GetStoryScore();
    // For a screen that is no level (the end screen): every sound stops, the volume comes back
    // after the fade and the tune loops as music.
    void PlayMusic(TString name);
    int NumMedalsToSubmit();
    int NumEarnedMedals();
    TString GetMedalName(int index);
    int GetMedalType(int index);
    TString GetMedalGameMode(int index);
    TString GetMedalGameData(int index);
    TString GetKVGameModeName(int index);
    TString GetKVMedalName(int index);

private:
    void RegisterGlobals();
    void LoadPairs(std::map<TString, TString>& map, const char* keyStem, const char* valueStem, int user);
    void SavePairs(const std::map<TString, TString>& map, const char* keyStem, const char* valueStem,
                   int user);
    void BlankPairs(std::size_t count, const char* keyStem, const char* valueStem, int user);

    bool m_resetPending = false;
    bool m_levelUnreadable = false;
    qlPoint m_pointer;
    TString m_startScene;
    TString m_targetArgument;
    lua_State* m_state;
    std::unique_ptr<CPlayerProgress> m_progress;
    std::shared_ptr<qlIPrefsDB> m_prefs;
    std::unique_ptr<TKvHiscores> m_hiscores;
};

} // namespace HV50

/*
 * Owns the single application object and writes the game's startup values into two key-value
 * stores, the engine's settings and the game state. Creating the object picks up the window
 * script's main Lua state, so the window manager and its script must exist by then or the object
 * gets a null state. The metrics declarations are ordered pairs of key and value, with begin and
 * end entries around the lines they enclose.
 */
#include "game/app/GameStartup.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/state/TGameState.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStrings.h"

#include <iterator>

namespace HV50
{
namespace
{

CGameApplication* g_application = nullptr;

// Without a game-state store the write is silently dropped, so callers need no check of their own.
void SetState(const TString& key, const TString& value)
{
    if (TGameState* store = TGameState::Instance())
        store->SetState(key, value);
}

} // namespace

CGameApplication* GetGameApplication()
{
    return g_application;
}

void CreateGameApplication()
{
    DestroyGameApplication();
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    // The main state: coroutines come and go, the application object outlives them.
    g_application = new CGameApplication(script ? TScript::MainStateOf(script->GetState()) : nullptr);
}

void DestroyGameApplication()
{
    // While the destructor runs, GetGameApplication still returns the old object; it returns null
    // only afterwards.
    delete g_application;
    g_application = nullptr;
}

void SetGameIdentitySettings()
{
    SetSetting("gamename", "vellumar");
    SetSetting("publisher", "brask");
    if (GetSetting("encryptionkey").IsEmpty())
    {
        Log("Game: settings.xml gives no encryptionkey; the default key enciphers the player data");
        SetSetting("encryptionkey", GetSetting("defaultencryptionkey"));
    }
    SetSetting("kvgamehandle", "Halvern Skeleton Application");
    // The settings count from 1 and the array from 0: quorrel_easy becomes kvgamemodename1 and
    // quorrel_difficult kvgamemodename3.
    for (std::size_t i = 0; i < std::size(GameStrings::kGameModeNames); ++i)
        SetSetting(TString::Printf("%s%d", "kvgamemodename", static_cast<int>(i + 1)),
                   GameStrings::kGameModeNames[i]);
    for (std::size_t i = 0; i < std::size(GameStrings::kMedalNames); ++i)
        SetSetting(TString::Printf("%s%d", "kvgamemedalname", static_cast<int>(i + 1)),
                   GameStrings::kMedalNames[i]);
}

void DeclareMetricsSchema()
{
    if (TGameState* store = TGameState::Instance())
        store->SetStateInt("SessionTime", 1);
    SetState("begin-session", "SessionData");
    SetState("add-value", GetSetting("version"));
    SetState("add-timer", "SessionTime");
    SetState("add-state", "LastGameHiScore");
    SetState("end-session", "SessionData");
    for (const int minutes : {15, 30, 45, 59})
        DeclareElapsedMetrics(minutes);
}

void DeclareElapsedMetrics(int minutes)
{
    // For 15 minutes the keys are begin-elapsed(15) and end-elapsed(15), both with the value
    // Progress-15.
    const TString progress = TString::Printf("Progress-%d", minutes);
    SetState(TString::Printf("begin-elapsed(%d)", minutes), progress);
    SetState("add-state", "PlayedEasyGame");
    SetState("add-state", "PlayedMediumGame");
    SetState("add-state", "PlayedDifficultGame");
    SetState(TString::Printf("end-elapsed(%d)", minutes), progress);
}

} // namespace HV50

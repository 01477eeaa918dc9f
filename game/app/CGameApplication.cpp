/*
 * Ties the Lua scripts to the players' stored preferences, progress, high scores, sound and
 * display settings. Scripts call in through globals bound to this object for its lifetime. The
 * current player's level, inventory and level states are worked on in m_progress: SetCurrentUser
 * loads them from the preference database, where each map is a list of numbered key and value
 * entries, and SaveProgress writes them back. Window and sound managers are looked up at each use
 * and may be absent.
 */
#include "game/app/CGameApplication.h"

#include "core/sound/TSoundManager.h"
#include "core/state/TGameState.h"
#include "core/state/TKvHiscores.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/app/CTimer.h"
#include "game/app/GameStrings.h"
#include "game/app/SoundLevels.h"
#include "game/app/StoryScore.h"
#include "game/app/WindowLuaGlobals.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"

#include <iterator>
#include <lua.hpp>

namespace HV50
{
namespace
{

// Row numbers the preference database takes in place of a player index: -1 holds settings that
// belong to no single player, -2 stands for whoever is current.
constexpr int kGlobalRow = -1;
constexpr int kCurrentRow = -2;

struct TGlobal
{
    const char* name;
    lua_CFunction thunk;
};

template <auto Operation> constexpr lua_CFunction Thunk()
{
    return &LuaBinding::TThunk<Operation>::Call;
}

// In the order scripts see them registered.
const TGlobal kGlobals[] = {
    {"cheatModeEnabled", Thunk<&CGameApplication::CheatModeEnabled>()},
    {"PauseTimer", Thunk<&CGameApplication::PauseTimer>()},
    {"GetCompletedLevelName", Thunk<&CGameApplication::GetCompletedLevelName>()},
    {"ToggleFullScreen", Thunk<&CGameApplication::ToggleFullScreen>()},
    {"ToggleLetterbox", Thunk<&CGameApplication::ToggleLetterbox>()},
    {"ToggleSoundMute", Thunk<&CGameApplication::ToggleSoundMute>()},
    {"SetCurrentGameMode", Thunk<&CGameApplication::SetCurrentGameMode>()},
    {"GetNumUsers", Thunk<&CGameApplication::GetNumUsers>()},
    {"CreateNewUser", Thunk<&CGameApplication::CreateNewUser>()},
    {"SetCurrentUser", Thunk<&CGameApplication::SetCurrentUserFromLua>()},
    {"ChangeCurrentUserName", Thunk<&CGameApplication::ChangeCurrentUserName>()},
    {"DeleteUser", Thunk<&CGameApplication::DeleteUser>()},
    {"IsNameInUse", Thunk<&CGameApplication::IsNameInUse>()},
    {"QuitToMainMenu", Thunk<&CGameApplication::QuitToMainMenu>()},
    {"LogHighScore", Thunk<&CGameApplication::LogHighScore>()},
    {"GetStoryScore", Thunk<&CGameApplication::GetStoryScore>()},
    {"PlayMusic", Thunk<&CGameApplication::PlayMusic>()},
    {"NumMedalsToSubmit", Thunk<&CGameApplication::NumMedalsToSubmit>()},
    {"NumEarnedMedals", Thunk<&CGameApplication::NumEarnedMedals>()},
    {"GetMedalName", Thunk<&CGameApplication::GetMedalName>()},
    {"GetMedalType", Thunk<&CGameApplication::GetMedalType>()},
    {"GetMedalGameMode", Thunk<&CGameApplication::GetMedalGameMode>()},
    {"GetMedalGameData", Thunk<&CGameApplication::GetMedalGameData>()},
    {"GetKVGameModeName", Thunk<&CGameApplication::GetKVGameModeName>()},
    {"GetKVMedalName", Thunk<&CGameApplication::GetKVMedalName>()},
};

TString NumberedKey(const char* stem, std::size_t index)
{
    return TString::Printf("%s%d", stem, static_cast<int>(index));
}

// N comes from the array itself, so the range check follows the table's length; an index of -1 or
// N gives an empty string.
template <std::size_t N> TString NameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && index < static_cast<int>(N) ? TString(names[index]) : TString();
}

} // namespace

CGameApplication::CGameApplication(lua_State* state)
    : m_state(state), m_progress(std::make_unique<CPlayerProgress>())
{
    // Many of the globals use m_prefs and m_hiscores, which are not created yet at this point, so
    // no script may run before the constructor is done.
    RegisterGlobals();
    m_prefs = GetEngineFactory()->CreatePrefsDB();
    m_hiscores = std::make_unique<TKvHiscores>(true);
    // Comes last because it reads the preferences and hands the player's name to the high scores.
    // A stored index of -1 leaves the game without a player.
    SetCurrentUser(m_prefs->GetCurrentUser());
}

// Lua holds only a raw pointer to this object, so a global left behind would call into freed
// memory. The Lua state must still be open here.
CGameApplication::~CGameApplication()
{
    if (!m_state)
        return;
    // Only the globals still bound to this object: a newer object may have taken the names over.
    for (const TGlobal& global : kGlobals)
        ClearGlobalBoundTo(m_state, global.name, this);
}

void CGameApplication::RegisterGlobals()
{
    if (!m_state)
        return;
    for (const TGlobal& global : kGlobals)
    {
        // The object's address travels as the closure's single upvalue; as light userdata it is
        // neither owned nor collected by Lua.
        lua_pushlightuserdata(m_state, this);
        lua_pushcclosure(m_state, global.thunk, 1);
        SetGlobalRaw(m_state, global.name);
    }
}

void CGameApplication::SetScreenMode()
{
    const bool full = m_prefs->GetInt("fullscreen", 1, kGlobalRow) == 1;
    const bool letterbox = m_prefs->GetInt("letterbox", 0, kGlobalRow) == 1;
    if (TPlatform* platform = TPlatform::GetInstance())
        platform->SetDisplayMode(1024, 768, full, letterbox, 0);
    ApplyVolumes();
}

void CGameApplication::ApplyVolumes()
{
    TSoundManager* sound = TSoundManager::GetInstance();
    if (!sound)
        return;
    // Levels are stored in thousandths, so 500 becomes a group volume of 0.5. Muting works on the
    // master volume alone and leaves both levels as they are.
    sound->SetGroupVolume(0, m_prefs->GetInt("soundlevel", kDefaultSoundLevel, kCurrentRow) / 1000.0f);
    sound->SetGroupVolume(1, m_prefs->GetInt("musiclevel", kDefaultSoundLevel, kCurrentRow) / 1000.0f);
    sound->SetMasterVolume(m_prefs->GetInt("soundoff", 0, kCurrentRow) == 0 ? 1.0f : 0.0f);
}

void CGameApplication::RestoreMasterVolume()
{
    TSoundManager* sound = TSoundManager::GetInstance();
    if (sound && GetSoundOff() == 0)
        sound->SetMasterVolume(1.0f);
}

int CGameApplication::GetSoundOff()
{
    const int user = m_prefs->GetInt("curuser", -1, kGlobalRow);
    return user == -1 ? 0 : m_prefs->GetInt("soundoff", 0, user);
}

TString CGameApplication::GetCurrentUserName()
{
    return m_prefs->GetString("name", TString(), kCurrentRow);
}

TString CGameApplication::GetUserName(int index)
{
    return m_prefs->GetString("name", TString(), index);
}

// Makes a player current and loads that player's stored progress. Nothing of the previous player
// is written here, so SaveProgress has to run first if unsaved changes are to be kept. Valid
// indices run from -1, for no player, to GetNumUsers() - 1; others are ignored.
void CGameApplication::SetCurrentUser(int index)
{
    // -2 names the current player in the database and means nothing as a new current player.
    if (index >= m_prefs->GetNumUsers() || index < -1)
        return;
    // Has to come first: the name, the volumes and the progress below are read from the row that
    // is current by then.
    m_prefs->SetCurrentUser(index);
    m_progress->inventory.clear();
    if (index < 0)
        return;
    m_hiscores->SetPlayerValue(1, GetCurrentUserName());
    ApplyVolumes();
    ReloadUserState();
}

void CGameApplication::SetCurrentLevel(const TString& level)
{
    m_progress->currentLevel = level;
    m_prefs->SetString(GameStrings::kCurrLev, level, m_prefs->GetCurrentUser(), true);
}

// Reads the numbers from 0 upwards until a key or value is empty, which is also how an absent
// entry reads. A gap therefore ends the list: with pairs 0, 1 and 3 stored, pair 3 is not loaded.
// A repeated key keeps its last value.
void CGameApplication::LoadPairs(std::map<TString, TString>& map, const char* keyStem, const char* valueStem,
                                 int user)
{
    map.clear();
    for (std::size_t n = 0;; ++n)
    {
        const TString key = m_prefs->GetString(NumberedKey(keyStem, n), TString(), user);
        const TString value = m_prefs->GetString(NumberedKey(valueStem, n), TString(), user);
        if (key.IsEmpty() || value.IsEmpty())
            return;
        map[key] = value;
    }
}

// An empty key or value would end the list when it is read back and hide every later pair, so
// such entries are not stored.
void CGameApplication::SavePairs(const std::map<TString, TString>& map, const char* keyStem,
                                 const char* valueStem, int user)
{
    std::size_t n = 0;
    for (const auto& [key, value] : map)
    {
        if (key.IsEmpty() || value.IsEmpty())
            continue;
        m_prefs->SetString(NumberedKey(keyStem, n), key, user, false);
        m_prefs->SetString(NumberedKey(valueStem, n), value, user, false);
        // Counts only stored pairs, which keeps the numbers free of gaps: of three entries whose
        // second is empty, the third is written as number 1. Numbers beyond the last pair keep
        // their old content, so code that shrinks a map has to blank them with BlankPairs.
        ++n;
    }
}

void CGameApplication::BlankPairs(std::size_t count, const char* keyStem, const char* valueStem, int user)
{
    for (std::size_t n = 0; n < count; ++n)
    {
        m_prefs->SetString(NumberedKey(keyStem, n), TString(), user, false);
        m_prefs->SetString(NumberedKey(valueStem, n), TString(), user, false);
    }
}

void CGameApplication::ReloadUserState()
{
    const int user = m_prefs->GetCurrentUser();
    m_progress->currentLevel = m_prefs->GetString(GameStrings::kCurrLev, TString(), user);
    LoadPairs(m_progress->inventory, GameStrings::kItem, GameStrings::kItemTex, user);
    LoadPairs(m_progress->levels, GameStrings::kLev, GameStrings::kLevData, user);
}

void CGameApplication::SaveProgress()
{
    const int user = m_prefs->GetCurrentUser();
    m_prefs->SetString(GameStrings::kCurrLev, m_progress->currentLevel, user, false);
    SavePairs(m_progress->inventory, GameStrings::kItem, GameStrings::kItemTex, user);
    SavePairs(m_progress->levels, GameStrings::kLev, GameStrings::kLevData, user);
    m_prefs->Save();
}

void CGameApplication::ClearStoredItems()
{
    // Blanks the stored pairs while the map still tells how many there are; clearing it first
    // would blank none, and the items would return at the next load.
    BlankPairs(m_progress->inventory.size(), GameStrings::kItem, GameStrings::kItemTex,
               m_prefs->GetCurrentUser());
    m_progress->inventory.clear();
    m_prefs->Save();
}

void CGameApplication::ResetProgress()
{
    m_resetPending = false;
    ClearStoredItems();
    BlankPairs(m_progress->levels.size(), GameStrings::kLev, GameStrings::kLevData,
               m_prefs->GetCurrentUser());
    m_progress->levels.clear();
    SetCurrentLevel(TString());
    StoryScore::ClearTally(*m_prefs);
    m_prefs->Save();
}

// When the level is unknown, out keeps whatever the caller put in it.
bool CGameApplication::FindLevelState(const TString& level, TString& out) const
{
    const auto found = m_progress->levels.find(level);
    if (found == m_progress->levels.end())
        return false;
    out = found->second;
    return true;
}

TString CGameApplication::GetSceneString(const TString& key)
{
    // The subscript adds an empty entry for an unknown key, so a mere lookup can grow the
    // inventory. SavePairs skips such entries, so they do not reach the database.
    return m_progress->inventory[key];
}

// The hidden-object game, when one is open, is told first (it gives the pointer back to the
// system); then the level timer records the pause start and dims its parent.
void CGameApplication::PauseTimer()
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindow* root = windows ? windows->GetRootWindow() : nullptr;
    if (!root)
        return;
    CTimer* timer = nullptr;
    TWindow* game = root->FindChild("hiddenObjectGame", -1);
    // The name alone does not prove the class, and the cast below relies on it. A window of this
    // name but another class falls through to the plain timer lookup.
    if (game && game->IsKindOf(CHiddenObjectGame::ClassId()))
    {
        static_cast<CHiddenObjectGame*>(game)->OnPause();
        timer = FindTimerWindow();
    }
    else if (TWindow* found = root->FindChild("Timer", -1); found && found->IsKindOf(CTimer::ClassId()))
    {
        timer = static_cast<CTimer*>(found);
    }
    if (!timer)
        return;
    timer->SetPauseStart(GetPlatform()->GetTime());
    timer->ShowPauseOverlay();
}

bool CGameApplication::ToggleFullScreen()
{
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform)
        return false;
    const bool full = !platform->IsFullScreen();
    // The preference is written only after the platform has accepted the switch, so SetScreenMode
    // does not later ask for a mode that was refused.
    if (!platform->SetFullScreen(full))
        return false;
    m_prefs->SetInt("fullscreen", full ? 1 : 0, kGlobalRow, true);
    return true;
}

bool CGameApplication::ToggleLetterbox()
{
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform)
        return false;
    const bool on = !platform->IsLetterbox();
    if (!platform->SetLetterbox(on))
        return false;
    m_prefs->SetInt("letterbox", on ? 1 : 0, kGlobalRow, true);
    return true;
}

void CGameApplication::ToggleSoundMute()
{
    const int user = m_prefs->GetInt("curuser", -1, kGlobalRow);
    const int soundOff = (m_prefs->GetInt("soundoff", 0, user) + 1) % 2;
    TGameState* store = TGameState::Instance();
    if (store)
        store->SetStateInt("mute", soundOff);
    m_prefs->SetInt("soundoff", soundOff, user, true);
    // The store has the new value by now and its answer decides, so the master volume follows
    // QueryMuteGame even where that differs from the player's own setting. Without a store the
    // setting decides.
    const bool muted = store ? store->QueryMuteGame() : soundOff != 0;
    if (TSoundManager* sound = TSoundManager::GetInstance())
        sound->SetMasterVolume(muted ? 0.0f : 1.0f);
}

int CGameApplication::GetNumUsers()
{
    return m_prefs->GetNumUsers();
}

void CGameApplication::CreateNewUser(TString name)
{
    // The number of players is the index of the new row. The name is written there before
    // SetCurrentUser is called, which refuses an index not below GetNumUsers().
    const int index = m_prefs->GetNumUsers();
    m_prefs->SetString("name", name, index, true);
    const int current = m_prefs->GetCurrentUser();
    int soundLevel = kDefaultSoundLevel;
    int musicLevel = kDefaultSoundLevel;
    int soundOff = 0;
    // A new player takes over the sound settings of the one playing now, so they are read before
    // the switch; with no current player the defaults stay.
    if (current != -1)
    {
        soundLevel = m_prefs->GetInt("soundlevel", kDefaultSoundLevel, current);
        musicLevel = m_prefs->GetInt("musiclevel", kDefaultSoundLevel, current);
        soundOff = m_prefs->GetInt("soundoff", 0, current);
    }
    m_prefs->SetInt("soundlevel", soundLevel, index, true);
    m_prefs->SetInt("musiclevel", musicLevel, index, true);
    m_prefs->SetInt("soundoff", soundOff, index, true);
    SetCurrentUser(index);
}

void CGameApplication::ChangeCurrentUserName(TString name)
{
    m_prefs->SetString("name", name, kCurrentRow, true);
}

void CGameApplication::DeleteUser(int index)
{
    if (!PlayerActAllowed(TPlayerAct::DeletePlayerData, GetUserName(index)))
        return;
    // The scores are removed by name, so this has to happen while the player's row can still be
    // read.
    m_hiscores->DeleteUser(GetUserName(index));
    m_prefs->DeleteUser(index);
    m_progress->inventory.clear();
    // Picks the player before the deleted one, or the last one left when the first was deleted.
    // Deleting 2 gives 1; deleting 0 of three gives 1; deleting the only player gives -1, no
    // player.
    const int next = index - 1 >= 0 ? index - 1 : m_prefs->GetNumUsers() - 1;
    SetCurrentUser(next);
}

bool CGameApplication::IsNameInUse(TString name)
{
    const int users = m_prefs->GetNumUsers();
    for (int i = 0; i < users; ++i)
    {
        if (GetUserName(i) == name)
            return true;
    }
    return false;
}

// A pop that leaves the same window on top (one the manager will not pop) ends the loop.
void CGameApplication::QuitToMainMenu()
{
    TWindowManager* windows = TWindowManager::Instance();
    if (!windows)
        return;
    TModalWindow* top = windows->GetTopModal();
    // A modal window without a parent ends the walk and stays open. CFade::OpenTarget stops
    // sooner, at a child of the root window as well.
    while (top && top->GetParent())
    {
        windows->DoPopModal(top->GetIdText());
        TModalWindow* next = windows->GetTopModal();
        if (next == top)
            return;
        top = next;
    }
}

void CGameApplication::LogHighScore(int score)
{
    m_hiscores->AddScore(score, false, TString());
    if (TGameState* store = TGameState::Instance())
        store->SetStateInt("LastGameHiScore", score);
}

int CGameApplication::GetStoryScore()
{
    return StoryScore::Score(StoryScore::GetPlayTime(*m_prefs), StoryScore::GetHintsUsed(*m_prefs));
}

void CGameApplication::PlayMusic(TString name)
{
    qlCAudioManagerKV* audio = qlCAudioManagerKV::GetInstance();
    audio->StopAll();
    // A fade to black leaves the master volume at 0, driven there by CFade, so music started after
    // it would be silent without this call.
    RestoreMasterVolume();
    audio->PlaySound(name, true, true);
}

int CGameApplication::NumMedalsToSubmit()
{
    return m_hiscores->GetNumUnsubmittedMedals();
}

int CGameApplication::NumEarnedMedals()
{
    return m_hiscores->GetNumMedals();
}

TString CGameApplication::GetMedalName(int index)
{
    TString name;
    // The medal getters each ask for one field and pass null for the others; a field that GetMedal
    // does not fill comes back as its empty or zero start value.
    m_hiscores->GetMedal(index, &name, nullptr, nullptr, nullptr);
    return name;
}

int CGameApplication::GetMedalType(int index)
{
    int modeMedal = 0;
    m_hiscores->GetMedal(index, nullptr, &modeMedal, nullptr, nullptr);
    return modeMedal;
}

TString CGameApplication::GetMedalGameMode(int index)
{
    TString mode;
    m_hiscores->GetMedal(index, nullptr, nullptr, &mode, nullptr);
    return mode;
}

TString CGameApplication::GetMedalGameData(int index)
{
    TString data;
    m_hiscores->GetMedal(index, nullptr, nullptr, nullptr, &data);
    return data;
}

TString CGameApplication::GetKVGameModeName(int index)
{
    return NameAt(GameStrings::kGameModeNames, index);
}

TString CGameApplication::GetKVMedalName(int index)
{
    return NameAt(GameStrings::kMedalNames, index);
}

} // namespace HV50

/*
 * Links the player dialog's Lua script with the preferences. Names go out through a call of the
 * script's UpdatePlayerChoices, and the choice comes back by looking at which toggle button is on.
 * The button's number serves directly as the player's index in the preferences.
 */
#include "game/app/TChoosePlayer.h"

#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TButton.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "game/app/CGameApplication.h"
#include "game/app/FindWindow.h"
#include "game/app/GameStartup.h"
#include "game/app/ObjectLuaGlobals.h"
#include "game/framework/qlIPrefsDB.h"

#include <algorithm>
#include <lua.hpp>

namespace HV50
{
namespace
{

qlIPrefsDB* Prefs()
{
    CGameApplication* game = GetGameApplication();
    return game ? game->GetPrefsDB().get() : nullptr;
}

} // namespace

// The three globals exist exactly as long as m_globals, which cuts them from this window when it
// is destroyed.
TChoosePlayer::TChoosePlayer()
    : m_globals(std::make_unique<ObjectLuaGlobals>(
          this,
          std::initializer_list<ObjectLuaGlobals::TGlobal>{
              {"SetPlayerChoices", ObjectLuaGlobals::Thunk<&TChoosePlayer::SetPlayerChoices>()},
              {"GetCurrentSelectedUser", ObjectLuaGlobals::Thunk<&TChoosePlayer::GetCurrentSelectedUser>()},
              {"GetSelectedPlayerName", ObjectLuaGlobals::Thunk<&TChoosePlayer::GetSelectedPlayerName>()}}))
{
}

// Defined here because the header only declares ObjectLuaGlobals, and unique_ptr needs the
// complete type to delete it.
TChoosePlayer::~TChoosePlayer() = default;

void TChoosePlayer::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    SetPlayerChoices();
}

void TChoosePlayer::SetPlayerChoices()
{
    qlIPrefsDB* prefs = Prefs();
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    if (!prefs || !script)
        return;
    const int count = prefs->GetNumUsers();
    const int current = prefs->GetCurrentUser();
    lua_State* state = script->GetState();
    const int top = lua_gettop(state);
    GetGlobalRaw(state, "UpdatePlayerChoices");
    lua_pushnumber(state, current);
    lua_pushnumber(state, count);
    // The script gets the full count but at most ten names: 12 players give a count of 12 and a
    // list of 10.
    const int shown = std::min(count, kMaxShown);
    lua_createtable(state, shown, 0);
    for (int i = 0; i < shown; ++i)
    {
        const TString name = prefs->GetString("name", TString(), i);
        lua_pushlstring(state, name.c_str(), static_cast<size_t>(name.ByteLength()));
        // Lua lists start at 1, so player 0 lands in entry 1.
        lua_rawseti(state, -2, i + 1);
    }
    // A missing or failing function is reported by the script layer; the dialog goes on.
    script->RunFunction(3, 0);
    // Puts the stack back to its height on entry, whatever the call left there.
    lua_settop(state, top);
}

int TChoosePlayer::GetCurrentSelectedUser()
{
    for (int n = 0; n < kMaxShown; ++n)
    {
        const TButton* button = FindChildOfKind<TButton>(*this, TString::Printf("button%d", n));
        if (button && button->IsOn())
            return n;
    }
    // The same answer as for button0, so a caller cannot tell no selection from the first player.
    return 0;
}

TString TChoosePlayer::GetSelectedPlayerName()
{
    qlIPrefsDB* prefs = Prefs();
    return prefs ? prefs->GetString("name", TString(), GetCurrentSelectedUser()) : TString();
}

} // namespace HV50

#pragma once

struct lua_State;

namespace HV50
{

// Sets the store's Lua globals in the state: GetState(key), _SetState(key, value),
// QueryMuteGame(), QueryRestartMode() and QueryJumpToMenu(). Each reaches the store of the
// moment; without one they answer nothing (GetState: empty text, the questions: false).
void RegisterGameStateGlobals(lua_State* state);

} // namespace HV50

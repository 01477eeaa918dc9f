#pragma once

#include "core/ui/LuaBinding.h"

#include <initializer_list>
#include <vector>

struct lua_State;

namespace HV50
{

// Lua globals bound to one object, in the window script's main state. A script may keep such a
// function past the object's end (in a local, a table): once the object has gone, a call of it
// fails with a script error and never reaches the object.
class ObjectLuaGlobals
{
public:
    struct TGlobal
    {
        const char* name;
        lua_CFunction thunk;
    };

    // Registers the globals for the object; nothing without a window script.
    ObjectLuaGlobals(void* object, std::initializer_list<TGlobal> globals);
    // Sets to nil the globals that still belong to the object (a newer object may have taken a
    // name over), and cuts every function made for it from the object.
    ~ObjectLuaGlobals();
    ObjectLuaGlobals(const ObjectLuaGlobals&) = delete;
    ObjectLuaGlobals& operator=(const ObjectLuaGlobals&) = delete;

    template <auto Operation> static constexpr lua_CFunction Thunk()
    {
        return &LuaBinding::TThunk<Operation>::Call;
    }

private:
    // The function a global holds: calls the operation while the object lives.
    static int CallWhileObjectLives(lua_State* state);

    void* m_object;
    lua_State* m_state = nullptr;
    std::vector<TGlobal> m_globals;
    // The registry's references to the functions made for the object.
    std::vector<int> m_functions;
};

} // namespace HV50

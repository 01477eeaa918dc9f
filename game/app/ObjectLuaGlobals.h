#pragma once

#include "core/ui/LuaBinding.h"

#include <initializer_list>
#include <vector>

struct lua_State;

namespace HV50
{

// Lua globals bound to one object, in the window script's main state: each a closure whose
// upvalue is the object.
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
    // Sets to nil the globals that still belong to the object: a newer object may have taken a
    // name over.
    ~ObjectLuaGlobals();
    ObjectLuaGlobals(const ObjectLuaGlobals&) = delete;
    ObjectLuaGlobals& operator=(const ObjectLuaGlobals&) = delete;

    template <auto Operation> static constexpr lua_CFunction Thunk()
    {
        return &LuaBinding::TThunk<Operation>::Call;
    }

private:
    void* m_object;
    lua_State* m_state = nullptr;
    std::vector<TGlobal> m_globals;
};

} // namespace HV50

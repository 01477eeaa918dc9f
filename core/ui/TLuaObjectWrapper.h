#pragma once

struct lua_State;

namespace HV50
{

// Keeps one Lua value alive for engine code: the value sits in the Lua registry under a light
// userdata key equal to the wrapper's address for exactly the life of the wrapper. A wrapper
// must be destroyed while its state is open.
class TLuaObjectWrapper
{
public:
    // Anchors the value on top of the stack and pops it.
    explicit TLuaObjectWrapper(lua_State* state);
    virtual ~TLuaObjectWrapper();
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;

    // Pushes the value onto the given stack, which must belong to the same Lua state (any of its
    // coroutines).
    void Push(lua_State* state) const;
    // The state's main thread: it outlives every coroutine the value may have come from.
    lua_State* GetState() const { return m_state; }

protected:
    // Anchors the same value as other under this wrapper's own key; classes whose values may be
    // shared make it public.
    TLuaObjectWrapper(const TLuaObjectWrapper& other);

private:
    lua_State* m_state;
};

} // namespace HV50

#include "core/ui/TLuaThread.h"

#include "core/ui/TLuaObjectWrapper.h"

#include <lua.hpp>

namespace HV50
{

// lua_newthread leaves the coroutine on the parent's stack, where the anchor takes it from.
TLuaThread::TLuaThread(lua_State* parent)
    : TScript(TCoroutineState{lua_newthread(parent)}), m_anchor(std::make_unique<TLuaObjectWrapper>(parent))
{
}

TLuaThread::~TLuaThread()
{
    FlushPending();
}

} // namespace HV50

#pragma once

#include "core/ui/TScript.h"

#include <memory>

namespace HV50
{

class TLuaObjectWrapper;

// A script's coroutine: a Lua coroutine of the script's state, sharing its globals. The
// registry anchors the coroutine for the life of this object; deleting it, even while the
// coroutine waits, lets the collector take the coroutine and everything only it refers to.
class TLuaThread : public TScript
{
public:
    // The coroutine is made from the parent state and starts empty: push a function onto
    // GetState() and Resume to run it.
    explicit TLuaThread(lua_State* parent);
    ~TLuaThread() override;

    bool IsThread() const override { return true; }

private:
    std::unique_ptr<TLuaObjectWrapper> m_anchor;
};

} // namespace HV50

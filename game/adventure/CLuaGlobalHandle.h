#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace HV50
{

// A Lua global of the window system's state that calls one operation of a live object. The
// global holds only a number; the handle maps it to the operation while the handle lives, so a
// call after the object has gone logs one line and does nothing.
class CLuaGlobalHandle
{
public:
    CLuaGlobalHandle() = default;
    ~CLuaGlobalHandle();
    CLuaGlobalHandle(const CLuaGlobalHandle&) = delete;
    CLuaGlobalHandle& operator=(const CLuaGlobalHandle&) = delete;

    // Stores the global under the name, over whatever it held; an earlier binding of this handle
    // stops answering. Nothing is stored while no window script exists.
    void Bind(const char* name, std::function<void()> operation);
    // Stops this handle's global from reaching the operation (the global itself stays).
    void Release();

    // Sets the global to nil.
    static void Clear(const char* name);

private:
    std::uint64_t m_id = 0;
};

} // namespace HV50

/*
 * Runs script code in one Lua state and keeps the coroutine that such a run may leave waiting.
 * Source texts and compiled scripts pass through LoadChunk to RunFunction, which offers the call
 * to a waiting coroutine or makes it through CallProtected; a function handed back goes to
 * StartThread, and Animate resumes that coroutine later. Scripts nest through m_thread: GetState
 * finds the innermost stack, and Runner picks the main stack while that one waits. Call depth,
 * limits, error handler and the stopped flag are read from the script that created the state,
 * found by Creator, so its coroutines share them.
 */
#include "core/ui/TScript.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaFileLoader.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptCallDepth.h"
#include "core/ui/ScriptSupportGlobals.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaObjectWrapper.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TLuaThread.h"
#include "core/ui/TScriptCode.h"
#include "core/ui/TScriptLimits.h"

#include <algorithm>
#include <cstdlib>
#include <lua.hpp>
#include <string_view>

namespace HV50
{

namespace
{

// Lua puts the module name in place of each "?" and tries the templates from left to right:
// require "a" looks for a.lua, then scripts/a.lua, then the two parent directories.
constexpr char DefaultScriptPath[] = "?.lua;scripts/?.lua;../?.lua;../../?.lua";

// Registry keys, by address: the creating script and the state's main thread.
char g_scriptKey;
char g_mainThreadKey;

// A missing entry reads as nil, for which lua_touserdata gives null. The stack height is the same
// afterwards.
void* RegistryPointer(lua_State* state, void* key)
{
    lua_pushlightuserdata(state, key);
    lua_rawget(state, LUA_REGISTRYINDEX);
    void* value = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return value;
}

// The error handler of the engine's script calls: the global _ALERT reports the error. A call
// the limits stopped is reported here natively, since Lua runs the handler of an error raised by
// the limits' hook with hooks blocked, where script code would run unwatched.
int ReportingErrorHandler(lua_State* state)
{
    const TScriptLimits* limits = TScriptLimits::Of(state);
    // Returning no value makes the error value nil; ErrorText turns that into an empty text, and
    // ReportError then stays silent.
    if (limits != nullptr && limits->IsStopping())
        return limits->IsStoppedAtStart() ? 0 : LuaAlert(state);
    GetGlobalRaw(state, "_ALERT");
    // When _ALERT is still the engine's own function, it is called directly instead of through
    // Lua. lua_tocfunction gives null for a function written in Lua, so a script's replacement
    // takes the lua_call below.
    if (!lua_isfunction(state, -1) || lua_tocfunction(state, -1) == &LuaBinding::Counted<&LuaAlert>)
    {
        lua_pop(state, 1);
        return LuaAlert(state);
    }
    // Puts _ALERT under the message, which becomes its argument. Its one result replaces the
    // message as the error value that lua_pcall leaves.
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// Leaves the value on the stack. lua_isstring accepts numbers too, so 12 gives "12", while nil or
// a table gives an empty text.
TString ErrorText(lua_State* state)
{
    const char* text = lua_isstring(state, -1) ? lua_tostring(state, -1) : nullptr;
    return text ? TString(text) : TString();
}

} // namespace

// The engine's side of a script call: what the script runs is watched inside it (CallProtected,
// Resume), while the engine's own work around it passes the memory cap.
class TScript::TCallEntry
{
public:
    explicit TCallEntry(const TScript& script)
        : m_creator(script.Creator()), m_work(m_creator ? m_creator->m_limits.get() : nullptr)
    {
        if (!m_creator)
            return;
        // The flush must come before the count goes up, since FlushPending does nothing while
        // m_callDepth is above 0. In a nested call the count is already 1 or more, so the objects
        // the outer call may still read survive.
        m_creator->FlushPending();
        ++m_creator->m_callDepth;
        if (m_creator->m_limits)
            m_creator->m_limits->Enter();
    }
    ~TCallEntry()
    {
        if (!m_creator)
            return;
        --m_creator->m_callDepth;
        if (m_creator->m_limits)
            m_creator->m_limits->Leave();
    }
    TCallEntry(const TCallEntry&) = delete;
    TCallEntry& operator=(const TCallEntry&) = delete;

private:
    // Declared before m_work, whose initializer reads it. m_work is also destroyed after the
    // destructor's body, so Leave still runs as engine work.
    TScript* m_creator;
    TScriptLimits::TEngineWork m_work;
};

TScript::TScript(lua_State* state) : m_state(state ? state : luaL_newstate()), m_ownsState(state == nullptr)
{
    Stop();
    if (!m_state)
    {
        Log("TScript: out of memory for a Lua state");
        std::abort();
    }
    // A borrowed state gets no registry entries, limits or handler from this script. If another
    // script made it, Creator finds that one.
    if (m_ownsState)
    {
        // The limits are set up before the libraries are opened, so what those allocate already
        // comes under them.
        m_limits = std::make_unique<TScriptLimits>(m_state);
        lua_pushlightuserdata(m_state, &g_scriptKey);
        lua_pushlightuserdata(m_state, this);
        lua_rawset(m_state, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(m_state, &g_mainThreadKey);
        lua_pushthread(m_state);
        lua_rawset(m_state, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(m_state, this);
        SetGlobalRaw(m_state, "_SCRIPT");
        lua_pushcfunction(m_state, &ReportingErrorHandler);
        m_errorHandler = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
    OpenScriptLibraries(m_state, NoJit());
    DefineSupportGlobals(m_state);
    SetScriptPath(DefaultScriptPath);
}

TScript::TScript(TCoroutineState coroutine) : m_state(coroutine.state), m_ownsState(false)
{
    Stop();
}

TScript::~TScript()
{
    // The coroutine goes first, while the Lua state it belongs to is still open.
    m_thread.reset();
    if (m_ownsState)
    {
        // With a count above 0 FlushPending would return early and leave the wrappers to be
        // destroyed with the members, after lua_close.
        m_callDepth = 0;
        FlushPending();
        lua_gc(m_state, LUA_GCCOLLECT, 0);
        if (m_limits)
            m_limits->HandBackAllocator();
        lua_close(m_state);
    }
}

bool TScript::NoJit()
{
    static const bool noJit = GetSettingBool("nojit");
    return noJit;
}

TScript* TScript::FromState(lua_State* state)
{
    return static_cast<TScript*>(RegistryPointer(state, &g_scriptKey));
}

TScript* TScript::Creator() const
{
    // A state this script made names it in its registry; the lookup is left for the others.
    return m_ownsState ? const_cast<TScript*>(this) : FromState(m_state);
}

// The coroutines of a state share its registry, so the entry is found from whichever of them is
// passed in.
lua_State* TScript::MainStateOf(lua_State* state)
{
    lua_pushlightuserdata(state, &g_mainThreadKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    lua_State* main = lua_tothread(state, -1);
    lua_pop(state, 1);
    return main ? main : state;
}

lua_State* TScript::GetState() const
{
    const TScript* script = this;
    while (script->m_thread)
        script = script->m_thread.get();
    return script->m_state;
}

// The result can differ from GetState(), so callers move values between the two with lua_xmove,
// which does nothing when both are the same stack.
lua_State* TScript::Runner() const
{
    return IsSuspended() ? MainStateOf(m_state) : GetState();
}

bool TScript::IsSuspended() const
{
    return lua_status(GetState()) == LUA_YIELD;
}

bool TScript::IsResuming() const
{
    for (const TScript* script = this; script; script = script->m_thread.get())
        if (script->m_resuming)
            return true;
    return false;
}

std::unique_ptr<TLuaThread> TScript::NewThread()
{
    const TScriptLimits::TEngineWork work(TScriptLimits::Of(m_state));
    return std::make_unique<TLuaThread>(m_state);
}

void TScript::EndThread()
{
    // Deleting a coroutine that is being resumed would take away the stack that lua_resume is
    // still running on.
    if (m_thread && !m_thread->IsResuming())
        m_thread.reset();
}

bool TScript::Animate()
{
    const int result = Resume(0);
    if (result != LUA_YIELD || !IsSuspended())
    {
        Stop();
        EndThread();
    }
    return true;
}

std::optional<int> TScript::InjectFunction()
{
    lua_pop(GetState(), 1);
    return std::nullopt;
}

int TScript::Resume(int nargs)
{
    const TCallEntry entry(*this);
    if (IsResuming())
    {
        // Resuming from inside the coroutine would wreck the stack it runs on.
        lua_pop(GetState(), nargs);
        Log("TScript::Resume: the coroutine is running already");
        return LUA_ERRRUN;
    }
    if (m_thread)
    {
        // The call goes down the chain until it reaches the innermost coroutine, whose own
        // m_thread is empty. On the way back a level that did not yield is deleted by its owner.
        const int result = m_thread->Resume(nargs);
        if (result != LUA_YIELD)
            m_thread.reset();
        return result;
    }
    if (!IsThread())
    {
        lua_pop(m_state, nargs);
        return 0;
    }
    const TScriptCallDepth depth(m_state);
    if (depth.IsRefused())
    {
        // The coroutine's function is not popped: the caller ends the coroutine for the error.
        TScriptCallDepth::Refuse(m_state, nargs - 1);
        return LUA_ERRRUN;
    }
    m_resuming = true;
    int result;
    {
        TScriptLimits* limits = TScriptLimits::Of(m_state);
        const TScriptLimits::TWatchedCall call(limits);
        result = lua_resume(m_state, nargs);
        // A yield counts as success here, so a coroutine that waits clears the stopped flag.
        NoteCallEnd(Creator(), limits, result == LUA_YIELD ? 0 : result);
    }
    m_resuming = false;
    // lua_resume takes no error handler. The message is still on top of the dead coroutine's stack
    // and is reported from there.
    if (result != 0 && result != LUA_YIELD)
        LuaAlert(m_state);
    return result;
}

int TScript::PushErrorHandler(lua_State* state, int nargs)
{
    const TScript* creator = Creator();
    if (creator != nullptr && creator->m_errorHandler > 0)
        lua_rawgeti(state, LUA_REGISTRYINDEX, creator->m_errorHandler); // made once per state
    else
        lua_pushcfunction(state, &ReportingErrorHandler);
    // With the function at 5 and two arguments at 6 and 7, the handler is pushed at 8 and 8 - 2 -
    // 1 gives 5. The insert moves the function to 6 and the arguments to 7 and 8.
    const int handler = lua_gettop(state) - nargs - 1;
    lua_insert(state, handler);
    return handler;
}

int TScript::CallProtected(lua_State* state, int nargs, int nresults)
{
    const TScriptCallDepth depth(state);
    if (depth.IsRefused())
        return TScriptCallDepth::Refuse(state, nargs);
    const int handler = PushErrorHandler(state, nargs);
    TScript* creator = Creator();
    TScriptLimits* limits = creator ? creator->m_limits.get() : TScriptLimits::Of(state);
    const TScriptLimits::TWatchedCall call(limits);
    const int result = lua_pcall(state, nargs, nresults, handler);
    // The results, or the one error message, lie above the handler; removing it lets them slide
    // down to where the function was.
    lua_remove(state, handler);
    NoteCallEnd(creator, limits, result);
    return result;
}

void TScript::NoteCallEnd(TScript* creator, const TScriptLimits* limits, int result)
{
    // Each call end overwrites the flag, so a success clears it. It is kept in the creator so that
    // a coroutine and its owner read the same answer.
    if (creator != nullptr)
        creator->m_callStopped = result != 0 && limits != nullptr && limits->IsStopping();
}

bool TScript::CallWasStopped() const
{
    const TScript* creator = Creator();
    return creator != nullptr && creator->m_callStopped;
}

std::optional<int> TScript::OfferToCoroutine(int nargs, int nresults)
{
    // The function and its arguments become one closure, built on the main stack.
    lua_State* state = GetState();
    lua_State* main = MainStateOf(m_state);
    lua_xmove(state, main, nargs + 1);
    GetGlobalRaw(main, "GetClosure");
    // With two arguments the stack reads f, a, b, GetClosure; inserting at -4 gives GetClosure, f,
    // a, b, a call with three arguments.
    lua_insert(main, -(nargs + 2));
    if (CallProtected(main, nargs + 1, 1) != 0 || !lua_isfunction(main, -1))
    {
        // Without GetClosure (a script may have replaced it) the call cannot be deferred.
        lua_pop(main, 1);
        // The nil takes the closure's place. RunFunction then calls it without arguments, and that
        // call fails as an ordinary script error.
        lua_pushnil(state);
        return std::nullopt;
    }
    // Kept to be pushed again when InjectFunction declines it (InjectFunction pops it).
    TLuaFunction closure(main);
    closure.Push(state);
    if (const std::optional<int> result = InjectFunction())
    {
        // The deferred call has no result yet, so a caller that asked for one finds nil.
        if (*result == 0 && nresults == 1)
            lua_pushnil(GetState());
        return result;
    }
    closure.Push(GetState());
    return std::nullopt;
}

int TScript::RunFunction(int nargs, int nresults)
{
    const TCallEntry entry(*this);
    // A call handed over cannot give back real results, so one that wants several is made at once
    // on the main stack.
    if (IsSuspended() && nresults <= 1)
    {
        if (const std::optional<int> result = OfferToCoroutine(nargs, nresults))
            return *result;
        // What is on the stack now is the closure, which already holds the arguments.
        nargs = 0;
    }
    // The results go back to the stack the caller works on.
    lua_State* state = GetState();
    lua_State* runner = Runner();
    lua_xmove(state, runner, nargs + 1);
    // The height below the function, so whatever lies above it after the call is the outcome. With
    // 3 values, the function and 2 arguments the top is 6 and base is 3; one result makes the top
    // 4, and 4 - 3 = 1 value moves back.
    const int base = lua_gettop(runner) - nargs - 1;
    const int result = CallProtected(runner, nargs, nresults);
    lua_xmove(runner, state, lua_gettop(runner) - base);
    if (result != 0)
    {
        if (nresults > 1)
            Log(TString::Printf(
                "TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", nresults,
                result));
        return result;
    }
    // Coroutines are started from a script that is neither one itself nor has one waiting or
    // running. In the other cases the function stays on the stack as a plain result.
    if (nresults == 1 && !IsThread() && !IsSuspended() && !IsResuming() && lua_isfunction(state, -1))
        StartThread();
    return 0;
}

void TScript::StartThread()
{
    if (GetLateness() == -1)
        SetInterval(0, 1);
    m_thread.reset();
    std::unique_ptr<TLuaThread> thread = NewThread();
    lua_xmove(m_state, thread->m_state, 1);
    // Must be set before Resume, which finds the coroutine through m_thread and deletes it at once
    // if it ends without waiting.
    m_thread = std::move(thread);
    Resume(0);
}

int TScript::LoadChunk(const char* bytes, size_t size, const char* name, const char* mode)
{
    // Clears the stopped flag of the call before. Otherwise a text that fails to parse would look
    // like a stopped call, and ReportError would skip LuaErrorMessage.
    NoteCallEnd(Creator(), nullptr, 0);
    lua_State* runner = Runner();
    // Texts may come from a script: they pass the loaders' gate. Compiled code is the engine's own.
    const bool text = std::string_view(mode) == "t";
    const int status = text ? LoadScriptSource(runner, bytes, size, name)
                            : luaL_loadbufferx(runner, bytes, size, name, mode);
    lua_xmove(runner, GetState(), 1);
    return status;
}

void TScript::ReportError(const TString& text, const char* phase)
{
    // The message is read but not popped; DoLuaString removes it afterwards with DropFailure.
    const TString error = ErrorText(GetState());
    if (error.IsEmpty())
        return;
    const TString message = TString::Printf("Lua Error: %s\n\twhen %s", error.c_str(), phase);
    Log(TString::Printf("DoLuaString %s %s", text.c_str(), message.c_str()));
    // A stopped script gets no more time, also not in its error hook.
    if (CallWasStopped())
        return;
    lua_State* runner = Runner();
    GetGlobalRaw(runner, "LuaErrorMessage");
    if (lua_isnil(runner, -1))
    {
        lua_pop(runner, 1);
        return;
    }
    lua_pushstring(runner, message.c_str());
    if (CallProtected(runner, 1, 0) != 0)
        lua_pop(runner, 1);
}

void TScript::CallAlert(const TString& message)
{
    lua_State* runner = Runner();
    GetGlobalRaw(runner, "_ALERT");
    lua_pushstring(runner, message.c_str());
    if (!lua_isfunction(runner, -2))
    {
        // A script that dropped _ALERT still has its failures in the log.
        LuaAlert(runner);
        lua_pop(runner, 2);
        return;
    }
    // Not made through CallProtected, whose handler would call _ALERT again for an error raised in
    // _ALERT itself.
    if (TScriptLimits::CallWatched(runner, 1, 0, 0) != 0)
        lua_pop(runner, 1);
}

bool TScript::DoLuaString(const TString& text, int length, int nresults)
{
    lua_State* state = GetState();
    const int base = lua_gettop(state);
    // A length beyond the end is cut to the text: 10 for a text of 4 bytes gives 4.
    const int size = length < 0 ? text.ByteLength() : std::min(length, text.ByteLength());
    const char* phase = "running";
    if (LoadChunk(text.c_str(), static_cast<size_t>(size), text.c_str(), "t") != 0)
        phase = "parsing";
    else if (RunFunction(0, nresults != 0 ? nresults : 1) == 0)
    {
        if (nresults == 0 && GetState() == state)
            lua_settop(state, base);
        return true;
    }
    ReportError(text, phase);
    DropFailure(state, base);
    return false;
}

void TScript::DropFailure(lua_State* state, int base)
{
    lua_State* now = GetState();
    if (now == state)
        lua_settop(state, base);
    else
        lua_pop(now, 1);
}

bool TScript::RunScriptFile(const TString& file)
{
    if (file.IsEmpty() || !FileExists(file))
        return false;
    TString errorText;
    const std::shared_ptr<TScriptCode> code = LoadScriptCode(file, &errorText);
    if (!code)
    {
        CallAlert(errorText);
        return false;
    }
    return RunScriptCode(*code, file);
}

bool TScript::RunScriptCode(const TScriptCode& code, const TString& chunkName)
{
    lua_State* state = GetState();
    const int base = lua_gettop(state);
    if (LoadChunk(code.GetCode().data(), code.GetCode().size(), chunkName.c_str(), "bt") != 0)
    {
        CallAlert(ErrorText(state));
        lua_settop(state, base);
        return false;
    }
    // The single result lets a script file start a coroutine by returning a function, as a text
    // does.
    const int result = RunFunction(0, 1);
    if (result != 0)
    {
        Log(TString::Printf("Failed to run script %s: %d", chunkName.c_str(), result));
        DropFailure(state, base);
        return false;
    }
    // A coroutine that waits keeps the stack it was started from as it is.
    if (GetState() == state)
        lua_settop(state, base);
    return true;
}

void TScript::SetScriptPath(const TString& path)
{
    // Compares with the path last set through this object, not with the current package.path.
    if (path == m_scriptPath)
        return;
    m_scriptPath = path;
    lua_State* runner = Runner();
    GetGlobalRaw(runner, LUA_LOADLIBNAME);
    if (lua_istable(runner, -1))
    {
        lua_pushliteral(runner, "path");
        lua_pushstring(runner, path.c_str());
        lua_rawset(runner, -3);
    }
    lua_pop(runner, 1);
}

std::unique_ptr<TLuaTable> TScript::GetGlobalTable(const TString& name)
{
    lua_State* runner = Runner();
    GetGlobalRaw(runner, name.c_str());
    if (!lua_istable(runner, -1))
    {
        lua_pop(runner, 1);
        return nullptr;
    }
    // The table is still on top of the runner's stack when the TLuaTable is constructed from it.
    return std::make_unique<TLuaTable>(runner);
}

void TScript::SetGlobalString(const TString& name, const TString& value)
{
    lua_State* runner = Runner();
    lua_pushstring(runner, value.c_str());
    SetGlobalRaw(runner, name.c_str());
}

TString TScript::PopString()
{
    lua_State* state = GetState();
    const TString text = ErrorText(state);
    lua_pop(state, 1);
    return text;
}

double TScript::PopNumber()
{
    lua_State* state = GetState();
    // lua_tonumber also converts numeric text, and gives 0 for what it cannot convert.
    const double number = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return number;
}

TColor TScript::PopColor()
{
    lua_State* state = GetState();
    float channels[4] = {};
    if (lua_istable(state, -1))
    {
        for (int i = 0; i < 4; ++i)
        {
            // Each channel pushed so far puts the table one place deeper: at i = 2 two channels
            // lie above it, so it is at -3. A value that is no table skips this and gives four
            // zeros.
            lua_rawgeti(state, -1 - i, i + 1);
            channels[i] = static_cast<float>(lua_tonumber(state, -1));
        }
        lua_pop(state, 4);
    }
    lua_pop(state, 1);
    return TColor(channels[0], channels[1], channels[2], channels[3]);
}

bool TScript::PopBool(lua_State* state)
{
    bool flag = false;
    // Switches on the exact type because lua_toboolean would count the number 0 and any text as
    // true.
    switch (lua_type(state, -1))
    {
    case LUA_TNIL:
        break;
    case LUA_TBOOLEAN:
        flag = lua_toboolean(state, -1) != 0;
        break;
    case LUA_TNUMBER:
        flag = lua_tonumber(state, -1) != 0;
        break;
    case LUA_TSTRING:
        Log(TString::Printf("PopBool used on lua string %s", lua_tostring(state, -1)));
        break;
    default:
        Log(TString::Printf("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
                            lua_type(state, -1)));
        return false;
    }
    lua_pop(state, 1);
    return flag;
}

void TScript::AddPendingDelete(std::unique_ptr<TLuaObjectWrapper> object)
{
    m_pending.push_back(std::move(object));
}

void TScript::FlushPending()
{
    TScript* creator = Creator();
    // Engine code called from a running script may still read what is pending.
    if (!creator || creator->m_callDepth > 0 || creator->m_pending.empty())
        return;
    std::vector<std::unique_ptr<TLuaObjectWrapper>> pending;
    // The list is emptied before the objects go, so one that queues another while being destroyed
    // adds to m_pending and not to the vector being walked. The new entry waits for the next
    // flush.
    pending.swap(creator->m_pending);
    for (std::unique_ptr<TLuaObjectWrapper>& object : pending)
        object.reset();
}

} // namespace HV50

#include "core/ui/TScriptLimits.h"

#include "compat/TerminationSignals.h"
#include "core/base/Log.h"
#include "core/base/TString.h"

#include <algorithm>
#include <ctime>
#include <lua.hpp>

namespace HV50
{

namespace
{

// Read by every script call. The limits are a second and more: the coarse clock (a tick of a
// few ms) serves them and costs a fraction of the precise one.
std::int64_t SteadyMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TScriptLimits::TClock g_clock = &SteadyMilliseconds;
std::size_t g_memoryLimit = TScriptLimits::DefaultMemoryLimit;
std::int64_t g_timeLimitMs = TScriptLimits::DefaultTimeLimitMs;

// Lua ends the program after this returns. Nothing should get here; if something does, the log
// says what.
int OnPanic(lua_State* state)
{
    const char* message = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)";
    Log(TString::Printf("TScript: a Lua error outside any protected call ends the program: %s", message));
    return 0;
}

} // namespace

TScriptLimits::TScriptLimits(lua_State* state)
    : m_state(state), m_allocate(lua_getallocf(state, &m_allocatorData)),
      m_used(static_cast<std::size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0)),
      m_memoryLimit(g_memoryLimit), m_timeLimitMs(g_timeLimitMs)
{
    lua_setallocf(state, &Allocate, this);
    lua_sethook(state, &OnCount, LUA_MASKCOUNT, InstructionsPerCheck);
    lua_atpanic(state, &OnPanic);
}

TScriptLimits* TScriptLimits::Of(lua_State* state)
{
    void* self = nullptr;
    return lua_getallocf(state, &self) == &Allocate ? static_cast<TScriptLimits*>(self) : nullptr;
}

void TScriptLimits::SetClock(TClock clock)
{
    g_clock = clock ? clock : &SteadyMilliseconds;
}

void TScriptLimits::SetLimits(std::size_t memoryBytes, std::int64_t timeMs)
{
    g_memoryLimit = memoryBytes;
    g_timeLimitMs = timeMs;
}

void TScriptLimits::Enter()
{
    if (m_depth++ > 0)
        return;
    m_started = g_clock();
    m_signalSeen = -1;
}

void TScriptLimits::Leave()
{
    if (--m_depth > 0)
        return;
    if (m_stopping)
    {
        m_stopping = false;
        if (m_failingEveryInstruction)
            lua_sethook(m_state, &OnCount, LUA_MASKCOUNT, InstructionsPerCheck);
        m_failingEveryInstruction = false;
    }
    // Lua does not collect when an allocation fails: what the stopped script left goes now.
    if (m_refused)
    {
        m_refused = false;
        lua_gc(m_state, LUA_GCCOLLECT, 0);
    }
}

TScriptLimits::TWatchedCall::TWatchedCall(TScriptLimits* limits) : m_limits(limits), m_wasCapped(false)
{
    if (!m_limits)
        return;
    m_limits->Enter();
    m_wasCapped = m_limits->m_capped;
    m_limits->m_capped = true;
}

TScriptLimits::TWatchedCall::~TWatchedCall()
{
    if (!m_limits)
        return;
    m_limits->m_capped = m_wasCapped;
    m_limits->Leave();
}

TScriptLimits::TEngineWork::TEngineWork(TScriptLimits* limits)
    : m_limits(limits), m_wasCapped(limits && limits->m_capped)
{
    if (m_limits)
        m_limits->m_capped = false;
}

TScriptLimits::TEngineWork::~TEngineWork()
{
    if (m_limits)
        m_limits->m_capped = m_wasCapped;
}

int TScriptLimits::CallWatched(lua_State* state, int nargs, int nresults, int handler)
{
    const TWatchedCall call(Of(state));
    return lua_pcall(state, nargs, nresults, handler);
}

void* TScriptLimits::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto& limits = *static_cast<TScriptLimits*>(self);
    if (limits.m_capped && newSize > oldSize &&
        newSize - oldSize > limits.m_memoryLimit - std::min(limits.m_used, limits.m_memoryLimit))
    {
        // The call is stopped, as one that ran too long is: a script that caught the memory error
        // would only meet the limit again.
        if (!limits.m_stopping)
        {
            Log(TString::Printf(
                "TScript: the scripts' memory limit of %zu MB is reached; the running script is "
                "stopped",
                limits.m_memoryLimit >> 20));
            limits.BeginStop(TString::Printf("stopped: it reached the scripts' memory limit of %zu MB",
                                             limits.m_memoryLimit >> 20));
        }
        limits.m_refused = true;
        return nullptr;
    }
    void* result = limits.m_allocate(limits.m_allocatorData, block, oldSize, newSize);
    if (result || newSize == 0)
        limits.m_used = limits.m_used - oldSize + newSize;
    return result;
}

void TScriptLimits::BeginStop(const TString& message)
{
    m_stopping = true;
    m_stopMessage = message;
}

TString TScriptLimits::StopReason()
{
    const std::int64_t now = g_clock();
    if (now - m_started > m_timeLimitMs)
        return TString::Printf("ran for more than %d s without waiting",
                               static_cast<int>(m_timeLimitMs / 1000));
    if (TerminationSignal() == 0)
        return TString();
    if (m_signalSeen < 0)
        m_signalSeen = now;
    return now - m_signalSeen >= SignalGraceMs
               ? TString("was still running when the program was asked to end")
               : TString();
}

void TScriptLimits::OnCount(lua_State* state, lua_Debug* where)
{
    void* self = nullptr;
    lua_getallocf(state, &self);
    auto& limits = *static_cast<TScriptLimits*>(self);
    if (limits.m_depth == 0)
        return;
    if (!limits.m_stopping)
    {
        const TString reason = limits.StopReason();
        if (reason.IsEmpty())
            return;
        lua_getinfo(state, "Sl", where);
        Log(TString::Printf("TScript: the script at %s:%d %s; stopped", where->short_src, where->currentline,
                            reason.c_str()));
        limits.BeginStop(TString("stopped: it ") + reason);
    }
    if (!limits.m_failingEveryInstruction)
    {
        // Until the call returns every instruction fails, so that no pcall in the script outlasts the stop.
        limits.m_failingEveryInstruction = true;
        lua_sethook(state, &OnCount, LUA_MASKCOUNT, 1);
    }
    luaL_error(state, "%s", limits.m_stopMessage.c_str());
}

} // namespace HV50

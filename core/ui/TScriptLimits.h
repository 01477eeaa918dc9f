#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <cstdint>

struct lua_State;
struct lua_Debug;

namespace HV50
{

// Keeps one script state from hanging or swamping the game. Its memory is capped: an allocation
// that script code makes past the cap fails as Lua's own out-of-memory does, and the call that
// asked is stopped. A script call that runs past the time limit without waiting, or that still
// runs a moment after the program was asked to end (a termination signal), is stopped with an
// error that names its file and line, and so is all script code it goes on to run until the call
// returns: no pcall outlasts the stop, and no error handler runs script code for it (xpcall's
// handler is guarded, see ScriptSupportGlobals; the engine's own handler is native).
//
// The cap binds only while script code runs (TWatchedCall). The engine's own work on the state,
// between and around script calls (TEngineWork), is never refused for it: an allocation error
// there would reach no protected call, and Lua would end the program.
//
// The calls are watched by an instruction-count hook. Code the JIT compiles never calls hooks, so
// script states run with the JIT engine off, and scripts cannot switch it on (OpenScriptLibraries).
//
// One per script-created state; it must outlive the state (lua_close frees through it).
class TScriptLimits
{
public:
    static constexpr std::size_t DefaultMemoryLimit = std::size_t{256} << 20;
    static constexpr std::int64_t DefaultTimeLimitMs = 10000;
    // How long a call may go on once the program was asked to end.
    static constexpr std::int64_t SignalGraceMs = 1000;
    // Instructions between two looks at the clock.
    static constexpr int InstructionsPerCheck = 1000;

    explicit TScriptLimits(lua_State* state);
    TScriptLimits(const TScriptLimits&) = delete;
    TScriptLimits& operator=(const TScriptLimits&) = delete;

    // The limits of a state (or of one of its coroutines); null for a state without them.
    static TScriptLimits* Of(lua_State* state);

    // Around every script call; the outermost one starts the clock and ends the stop.
    void Enter();
    void Leave();

    // Script code runs for the object's life: the call is timed and its allocations are capped.
    class TWatchedCall
    {
    public:
        explicit TWatchedCall(TScriptLimits* limits);
        ~TWatchedCall();
        TWatchedCall(const TWatchedCall&) = delete;
        TWatchedCall& operator=(const TWatchedCall&) = delete;

    private:
        TScriptLimits* m_limits;
        bool m_wasCapped;
    };
    // The engine works on the state for the object's life, also from inside a script call: its
    // allocations pass the cap.
    class TEngineWork
    {
    public:
        explicit TEngineWork(TScriptLimits* limits);
        ~TEngineWork();
        TEngineWork(const TEngineWork&) = delete;
        TEngineWork& operator=(const TEngineWork&) = delete;

    private:
        TScriptLimits* m_limits;
        bool m_wasCapped;
    };

    // lua_pcall as a watched call: for script code the engine runs outside TScript's calls (a
    // metamethod reached by a lookup, a handler). A plain lua_pcall on a state without limits.
    static int CallWatched(lua_State* state, int nargs, int nresults, int handler);

    // The running call has been stopped; it fails on every instruction until it returns.
    bool IsStopping() const { return m_stopping; }

    // Test seams: the clock in milliseconds, and the limits of states made afterwards.
    using TClock = std::int64_t (*)();
    static void SetClock(TClock clock);
    static void SetLimits(std::size_t memoryBytes, std::int64_t timeMs);

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void OnCount(lua_State* state, lua_Debug* where);
    // Why the running call must stop now, or empty.
    TString StopReason();
    // The running call fails from now on with the message, until it returns.
    void BeginStop(const TString& message);

    lua_State* m_state;
    void* (*m_allocate)(void*, void*, std::size_t, std::size_t);
    void* m_allocatorData;
    std::size_t m_used;
    std::size_t m_memoryLimit;
    bool m_capped = false;  // script code runs: allocations past the limit are refused
    bool m_refused = false; // an allocation was refused since the outermost call began
    std::int64_t m_timeLimitMs;
    int m_depth = 0;
    std::int64_t m_started = 0;
    std::int64_t m_signalSeen = -1;
    bool m_stopping = false;
    bool m_failingEveryInstruction = false; // the hook fails each instruction of the stopped call
    TString m_stopMessage;
};

} // namespace HV50

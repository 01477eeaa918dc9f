#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <pthread.h>

struct lua_State;
struct lua_Debug;

namespace HV50
{

class TScriptTimeBudget;

// Keeps one script state from hanging or swamping the game. Its memory is on the scripts' one
// account (ScriptMemoryAccount), shared with every other script state and with what the engine
// keeps for scripts: an allocation that script code makes past the budget fails as Lua's own
// out-of-memory does, and the call that asked is stopped. A script call that runs on once its
// thread's script calls have used up the time limit of one frame (TScriptTimeBudget), or that
// still runs a moment after the shutdown began (a termination signal or a quit), is stopped with
// an error that names its file and line, and so is every call that starts after that moment (for
// the time limit, until the next frame), and all script code a stopped call goes on to run until
// it returns: no pcall outlasts the stop, and no error handler runs script code for it (xpcall's
// handler is guarded, see ScriptSupportGlobals; the engine's own handler is native).
//
// The budget binds only while script code runs (TWatchedCall), and so it does for what the engine
// keeps for the running script (TScriptGrowthScope): its growth past the budget stops the call as
// an allocation does. The engine's own work on the state, between and around script calls
// (TEngineWork), is counted but never refused: an allocation error there would reach no protected
// call, and Lua would end the program.
//
// A call costs the script nothing while it keeps to the limits: a watcher thread looks at the
// running calls a few times a second, and only for a call that must stop does it have the state's
// owning thread (by a signal, at whatever point it is) set an instruction-count hook, which stops
// the call at its next instruction. Lua hooks slow every instruction down, so none is set
// otherwise. Code the JIT compiles never calls hooks, so script states run with the JIT engine
// off, and scripts cannot switch it on (OpenScriptLibraries).
//
// One per script-created state, made and used on one thread; it must outlive the state (lua_close
// frees through it).
class TScriptLimits
{
public:
    static constexpr std::size_t DefaultMemoryLimit = ScriptMemoryAccount::DefaultBudget;
    static constexpr std::int64_t DefaultTimeLimitMs = 10000;
    // How long script calls may go on, all of them together, once the shutdown has begun (the
    // program was asked to end, or quits): every call still running then, or started later, is
    // stopped.
    static constexpr std::int64_t SignalGraceMs = 1000;
    // Time between two looks of the watcher at the running calls.
    static constexpr int WatchIntervalMs = 50;

    explicit TScriptLimits(lua_State* state);
    ~TScriptLimits();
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
        std::optional<TScriptGrowthScope> m_growth;
    };
    // The engine works on the state for the object's life, also from inside a script call: its
    // allocations, and what it keeps, pass the budget.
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
        std::optional<TScriptGrowthScope> m_growth;
    };

    // Gives the state its own allocator back, just before lua_close: LuaJIT frees the memory its
    // allocator holds only for a state that closes with that allocator. Nothing is capped or
    // counted afterwards.
    void HandBackAllocator();

    // lua_pcall as a watched call: for script code the engine runs outside TScript's calls (a
    // metamethod reached by a lookup, a handler). A plain lua_pcall on a state without limits.
    static int CallWatched(lua_State* state, int nargs, int nresults, int handler);

    // The running call has been stopped; it fails on every instruction until it returns.
    bool IsStopping() const { return m_stopping.load(std::memory_order_relaxed); }
    // It was stopped as it started, its frame's script time used up: one log line speaks for all
    // such calls of a frame, and its error needs no line of its own.
    bool IsStoppedAtStart() const;

    // Test seams: the clock in milliseconds that the watcher reads; the scripts' memory budget (all
    // states together, from now on) and the time limit of states made afterwards.
    using TClock = std::int64_t (*)();
    static void SetClock(TClock clock);
    static void SetLimits(std::size_t memoryBytes, std::int64_t timeMs);

private:
    struct TWatch;
    enum TStopCause : int
    {
        TimeLimit = 1,  // the call alone used up its frame's time
        FrameTime = 2,  // it ran on once its frame's calls together had used it up
        FrameSpent = 3, // it started after that
        Termination = 4,
    };

    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    // A growth script code asked for passes the budget: the running call is stopped.
    void RefuseGrowth();
    static void OnCount(lua_State* state, lua_Debug* where);
    // The watch, started with the first state.
    static TWatch& Watch();
    static void WatchRunningCalls(TWatch* watch);
    // The signal by which the watcher has a thread arm the hook of its states' overdue calls.
    static void OnArmSignal(int signal);
    // The watcher's look at this state (under the watch's lock): whether its running call is
    // found overdue now.
    bool FindOverdue(std::uint64_t look, std::int64_t now, bool shutdownGraceOver);
    // What the log and the error say of a call stopped for the cause.
    TString StopReason(int cause) const;
    // The running call fails from now on with the message, until it returns.
    void BeginStop(const TString& message);
    // Sets or removes the hook that runs on every instruction.
    void Arm();
    void Disarm();

    lua_State* m_state;
    void* (*m_allocate)(void*, void*, std::size_t, std::size_t);
    void* m_allocatorData;
    std::size_t m_used;     // this state's part of the account, given back when it goes
    bool m_capped = false;  // script code runs: allocations past the budget are refused
    bool m_refused = false; // an allocation was refused since the outermost call began
    std::int64_t m_timeLimitMs;
    int m_depth = 0;
    std::uint32_t m_lastCall = 0;
    // Shared with the watcher: the outermost call in progress (0: none), and the call it found
    // overdue, for the cause.
    std::atomic<std::uint32_t> m_runningCall{0};
    std::atomic<std::uint32_t> m_overdueCall{0};
    std::atomic<int> m_overdueCause{0};
    // Shared with the owning thread's signal handler.
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_armed{false};
    TString m_stopMessage;
    // The owning thread, its script time, and the next state it owns.
    pthread_t m_owner;
    TScriptTimeBudget* m_timeBudget;
    TScriptLimits* m_nextOfThread = nullptr;
};

} // namespace HV50

#include "core/ui/TScriptLimits.h"

#include "compat/TerminationSignals.h"
#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/ui/ScriptCallDepth.h"
#include "core/ui/TScriptTimeBudget.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <lua.hpp>
#include <mutex>
#include <thread>
#include <vector>

namespace HV50
{

namespace
{

std::int64_t SteadyMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::atomic<TScriptLimits::TClock> g_clock{&SteadyMilliseconds};
std::int64_t g_timeLimitMs = TScriptLimits::DefaultTimeLimitMs;
// Set by the watcher once the shutdown's grace for script calls is over: from then on every call
// is stopped, also one that starts later, so that any number of them cannot hold the shutdown.
std::atomic<bool> g_shutdownGraceOver{false};

// A termination request or a quit has begun the shutdown.
bool ShutdownUnderway()
{
    return TerminationSignal() != 0 || ShutdownHasBegun();
}

// Has a thread set its states' hooks: the signal interrupts it wherever it is, as Lua allows for
// lua_sethook. Its default action is to be ignored.
constexpr int ArmSignal = SIGURG;

// The states the thread owns, for its handler of the arming signal.
thread_local TScriptLimits* t_statesOfThread = nullptr;

// Keeps the arming signal away from this thread while it changes the hook or its list of states
// itself.
class TArmSignalBlock
{
public:
    TArmSignalBlock()
    {
        sigset_t arming;
        sigemptyset(&arming);
        sigaddset(&arming, ArmSignal);
        pthread_sigmask(SIG_BLOCK, &arming, &m_previous);
    }
    ~TArmSignalBlock() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    TArmSignalBlock(const TArmSignalBlock&) = delete;
    TArmSignalBlock& operator=(const TArmSignalBlock&) = delete;

private:
    sigset_t m_previous;
};

// Lua ends the program after this returns. Nothing should get here; if something does, the log
// says what.
int OnPanic(lua_State* state)
{
    const char* message = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)";
    Log(TString::Printf("TScript: a Lua error outside any protected call ends the program: %s", message));
    return 0;
}

} // namespace

struct TScriptLimits::TWatch
{
    std::mutex lock;
    std::vector<TScriptLimits*> states;
};

TScriptLimits::TScriptLimits(lua_State* state)
    : m_state(state), m_allocate(lua_getallocf(state, &m_allocatorData)),
      m_used(static_cast<std::size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0)),
      m_timeLimitMs(g_timeLimitMs), m_owner(pthread_self()),
      m_timeBudget(&TScriptTimeBudget::OfThisThread())
{
    ScriptMemoryAccount::Take(m_used);
    lua_setallocf(state, &Allocate, this);
    lua_atpanic(state, &OnPanic);
    const TArmSignalBlock block;
    TWatch& watch = Watch();
    const std::lock_guard guard(watch.lock);
    watch.states.push_back(this);
    m_nextOfThread = t_statesOfThread;
    t_statesOfThread = this;
}

TScriptLimits::~TScriptLimits()
{
    ScriptMemoryAccount::GiveBack(m_used);
    const TArmSignalBlock block;
    TWatch& watch = Watch();
    const std::lock_guard guard(watch.lock);
    watch.states.erase(std::find(watch.states.begin(), watch.states.end(), this));
    for (TScriptLimits** link = &t_statesOfThread; *link; link = &(*link)->m_nextOfThread)
        if (*link == this)
        {
            *link = m_nextOfThread;
            break;
        }
}

void TScriptLimits::HandBackAllocator()
{
    lua_setallocf(m_state, m_allocate, m_allocatorData);
}

TScriptLimits::TWatch& TScriptLimits::Watch()
{
    // Made once and never freed: the watcher thread runs for the rest of the process.
    static TWatch* const watch = []
    {
        struct sigaction action
        {
        };
        action.sa_handler = &OnArmSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(ArmSignal, &action, nullptr);
        auto* made = new TWatch;
        std::thread(&WatchRunningCalls, made).detach();
        return made;
    }();
    return *watch;
}

void TScriptLimits::WatchRunningCalls(TWatch* watch)
{
    // When the watcher first saw the shutdown (a termination request or a quit); -1 before.
    std::int64_t shutdownSeen = -1;
    for (std::uint64_t look = 1;; ++look)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(WatchIntervalMs));
        const std::lock_guard guard(watch->lock);
        const std::int64_t now = g_clock.load()();
        if (!ShutdownUnderway())
            shutdownSeen = -1;
        else if (shutdownSeen < 0)
            shutdownSeen = now;
        const bool graceOver = shutdownSeen >= 0 && now - shutdownSeen >= SignalGraceMs;
        g_shutdownGraceOver.store(graceOver, std::memory_order_relaxed);
        for (TScriptLimits* limits : watch->states)
            if (limits->FindOverdue(look, now, graceOver))
                pthread_kill(limits->m_owner, ArmSignal);
    }
}

bool TScriptLimits::FindOverdue(std::uint64_t look, std::int64_t now, bool shutdownGraceOver)
{
    // The thread's time is taken at every look, also while none of its calls runs in this state.
    const TScriptTimeBudget::TVerdict verdict = m_timeBudget->Look(look, now);
    const std::uint32_t call = m_runningCall.load(std::memory_order_acquire);
    if (call == 0)
        return false;
    int cause = 0;
    if (verdict == TScriptTimeBudget::CallOverran)
        cause = TimeLimit;
    else if (verdict == TScriptTimeBudget::FrameOverran)
        cause = FrameTime;
    else if (shutdownGraceOver)
        cause = Termination;
    if (cause == 0)
        return false;
    m_overdueCause.store(cause, std::memory_order_relaxed);
    m_overdueCall.store(call, std::memory_order_release);
    return true;
}

void TScriptLimits::OnArmSignal(int /*signal*/)
{
    const int savedErrno = errno;
    for (TScriptLimits* limits = t_statesOfThread; limits; limits = limits->m_nextOfThread)
    {
        const std::uint32_t call = limits->m_runningCall.load(std::memory_order_relaxed);
        // Armed again at each look while the call runs on unstopped: the interrupted code may
        // have been changing the hook's flags and put back the ones it read.
        if (call != 0 && call == limits->m_overdueCall.load(std::memory_order_acquire) &&
            !limits->IsStopping())
            limits->Arm();
    }
    errno = savedErrno;
}

void TScriptLimits::Arm()
{
    m_armed.store(true, std::memory_order_relaxed);
    lua_sethook(m_state, &OnCount, LUA_MASKCOUNT, 1);
}

void TScriptLimits::Disarm()
{
    const TArmSignalBlock block;
    lua_sethook(m_state, nullptr, 0, 0);
    m_armed.store(false, std::memory_order_relaxed);
}

TScriptLimits* TScriptLimits::Of(lua_State* state)
{
    void* self = nullptr;
    return lua_getallocf(state, &self) == &Allocate ? static_cast<TScriptLimits*>(self) : nullptr;
}

void TScriptLimits::SetClock(TClock clock)
{
    g_clock.store(clock ? clock : &SteadyMilliseconds);
}

void TScriptLimits::SetLimits(std::size_t memoryBytes, std::int64_t timeMs)
{
    ScriptMemoryAccount::SetBudget(memoryBytes);
    g_timeLimitMs = timeMs;
}

void TScriptLimits::Enter()
{
    if (m_depth++ > 0)
        return;
    if (++m_lastCall == 0)
        ++m_lastCall;
    m_timeBudget->EnterCall(m_timeLimitMs);
    m_runningCall.store(m_lastCall, std::memory_order_release);
    // Past the shutdown's grace, or once the frame's script time is used up, a call is stopped at
    // its first instruction, not a look later.
    int cause = 0;
    if (g_shutdownGraceOver.load(std::memory_order_relaxed) && ShutdownUnderway())
        cause = Termination;
    else if (m_timeBudget->IsSpent())
        cause = FrameSpent;
    if (cause != 0)
    {
        m_overdueCause.store(cause, std::memory_order_relaxed);
        m_overdueCall.store(m_lastCall, std::memory_order_release);
        const TArmSignalBlock block;
        Arm();
    }
}

void TScriptLimits::Leave()
{
    if (--m_depth > 0)
        return;
    m_runningCall.store(0, std::memory_order_relaxed);
    m_timeBudget->LeaveCall();
    m_stopping.store(false, std::memory_order_relaxed);
    if (m_armed.load(std::memory_order_relaxed))
        Disarm();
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
    m_growth.emplace([](void* limits) { static_cast<TScriptLimits*>(limits)->RefuseGrowth(); }, m_limits);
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
    if (!m_limits)
        return;
    m_limits->m_capped = false;
    m_growth.emplace();
}

TScriptLimits::TEngineWork::~TEngineWork()
{
    if (m_limits)
        m_limits->m_capped = m_wasCapped;
}

int TScriptLimits::CallWatched(lua_State* state, int nargs, int nresults, int handler)
{
    const TScriptCallDepth depth(state);
    if (depth.IsRefused())
        return TScriptCallDepth::Refuse(state, nargs);
    const TWatchedCall call(Of(state));
    return lua_pcall(state, nargs, nresults, handler);
}

void* TScriptLimits::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto& limits = *static_cast<TScriptLimits*>(self);
    const std::size_t growth = newSize > oldSize ? newSize - oldSize : 0;
    if (growth > 0)
    {
        if (!limits.m_capped)
            ScriptMemoryAccount::Take(growth);
        else if (!ScriptMemoryAccount::TryTake(growth))
        {
            limits.RefuseGrowth();
            return nullptr;
        }
    }
    void* result = limits.m_allocate(limits.m_allocatorData, block, oldSize, newSize);
    if (!result && newSize != 0)
    {
        ScriptMemoryAccount::GiveBack(growth);
        return nullptr;
    }
    if (newSize < oldSize)
        ScriptMemoryAccount::GiveBack(oldSize - newSize);
    limits.m_used = limits.m_used - oldSize + newSize;
    return result;
}

void TScriptLimits::RefuseGrowth()
{
    // The call is stopped, as one that ran too long is: a script that caught the memory error
    // would only meet the budget again.
    if (!m_stopping)
    {
        const std::size_t budgetMb = ScriptMemoryAccount::Budget() >> 20;
        Log(TString::Printf(
            "TScript: the scripts' memory limit of %zu MB is reached; the running script is stopped",
            budgetMb));
        BeginStop(TString::Printf("stopped: it reached the scripts' memory limit of %zu MB", budgetMb));
    }
    m_refused = true;
}

void TScriptLimits::BeginStop(const TString& message)
{
    m_stopping.store(true, std::memory_order_relaxed);
    m_stopMessage = message;
    if (!m_armed.load(std::memory_order_relaxed))
    {
        const TArmSignalBlock block;
        Arm();
    }
}

bool TScriptLimits::IsStoppedAtStart() const
{
    return IsStopping() && m_overdueCause.load(std::memory_order_relaxed) == FrameSpent &&
           m_overdueCall.load(std::memory_order_acquire) == m_runningCall.load(std::memory_order_relaxed);
}

TString TScriptLimits::StopReason(int cause) const
{
    const int seconds = static_cast<int>(m_timeLimitMs / 1000);
    switch (cause)
    {
    case TimeLimit:
        return TString::Printf("ran for more than %d s without waiting", seconds);
    case FrameTime:
        return TString::Printf("ran on when the scripts had used the %d s they may run between two frames",
                               seconds);
    case FrameSpent:
        return TString::Printf(
            "was started when the scripts had used the %d s they may run between two frames", seconds);
    default:
        return "was still running when the program was asked to end";
    }
}

void TScriptLimits::OnCount(lua_State* state, lua_Debug* where)
{
    TScriptLimits& limits = *Of(state);
    if (!limits.IsStopping())
    {
        const std::uint32_t call = limits.m_runningCall.load(std::memory_order_relaxed);
        if (call == 0 || call != limits.m_overdueCall.load(std::memory_order_acquire))
        {
            // Armed for a call that returned in the meantime.
            limits.Disarm();
            return;
        }
        const int cause = limits.m_overdueCause.load(std::memory_order_relaxed);
        const TString reason = limits.StopReason(cause);
        lua_getinfo(state, "Sl", where);
        // The calls a used-up frame stops as they start share one line.
        if (cause != FrameSpent)
            Log(TString::Printf("TScript: the script at %s:%d %s; stopped", where->short_src,
                                where->currentline, reason.c_str()));
        else if (limits.m_timeBudget->TakeFirstStopAtStart())
            Log(TString::Printf("TScript: the script at %s:%d %s; stopped, as is every further script call "
                                "until the next frame",
                                where->short_src, where->currentline, reason.c_str()));
        // Until the call returns every instruction fails, so that no pcall in the script outlasts the stop.
        limits.BeginStop(TString("stopped: it ") + reason);
    }
    luaL_error(state, "%s", limits.m_stopMessage.c_str());
}

} // namespace HV50

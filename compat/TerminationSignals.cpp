#include "compat/TerminationSignals.h"

#include "compat/CompatLog.h"
#include "compat/FixedText.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace HV50
{

namespace
{

using Clock = std::chrono::steady_clock;

std::atomic<int> g_signal{0};
// Counts the shutdowns served, so that the watcher tells a new request from the one it watches.
std::atomic<unsigned> g_served{0};
// When the shutdown began, in Clock ticks; 0 until it begins.
std::atomic<Clock::rep> g_shutdownStart{0};
// The watcher's bound for the whole shutdown, of which the saves get their share.
std::atomic<int> g_shutdownEndMs{ShutdownEndMs};
// Wakes the watcher; posting is all a signal handler may do with it.
std::atomic<sem_t*> g_wake{nullptr};
// Kills the process when its last line cannot be written (a log on a home folder that hangs).
timer_t g_lastLineTimer;
bool g_lastLineTimerMade = false;
constexpr int kLastLineMs = 1000;

// The files to remove when the process is ended: each slot's path is written under the lock
// while the slot is unused, and read without it (by a signal handler too) once marked in use.
struct TRemovalSlot
{
    std::atomic<bool> inUse{false};
    char path[PATH_MAX] = {};
};
TRemovalSlot g_removals[4];
std::mutex g_removalsLock;

// Safe in a signal handler.
void RemoveFilesAtForcedEnd()
{
    for (TRemovalSlot& slot : g_removals)
        if (slot.inUse.load(std::memory_order_acquire))
            unlink(slot.path);
}

sem_t* WakeSemaphore()
{
    static sem_t* const semaphore = []
    {
        static sem_t storage;
        sem_init(&storage, 0, 0);
        return &storage;
    }();
    return semaphore;
}

void WakeWatcher()
{
    if (sem_t* wake = g_wake.load())
        sem_post(wake);
}

void OnTerminationSignal(int number)
{
    int none = 0;
    if (g_signal.compare_exchange_strong(none, number))
    {
        WakeWatcher();
        return;
    }
    // A second request while the first is served: the signal's default course ends the process.
    RemoveFilesAtForcedEnd();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

std::int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

Clock::time_point ShutdownStart(Clock::rep start)
{
    return Clock::time_point(Clock::duration(start));
}

// When the part of the shutdown that ends shareMs (of ShutdownEndMs) after its beginning must
// have ended, scaled to the watcher's bound; time_point::max() before the shutdown begins.
Clock::time_point ShutdownShareEnd(int shareMs)
{
    const Clock::rep start = g_shutdownStart.load();
    if (start == 0)
        return Clock::time_point::max();
    const std::int64_t scaledMs = std::int64_t{g_shutdownEndMs.load()} * shareMs / ShutdownEndMs;
    return ShutdownStart(start) + std::chrono::milliseconds(scaledMs);
}

// Ends the process as the signal does by default, or, without a signal, with the exit code of a
// shutdown that overran. Another thread may hold any lock (the log's, the heap's) or be stuck in
// a write: the line is built and written with neither, and should even that write hang, the
// timer ends the process.
[[noreturn]] void EndProcess(int signal, const char* what, std::int64_t elapsedMs, const char* since)
{
    if (g_lastLineTimerMade)
    {
        itimerspec once{};
        once.it_value.tv_sec = kLastLineMs / 1000;
        timer_settime(g_lastLineTimer, 0, &once, nullptr);
    }
    FixedText<256> line;
    if (signal != 0)
    {
        line.Append("Ending on signal ").AppendNumber(signal);
        line.Append(" (").Append(sigdescr_np(signal)).Append("): ");
    }
    else
    {
        line.Append("Ending the quit: ");
    }
    line.Append(what).Append(" ").AppendNumber(elapsedMs).Append(" ms after ").Append(since);
    if (signal != 0)
        line.Append("; the process ends now without it");
    else
        line.Append("; the process ends now with exit code ").AppendNumber(ShutdownOverdueExitCode);
    CompatLogLastLine(line.Text());
    RemoveFilesAtForcedEnd();
    if (signal == 0)
        _exit(ShutdownOverdueExitCode);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

// Watches one shutdown, from the request or the quit that began it until it is served: a request
// gets reachMs for the main thread to begin the shutdown, the shutdown endMs from its beginning.
void WatchShutdown(int reachMs, int endMs)
{
    const unsigned watched = g_served.load();
    const Clock::time_point noticed = Clock::now();
    for (;; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    {
        const int signal = TerminationSignal();
        const Clock::rep start = g_shutdownStart.load();
        // Served meanwhile: what was read may already be the next shutdown's.
        if (g_served.load() != watched || (signal == 0 && start == 0))
            return;
        if (start == 0)
        {
            if (const std::int64_t elapsed = MillisecondsSince(noticed); elapsed >= reachMs)
                EndProcess(signal, "the main thread had not begun the shutdown", elapsed, "the signal");
        }
        else if (const std::int64_t elapsed = MillisecondsSince(ShutdownStart(start)); elapsed >= endMs)
        {
            EndProcess(signal, "the shutdown had not ended", elapsed, "it began");
        }
    }
}

void Watch(int reachMs, int endMs)
{
    for (;;)
    {
        while (TerminationSignal() == 0 && !ShutdownHasBegun())
            if (sem_wait(g_wake.load()) != 0 && errno != EINTR)
                return;
        WatchShutdown(reachMs, endMs);
    }
}

} // namespace

void CatchTerminationSignals()
{
    g_wake.store(WakeSemaphore());
    // SDL would turn these signals into a close request, which asks the player first.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

int TerminationSignal()
{
    return g_signal.load();
}

void ForgetTerminationSignal()
{
    // First, so that a watcher that reads the cleared state below also sees the shutdown served.
    g_served.fetch_add(1);
    g_shutdownStart.store(0);
    g_signal.store(0);
}

void WatchTerminationDeadline(int reachMs, int endMs)
{
    static std::once_flag started;
    std::call_once(started,
                   [reachMs, endMs]
                   {
                       g_wake.store(WakeSemaphore());
                       g_shutdownEndMs.store(endMs);
                       // Made now: making a timer may allocate, arming it does not.
                       sigevent lastResort{};
                       lastResort.sigev_notify = SIGEV_SIGNAL;
                       lastResort.sigev_signo = SIGKILL;
                       g_lastLineTimerMade =
                           timer_create(CLOCK_MONOTONIC, &lastResort, &g_lastLineTimer) == 0;
                       // The watcher blocks these signals, so that they reach the main thread's
                       // handler as before; it unblocks one only to end the process with it.
                       sigset_t set, previous;
                       sigemptyset(&set);
                       for (const int number : {SIGTERM, SIGINT, SIGHUP})
                           sigaddset(&set, number);
                       pthread_sigmask(SIG_BLOCK, &set, &previous);
                       std::thread(&Watch, reachMs, endMs).detach();
                       pthread_sigmask(SIG_SETMASK, &previous, nullptr);
                   });
}

void RemoveAtForcedEnd(const std::string& path)
{
    const std::lock_guard guard(g_removalsLock);
    if (path.size() >= PATH_MAX)
        return;
    for (TRemovalSlot& slot : g_removals)
        if (!slot.inUse.load(std::memory_order_relaxed))
        {
            path.copy(slot.path, path.size());
            slot.path[path.size()] = '\0';
            slot.inUse.store(true, std::memory_order_release);
            return;
        }
}

void ForgetRemovalAtForcedEnd(const std::string& path)
{
    const std::lock_guard guard(g_removalsLock);
    for (TRemovalSlot& slot : g_removals)
        if (slot.inUse.load(std::memory_order_relaxed) && path == slot.path)
        {
            slot.inUse.store(false, std::memory_order_release);
            return;
        }
}

void MarkShutdownBegun()
{
    Clock::rep none = 0;
    if (g_shutdownStart.compare_exchange_strong(none, Clock::now().time_since_epoch().count()))
        WakeWatcher();
}

bool ShutdownHasBegun()
{
    return g_shutdownStart.load() != 0;
}

Clock::time_point ShutdownSavesDeadline()
{
    return ShutdownShareEnd(ShutdownSavesMs);
}

Clock::time_point ShutdownRequestsDeadline()
{
    return ShutdownShareEnd(ShutdownRequestsMs);
}

} // namespace HV50

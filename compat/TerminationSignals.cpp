#include "compat/TerminationSignals.h"

#include "compat/CompatLog.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace HV50
{

namespace
{

std::atomic<int> g_signal{0};
// Counts the requests served, so that the watcher tells a new request from the one it watches.
std::atomic<unsigned> g_served{0};
std::atomic<bool> g_shutdownBegun{false};
// When the shutdown began, in steady_clock ticks; set before g_shutdownBegun.
std::atomic<std::chrono::steady_clock::rep> g_shutdownStart{0};
// Wakes the watcher; posting is all a signal handler may do with it.
std::atomic<sem_t*> g_wake{nullptr};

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

void OnTerminationSignal(int number)
{
    int none = 0;
    if (g_signal.compare_exchange_strong(none, number))
    {
        if (sem_t* wake = g_wake.load())
            sem_post(wake);
        return;
    }
    // A second request while the first is served: the signal's default course ends the process.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

[[noreturn]] void EndProcess(int signal, const char* why, std::int64_t elapsedMs)
{
    CompatLog("Ending on signal %d (%s): %s %d ms after it; the process ends now without it", signal,
              strsignal(signal), why, static_cast<int>(elapsedMs));
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

void Watch(int reachMs, int endMs)
{
    using Clock = std::chrono::steady_clock;
    for (;;)
    {
        while (TerminationSignal() == 0)
            if (sem_wait(g_wake.load()) != 0 && errno != EINTR)
                return;
        const int signal = TerminationSignal();
        const unsigned request = g_served.load();
        const Clock::time_point start = Clock::now();
        while (g_served.load() == request)
        {
            const std::int64_t elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (!g_shutdownBegun.load() && elapsed >= reachMs)
                EndProcess(signal, "the main thread had not begun the shutdown", elapsed);
            if (elapsed >= endMs)
                EndProcess(signal, "the shutdown had not ended", elapsed);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
    g_shutdownBegun.store(false);
    g_signal.store(0);
    g_served.fetch_add(1);
}

void WatchTerminationDeadline(int reachMs, int endMs)
{
    static std::once_flag started;
    std::call_once(started,
                   [reachMs, endMs]
                   {
                       g_wake.store(WakeSemaphore());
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

void MarkShutdownBegun()
{
    g_shutdownStart.store(std::chrono::steady_clock::now().time_since_epoch().count());
    g_shutdownBegun.store(true);
}

bool ShutdownHasBegun()
{
    return g_shutdownBegun.load();
}

std::chrono::steady_clock::time_point ShutdownSavesDeadline()
{
    using Clock = std::chrono::steady_clock;
    if (!ShutdownHasBegun())
        return Clock::time_point::max();
    return Clock::time_point(Clock::duration(g_shutdownStart.load())) + std::chrono::milliseconds(ShutdownSavesMs);
}

} // namespace HV50

#include "compat/TerminationSignals.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <csignal>

namespace HV50
{

namespace
{

std::atomic<int> g_signal{0};

void OnTerminationSignal(int number)
{
    int none = 0;
    if (g_signal.compare_exchange_strong(none, number))
        return;
    // A second request while the first is served: the signal's default course ends the process.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void CatchTerminationSignals()
{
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
    g_signal.store(0);
}

} // namespace HV50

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
    g_signal.store(number);
}

} // namespace

void CatchTerminationSignals()
{
    // SDL would turn these signals into a close request, which asks the player first.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler serves one signal; the next one takes the default course.
    action.sa_flags = SA_RESETHAND;
    g_signal.store(0);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

int TerminationSignal()
{
    return g_signal.load();
}

} // namespace HV50

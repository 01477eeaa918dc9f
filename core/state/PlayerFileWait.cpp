/*
 * Limits waits for player files by a replaceable view of the shutdown and a count of the saves
 * still to come. The view is copied out under its mutex, so its functions run without the lock
 * held.
 */
#include "core/state/PlayerFileWait.h"

#include "compat/TerminationSignals.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace HV50
{

namespace
{

using Clock = std::chrono::steady_clock;

bool RequestPending()
{
    return TerminationSignal() != 0 && !ShutdownHasBegun();
}

Clock::time_point SteadyNow()
{
    return Clock::now();
}

std::mutex g_viewMutex;
TShutdownView g_view{&RequestPending, &ShutdownSavesDeadline, &SteadyNow};

TShutdownView CurrentView()
{
    const std::lock_guard<std::mutex> lock(g_viewMutex);
    return g_view;
}

std::atomic<int> g_turnsLeft{0};

} // namespace

TShutdownView SetShutdownView(const TShutdownView& view)
{
    const std::lock_guard<std::mutex> lock(g_viewMutex);
    return std::exchange(g_view, view);
}

int PlayerFileWaitMs(int limitMs)
{
    const TShutdownView view = CurrentView();
    const Clock::time_point deadline = view.savesDeadline();
    if (deadline == Clock::time_point::max())
        return limitMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - view.now()).count();
    // At least one turn, so the division is always defined. With 3000 ms left and 3 turns a wait
    // gets 1000 ms, or limitMs if that is less; a deadline already past gives 0.
    const int turns = std::max(g_turnsLeft.load(), 1);
    return static_cast<int>(std::clamp<long long>(left / turns, 0, limitMs));
}

bool PlayerFileWaitGivesWay()
{
    return CurrentView().requestPending();
}

TShutdownSaveTurn::~TShutdownSaveTurn()
{
    if (m_taken)
        g_turnsLeft.fetch_sub(1);
}

void TShutdownSaveTurn::Take()
{
    // Repeated calls count once, matching the single subtraction in the destructor.
    if (!m_taken)
        g_turnsLeft.fetch_add(1);
    m_taken = true;
}

} // namespace HV50

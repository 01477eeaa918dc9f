#pragma once

#include <chrono>

// How long a wait for a player file that another program holds may last (the preferences file,
// the hiscore file, the metrics files).
//
// Before the shutdown a wait lasts up to its own limit, but gives way at once to a termination
// request: the shutdown then begins without delay and saves what the wait would have, the changes
// staying in memory for it. The shutdown's saves share one deadline (ShutdownSavesDeadline): a
// wait in the shutdown lasts at most its own limit and its share of the time left, that time
// divided among the stores whose last save is still to come (TShutdownSaveTurn), so that every
// file gets its turn inside the bound.

namespace HV50
{

// The program's end as the waits see it; tests put in their own.
struct TShutdownView
{
    // A termination signal came and the shutdown has not begun yet.
    bool (*requestPending)();
    // When the shutdown's saves must have ended; time_point::max() before the shutdown.
    std::chrono::steady_clock::time_point (*savesDeadline)();
    std::chrono::steady_clock::time_point (*now)();
};

// Puts a view in place and returns the one it replaces.
TShutdownView SetShutdownView(const TShutdownView& view);

// How long a wait for a player file that begins now may last, given its own limit.
int PlayerFileWaitMs(int limitMs);

// Whether a wait for a player file gives way now, to a termination request.
bool PlayerFileWaitGivesWay();

// A store's place among the shutdown's saves, from Take until the object goes: a store that saves
// once more as it goes takes one, so that the waits before its save leave it a share of the time.
class TShutdownSaveTurn
{
public:
    TShutdownSaveTurn() = default;
    ~TShutdownSaveTurn();
    TShutdownSaveTurn(const TShutdownSaveTurn&) = delete;
    TShutdownSaveTurn& operator=(const TShutdownSaveTurn&) = delete;

    void Take();

private:
    bool m_taken = false;
};

} // namespace HV50

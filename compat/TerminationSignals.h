#pragma once

#include <chrono>

namespace HV50
{

// SIGTERM, SIGINT and SIGHUP ask the program to end as its Quit does: the main loop ends at its
// next turn and the normal shutdown runs (progress saved, files closed, the instance lock let go),
// without the quit question a close request brings. Any second of these signals, while the first
// is still being served, ends the process at once, as the signal does by default.
//
// Installing the handlers keeps a request that came before; the program installs them first
// thing, so that a signal in its first moments is served too.
void CatchTerminationSignals();

// The signal that asked to end the program, or 0.
int TerminationSignal();

// Once the request has been served (the shutdown has run), the next signal is a new request.
void ForgetTerminationSignal();

// How long after a request the main thread may take to begin its shutdown, and the process to
// end. The shutdown itself is given longer: it may wait for a player file another program holds
// locked (up to 10 s), so that changes still waiting get saved.
constexpr int ShutdownReachMs = 2000;
constexpr int ShutdownEndMs = 15000;
// The share of ShutdownEndMs the shutdown's saves of player files may take together, leaving the
// rest of the shutdown (closing scripts, sound and the window) its own.
constexpr int ShutdownSavesMs = 12000;

// A request ends the process in time even when the main thread cannot serve it (a script stuck
// in native code, a call that hangs): from the request on, a watcher thread gives the main thread
// reachMs to begin its shutdown (MarkShutdownBegun) and the process endMs to end. Past either, it
// logs why and ends the process as the signal does by default. Player files are written in
// transactions, so nothing is left half written. Starts the watcher once per process (later
// calls change nothing); a request served (ForgetTerminationSignal) ends its watch.
void WatchTerminationDeadline(int reachMs = ShutdownReachMs, int endMs = ShutdownEndMs);

// The main thread has begun its shutdown.
void MarkShutdownBegun();

// The shutdown has begun (after a termination signal or a normal quit).
bool ShutdownHasBegun();

// The time by which the shutdown's saves of player files must have ended, leaving the rest of
// the shutdown its share of ShutdownEndMs; steady_clock::time_point::max() before it begins.
std::chrono::steady_clock::time_point ShutdownSavesDeadline();

} // namespace HV50

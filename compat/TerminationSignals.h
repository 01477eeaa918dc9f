#pragma once

#include <chrono>
#include <string>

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

// Once the shutdown has run (after a request or a normal quit), its watch ends and the next
// signal is a new request.
void ForgetTerminationSignal();

// How long after a request the main thread may take to begin its shutdown, and, from its
// beginning, the shutdown to end the process. The shutdown is given longer: it may wait for
// player files another program holds locked, so that changes still waiting get saved.
constexpr int ShutdownReachMs = 2000;
constexpr int ShutdownEndMs = 15000;
// The share of ShutdownEndMs the shutdown's saves of player files may take together, leaving the
// rest of the shutdown (closing scripts, sound and the window) its own.
constexpr int ShutdownSavesMs = 10000;
// By when, from the shutdown's beginning, the requests the program sends on its way out (reports
// to a server) must have ended, also when the saves took their whole share: what follows them
// keeps the rest of ShutdownEndMs.
constexpr int ShutdownRequestsMs = 13000;
// The exit code of a normal quit whose shutdown did not end in time (as timeout(1) reports a
// command it had to end): the quit's own code would hide that its saves may not have run.
constexpr int ShutdownOverdueExitCode = 124;

// Every shutdown ends in time, even when the main thread cannot serve a request (a script stuck
// in native code, a call that hangs) or the shutdown itself hangs (a script finalizer that loops):
// a watcher thread gives the main thread reachMs from a request to begin its shutdown
// (MarkShutdownBegun), and the shutdown, whether a request or a normal quit began it, endMs from
// its beginning. Past either, it logs why and ends the process: as the signal does by default,
// or, for a normal quit, with ShutdownOverdueExitCode. On its way out it takes no lock and
// allocates nothing, as the thread it ends may hold any. Player files are written in
// transactions, so nothing is left half written. Starts the watcher once per process (later
// calls change nothing).
void WatchTerminationDeadline(int reachMs = ShutdownReachMs, int endMs = ShutdownEndMs);

// A file the process removes on every way out, kept in mind for the ways the watcher or a second
// signal end it (its owner removes it on the others): the instance lock's file and socket. Up to
// four at a time, each until ForgetRemovalAtForcedEnd; a path too long to keep is not kept.
void RemoveAtForcedEnd(const std::string& path);
void ForgetRemovalAtForcedEnd(const std::string& path);

// The main thread has begun its shutdown, after a request or a normal quit; later calls before
// ForgetTerminationSignal change nothing.
void MarkShutdownBegun();

// The shutdown has begun (after a termination signal or a normal quit).
bool ShutdownHasBegun();

// The time by which the shutdown's saves of player files must have ended, leaving the rest of
// the shutdown its share of ShutdownEndMs (of the watcher's bound, when a test gave it another);
// steady_clock::time_point::max() before it begins.
std::chrono::steady_clock::time_point ShutdownSavesDeadline();
// The same for the requests sent on the way out (ShutdownRequestsMs).
std::chrono::steady_clock::time_point ShutdownRequestsDeadline();

} // namespace HV50

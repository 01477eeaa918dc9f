#pragma once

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

} // namespace HV50

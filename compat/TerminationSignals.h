#pragma once

namespace HV50
{

// SIGTERM, SIGINT and SIGHUP ask the program to end as its Quit does: the main loop ends at its
// next turn and the normal shutdown runs (progress saved, files closed, the instance lock let go),
// without the quit question a close request brings. A second signal of the same kind, while the
// first is still being served, ends the process at once, as the signal does by default.
void CatchTerminationSignals();

// The signal that asked to end the program since the handlers were set, or 0.
int TerminationSignal();

} // namespace HV50

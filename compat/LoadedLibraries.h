#pragma once

namespace HV50
{

// Keeps every shared library loaded now for the life of the process. SDL and Mesa load the GL
// driver libraries on demand and unload them when video shuts down, leaving the driver's own
// allocations behind unreachable; kept, they stay reachable (leak checks stay quiet) and a later
// start of video (one per test) does not load them again.
void KeepLoadedLibraries();

} // namespace HV50

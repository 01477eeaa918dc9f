#pragma once

#include <cstdint>

namespace HV50
{

// Called first when a device call reports D3DERR_OUTOFVIDEOMEMORY. The platform installs its
// out-of-video-memory handler here once it exists; null (the start) calls nothing.
using TOutOfVideoMemoryHook = void (*)();
void SetOutOfVideoMemoryHook(TOutOfVideoMemoryHook hook);

// Reports a failing drawing or sound device call: the out-of-video-memory hook for that code, then the log line
// "DX Error: <name and description> (0x<code>), File <file>, Line <line>".
void ReportDxError(std::int32_t result, const char* file, int line);

} // namespace HV50

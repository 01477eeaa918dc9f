#pragma once

namespace HV50
{

// Where the stand-in layer reports its failures. Until the engine installs its log, lines go to
// standard error.
using CompatLogSink = void (*)(const char* line);

void SetCompatLogSink(CompatLogSink sink);

// printf-style; one line per call, without a trailing newline.
void CompatLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace HV50

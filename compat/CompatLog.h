#pragma once

#include <cstddef>

namespace HV50
{

// Where the stand-in layer reports its failures. Until the engine installs its log, lines go to
// standard error.
using CompatLogSink = void (*)(const char* line);

void SetCompatLogSink(CompatLogSink sink);

// printf-style; one line per call, without a trailing newline.
void CompatLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last line of a thread that ends the process: it may take no lock, allocate nothing and wait
// for nothing, as another thread may hold the log's lock or be stuck writing. Until the engine
// installs its log's own such writer, the line goes to standard error when that takes it at once.
void SetCompatLastLineSink(CompatLogSink sink);
void CompatLogLastLine(const char* line);

// Writes the text (at most PIPE_BUF bytes, which a pipe takes whole) unless the descriptor would
// make the caller wait for room (a pipe nobody empties); false when it was not written whole.
// Takes no lock and allocates nothing.
bool WriteWithoutWaiting(int descriptor, const char* text, std::size_t size);

} // namespace HV50

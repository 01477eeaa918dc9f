/*
 * Formats log lines and hands them to a replaceable sink, standard error by default. Ordinary
 * lines and the last line of a dying process have separate sinks, held in atomics so that one
 * thread can swap them while another logs.
 */
#include "compat/CompatLog.h"

#include "compat/FixedText.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace HV50
{

namespace
{

void WriteToStandardError(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

void WriteLastLineToStandardError(const char* line)
{
    FixedText<1024> text;
    text.Append(line).Append("\n");
    WriteWithoutWaiting(STDERR_FILENO, text.Text(), text.Size());
}

std::atomic<CompatLogSink> g_sink{&WriteToStandardError};
std::atomic<CompatLogSink> g_lastLineSink{&WriteLastLineToStandardError};

} // namespace

void SetCompatLogSink(CompatLogSink sink)
{
    g_sink = sink ? sink : &WriteToStandardError;
}

void CompatLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Lines longer than 1023 characters are cut; vsnprintf still ends them with a zero.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink.load()(line);
}

void SetCompatLastLineSink(CompatLogSink sink)
{
    g_lastLineSink = sink ? sink : &WriteLastLineToStandardError;
}

void CompatLogLastLine(const char* line)
{
    g_lastLineSink.load()(line);
}

bool WriteWithoutWaiting(int descriptor, const char* text, std::size_t size)
{
    // A file always reports room; a pipe or terminal that does takes such a short text whole.
    pollfd target{descriptor, POLLOUT, 0};
    // The timeout of 0 makes poll answer at once. Without room, nothing is written.
    if (poll(&target, 1, 0) != 1 || (target.revents & POLLOUT) == 0)
        return false;
    return write(descriptor, text, size) == static_cast<ssize_t>(size);
}

} // namespace HV50

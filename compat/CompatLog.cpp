#include "compat/CompatLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace HV50
{

namespace
{

void WriteToStandardError(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<CompatLogSink> g_sink{&WriteToStandardError};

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
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink.load()(line);
}

} // namespace HV50

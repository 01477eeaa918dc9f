#pragma once

#include <chrono>
#include <ctime>

namespace HV50
{

// The processor time the calling thread has used. Speed bounds measured with it hold on a loaded
// machine, where wall-clock time also counts the waits for a processor.
inline std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace HV50

/*
 * Measures elapsed milliseconds as a counter reading less the reading at construction and the
 * paused total; the default counter is the steady clock unless a process-wide source replaces it.
 */
#include "platform/TPlatformTimer.h"

#include <atomic>
#include <chrono>

namespace HV50
{

// m_base is read through m_source, so m_source must stay declared before it.
TPlatformTimer::TPlatformTimer(TTimeSource source, TPausedTime pausedTime)
    : m_source(source ? source : &SystemMilliseconds), m_pausedTime(pausedTime), m_base(m_source())
{
}

std::uint32_t TPlatformTimer::GetTime() const
{
    const std::uint32_t paused = m_pausedTime ? m_pausedTime() : 0;
    // Unsigned subtraction survives the counter's wrap: base 0xFFFFFFF0 and reading 0x10 give
    // 0x20, 32 ms.
    return m_source() - m_base - paused;
}

namespace
{
std::atomic<TPlatformTimer::TTimeSource> g_systemSource{nullptr};
}

TPlatformTimer::TTimeSource TPlatformTimer::SetSystemSource(TTimeSource source)
{
    return g_systemSource.exchange(source);
}

std::uint32_t TPlatformTimer::SystemMilliseconds()
{
    // Loaded once, so a source reset to null on another thread cannot slip in between the test and
    // the call.
    if (const TTimeSource source = g_systemSource.load())
        return source();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which wrap after about 49.7 days.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace HV50

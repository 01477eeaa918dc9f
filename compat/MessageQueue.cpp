/*
 * Keeps messages, timers and the quit code behind one mutex. Take and HasWaiting first append the
 * timers that have come due, so even asking whether something waits can change the queue. The
 * mutex is not recursive and the clock is called while it is held, so a clock must not call back
 * into the queue. The free functions at the end forward to the shared Instance.
 */
#include "compat/MessageQueue.h"

#include <algorithm>
#include <chrono>

namespace HV50
{

namespace
{

// Cut to 32 bits, the count wraps after about 49.7 days; the timers only use differences, which
// survive that.
std::uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

MessageQueue& MessageQueue::Instance()
{
    static MessageQueue instance;
    return instance;
}

MessageQueue::MessageQueue()
    : m_clock(&SteadyMilliseconds)
{
}

void MessageQueue::SetClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    // An empty function brings the steady clock back, so m_clock can be called at any time.
    m_clock = clock ? std::move(clock) : Clock(&SteadyMilliseconds);
}

std::uint32_t MessageQueue::Now() const
{
    std::lock_guard lock(m_mutex);
    return m_clock();
}

// WM_QUIT is not queued but kept as the quit code, a later one replacing an earlier. Messages
// posted after it are therefore still taken before it.
void MessageQueue::Post(const WinMessage& message)
{
    std::lock_guard lock(m_mutex);
    if (message.message == WM_QUIT)
        m_quitCode = static_cast<int>(message.wParam);
    else
        m_messages.push_back(message);
}

void MessageQueue::PostQuit(int exitCode)
{
    std::lock_guard lock(m_mutex);
    m_quitCode = exitCode;
}

// The caller must hold m_mutex. Unsigned subtraction carries over the clock's wrap: from
// 0xFFFFFFF0 to 0x10 is 32 ms, so a 30 ms timer is due.
void MessageQueue::QueueDueTimers()
{
    const std::uint32_t now = m_clock();
    for (Timer& timer : m_timers)
    {
        // Like Windows, a timer has at most one WM_TIMER waiting; late ticks are not made up.
        if (!timer.queued && now - timer.last >= timer.interval)
        {
            timer.queued = true;
            timer.last = now;
            m_messages.push_back({timer.window, WM_TIMER, timer.id, 0});
        }
    }
}

std::optional<WinMessage> MessageQueue::Take()
{
    std::lock_guard lock(m_mutex);
    QueueDueTimers();
    if (!m_messages.empty())
    {
        WinMessage message = m_messages.front();
        m_messages.pop_front();
        if (message.message == WM_TIMER)
        {
            // The next tick is due one interval after this one is handled.
            for (Timer& timer : m_timers)
            {
                if (timer.window == message.window && timer.id == message.wParam)
                {
                    timer.queued = false;
                    timer.last = m_clock();
                }
            }
        }
        return message;
    }
    if (m_quitCode)
    {
        WinMessage quit{nullptr, WM_QUIT, static_cast<WPARAM>(*m_quitCode), 0};
        // The quit message is given out once; the next Take finds nothing unless more has arrived.
        m_quitCode.reset();
        return quit;
    }
    return std::nullopt;
}

bool MessageQueue::HasWaiting()
{
    std::lock_guard lock(m_mutex);
    QueueDueTimers();
    return !m_messages.empty() || m_quitCode.has_value();
}

// A timer of 50 ms set at 1000 is first due at 1050. Restarting one leaves its queued flag alone,
// so a WM_TIMER already waiting is still delivered and not doubled.
void MessageQueue::SetTimer(HWND window, WPARAM id, std::uint32_t intervalMs)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    for (Timer& timer : m_timers)
    {
        if (timer.window == window && timer.id == id)
        {
            timer.interval = intervalMs;
            timer.last = now;
            return;
        }
    }
    m_timers.push_back({window, id, intervalMs, now, false});
}

// The waiting WM_TIMER goes too, so no tick of this timer is taken after it was killed.
void MessageQueue::KillTimer(HWND window, WPARAM id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    std::erase_if(m_messages, [&](const WinMessage& m) {
        return m.window == window && m.message == WM_TIMER && m.wParam == id;
    });
}

// The quit code belongs to no window and stays.
void MessageQueue::ForgetWindow(HWND window)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(m_messages, [&](const WinMessage& m) { return m.window == window; });
}

void MessageQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_timers.clear();
    m_quitCode.reset();
}

void PostQuitMessage(int exitCode)
{
    MessageQueue::Instance().PostQuit(exitCode);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageQueue::Instance().Post({window, message, wParam, lParam});
    return true;
}

void SetTimer(HWND window, WPARAM id, std::uint32_t intervalMs)
{
    MessageQueue::Instance().SetTimer(window, id, intervalMs);
}

void KillTimer(HWND window, WPARAM id)
{
    MessageQueue::Instance().KillTimer(window, id);
}

} // namespace HV50

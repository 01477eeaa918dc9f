#pragma once

#include "compat/WinMessages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace HV50
{

// The thread's message queue: posted messages in order, window timers that come due as WM_TIMER
// in between them (so a flood of input cannot starve the timers), and the quit message, which is
// taken only once nothing else is waiting. Time comes from an injectable millisecond clock.
class MessageQueue
{
public:
    using Clock = std::function<std::uint32_t()>;

    static MessageQueue& Instance();

    MessageQueue();

    void SetClock(Clock clock);
    std::uint32_t Now() const;

    void Post(const WinMessage& message);
    void PostQuit(int exitCode);

    // The next message, or none when nothing is waiting and no timer is due.
    std::optional<WinMessage> Take();
    bool HasWaiting();

    // A timer that comes due every intervalMs; setting an existing (window, id) restarts it.
    void SetTimer(HWND window, WPARAM id, std::uint32_t intervalMs);
    void KillTimer(HWND window, WPARAM id);
    // Removes every timer and waiting message of the window.
    void ForgetWindow(HWND window);

    // Back to the state of a new queue (messages, timers, quit), keeping the clock.
    void Clear();

private:
    struct Timer
    {
        HWND window = nullptr;
        WPARAM id = 0;
        std::uint32_t interval = 0;
        std::uint32_t last = 0;
        bool queued = false;
    };

    void QueueDueTimers();

    mutable std::mutex m_mutex;
    Clock m_clock;
    std::deque<WinMessage> m_messages;
    std::vector<Timer> m_timers;
    std::optional<int> m_quitCode;
};

// The engine-facing calls on the process-wide queue.
void PostQuitMessage(int exitCode);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetTimer(HWND window, WPARAM id, std::uint32_t intervalMs);
void KillTimer(HWND window, WPARAM id);

} // namespace HV50

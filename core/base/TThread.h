#pragma once

#include <atomic>
#include <thread>

namespace HV50
{

// A worker thread with a cooperative stop flag. A subclass puts its work in Run, which looks at
// the flag between units of work and returns once it is set. The thread gets the next engine
// thread number before Run starts.
//
// A subclass whose Run touches its own members must Join in its own destructor: by the time
// ~TThread joins, the subclass part is gone.
class TThread
{
public:
    // Priorities. Linux lets an unprivileged thread lower its priority but not raise it, so
    // AboveNormal only takes effect with the right to raise; Lowest runs the thread under the
    // idle scheduling policy. Any other value leaves the thread at normal priority.
    static constexpr int Lowest = -2;
    static constexpr int BelowNormal = -1;
    static constexpr int Normal = 0;
    static constexpr int AboveNormal = 1;

    TThread() = default;
    virtual ~TThread();

    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Run on a new thread. Fails (logged) while an earlier Run is still going.
    bool Start(int priority);

    virtual void RequestStop();
    bool IsStopRequested() const { return m_stopRequested.load(); }

    // Requests a stop, waits without limit for Run to return, then clears the flag. Does not
    // wait when the thread was never started, nor when called from the thread itself (logged).
    void Join();

protected:
    virtual void Run(const std::atomic<bool>& stopRequested) = 0;

private:
    void Entry(int priority);

    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
};

} // namespace HV50

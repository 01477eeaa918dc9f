#include "core/ui/TScriptTimeBudget.h"

namespace HV50
{

TScriptTimeBudget& TScriptTimeBudget::OfThisThread()
{
    // Constant-initialised with a trivial destructor: nothing runs for it at the thread's end.
    static thread_local constinit TScriptTimeBudget budget;
    return budget;
}

void TScriptTimeBudget::BeginFrame()
{
    TScriptTimeBudget& budget = OfThisThread();
    budget.m_drawsFrames = true;
    budget.m_frame.fetch_add(1, std::memory_order_release);
}

void TScriptTimeBudget::EnterCall(std::int64_t limitMs)
{
    if (m_depth++ > 0)
        return;
    if (!m_drawsFrames)
        m_frame.fetch_add(1, std::memory_order_relaxed);
    if (++m_lastCall == 0)
        ++m_lastCall;
    m_limitMs.store(limitMs, std::memory_order_relaxed);
    m_runningCall.store(m_lastCall, std::memory_order_release);
}

void TScriptTimeBudget::LeaveCall()
{
    if (--m_depth == 0)
        m_runningCall.store(0, std::memory_order_relaxed);
}

bool TScriptTimeBudget::IsSpent() const
{
    return m_spentFrame.load(std::memory_order_acquire) == m_frame.load(std::memory_order_relaxed);
}

bool TScriptTimeBudget::TakeFirstStopAtStart()
{
    const std::uint64_t frame = m_frame.load(std::memory_order_relaxed);
    if (m_frameStoppedAtStart == frame)
        return false;
    m_frameStoppedAtStart = frame;
    return true;
}

TScriptTimeBudget::TVerdict TScriptTimeBudget::Look(std::uint64_t look, std::int64_t now)
{
    if (look == m_lastLook)
        return m_verdict;
    m_lastLook = look;
    // The call first: a call seen is seen with the frame it began in.
    const std::uint32_t call = m_runningCall.load(std::memory_order_acquire);
    const std::uint64_t frame = m_frame.load(std::memory_order_acquire);
    if (frame != m_lookedFrame)
    {
        m_lookedFrame = frame;
        m_lookedCall = 0;
        m_frameUsed = 0;
    }
    if (call != 0 && m_lookedCall != 0)
    {
        // Time between two calls goes to the later one: it may have run for all of it.
        const std::int64_t charge = now - m_lookedAt;
        m_frameUsed += charge;
        m_callUsed = call == m_lookedCall ? m_callUsed + charge : charge;
    }
    else
        m_callUsed = 0;
    m_lookedCall = call;
    m_lookedAt = now;
    if (call == 0 || m_frameUsed <= m_limitMs.load(std::memory_order_relaxed))
        m_verdict = WithinBudget;
    else
    {
        m_verdict = m_callUsed >= m_frameUsed ? CallOverran : FrameOverran;
        m_spentFrame.store(frame, std::memory_order_release);
    }
    return m_verdict;
}

} // namespace HV50

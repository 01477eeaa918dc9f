#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace HV50
{

// A pausable millisecond clock, shared by the objects it drives. A new clock is paused and has
// never run; its first Start begins at time 0, and every later Start continues from where Pause
// froze it, leaving the paused span out.
//
// Clocks read one process-wide time source, a monotonic millisecond clock unless another is set,
// so that the platform can put its own timer behind them and tests can step time by hand.
class TClock : public std::enable_shared_from_this<TClock>
{
public:
    // Milliseconds on some fixed base; only differences are used, and they may wrap.
    using TTimeSource = std::int32_t (*)();

    // Sets the time source of every clock; null restores the default. Returns the previous one.
    static TTimeSource SetTimeSource(TTimeSource source);
    static std::int32_t Now();

    static std::shared_ptr<TClock> Create();

    virtual const char* GetClassName() const { return "TClock"; }
    // The class identifier: an address unique to the class.
    static const void* ClassId();
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    virtual bool IsA(const void* classId) const { return IsKindOf(classId); }

    virtual ~TClock() = default;

    TClock(const TClock&) = delete;
    TClock& operator=(const TClock&) = delete;

    // Runs the clock; does nothing unless it is paused.
    virtual void Start();
    // Freezes the clock. Returns true when it was already paused.
    virtual bool Pause();
    // Time 0, paused; the next Start continues from 0.
    virtual void Reset();
    virtual std::int32_t GetTime() const;
    // Sets the current time; a paused clock stays paused at it.
    virtual void SetTime(std::int32_t time);

protected:
    TClock() = default;

private:
    std::int32_t TimeLocked(std::int32_t now) const;
    void SetTimeLocked(std::int32_t time, std::int32_t now);

    mutable std::mutex m_state; // clocks are read from worker threads too
    bool m_paused = true;
    bool m_started = false;
    std::int32_t m_base = 0;        // time-source reading at the last SetTime
    std::int32_t m_setValue = 0;    // the time given to the last SetTime
    std::int32_t m_frozenValue = 0; // the time at the last Pause (and at SetTime)
    std::int32_t m_pausedTotal = 0; // time spent paused since the last SetTime
};

} // namespace HV50

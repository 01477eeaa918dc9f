#pragma once

#include "core/ui/TTask.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TClock;

// A task that fires on a schedule: after a delay, then every interval, in one of four modes
// (SetInterval). Times are milliseconds on the task's clock, or on the platform timer (the
// clocks' common time source) without one. A firing more than a second late drops the missed
// ones instead of catching up in a burst.
class TAnimTask : public TTask
{
public:
    explicit TAnimTask(std::shared_ptr<TClock> clock = nullptr);

    // Pass 1 (draw): the draw-pass flag. Otherwise: started and the due time has come.
    bool IsDue(int pass) override;
    // Schedules the next firing and calls Animate (repeatedly while catching up in mode 3).
    bool Fire() override;
    // The task's work: true goes on, false ends the task.
    virtual bool Animate() = 0;

    std::int32_t GetTime() const;
    // Mode 0: every update pass after the first delay (interval 0); 1: each firing schedules the
    // next one an interval later; 2 (and any other value): fixed schedule, one firing per pass;
    // 3: fixed schedule, catching up within a pass.
    void SetInterval(std::int32_t interval, int mode);
    // Keeps the task's lateness across the change of clock.
    void SetClock(std::shared_ptr<TClock> clock);
    // -1 when stopped, else now minus the due time (negative while not yet due).
    std::int32_t GetLateness() const;
    const std::shared_ptr<TClock>& GetClock() const { return m_clock; }
    // Never due again in the update pass until SetInterval; not due in the draw pass.
    void Stop();

protected:
    void SetDrawPass(bool on) { m_drawPass = on; }

private:
    static constexpr std::int32_t Stopped = -1;
    static constexpr std::int32_t MaxLateness = 1000;

    bool m_drawPass = false;
    std::int32_t m_nextDue = 0;
    std::int32_t m_interval = 0;
    bool m_rebase = false;
    bool m_catchUp = false;
    std::shared_ptr<TClock> m_clock;
};

} // namespace HV50

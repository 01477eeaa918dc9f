#pragma once

#include <cstdint>
#include <memory>

namespace HV50
{

class TAnimation;
class TClock;

// One animation played against a clock: the timing every kind of animation shares. Elapsed time
// runs from the start time; a pause freezes it until the instance resumes. Main thread only.
class TAnimationInstance : public std::enable_shared_from_this<TAnimationInstance>
{
public:
    // Without a clock the instance makes and starts one of its own.
    TAnimationInstance(const std::shared_ptr<TAnimation>& animation, const std::shared_ptr<TClock>& clock);
    virtual ~TAnimationInstance();
    TAnimationInstance(const TAnimationInstance&) = delete;
    TAnimationInstance& operator=(const TAnimationInstance&) = delete;

    // Follows a clock that was set back; answers the clock's time.
    virtual std::int32_t Update();
    // Seconds played, capped at the animation's duration; 0 without an animation.
    virtual float GetProgress() const;
    virtual void SetAnimation(const std::shared_ptr<TAnimation>& animation);
    // Times are not converted to the new clock.
    virtual void SetClock(const std::shared_ptr<TClock>& clock);
    // Pausing twice or resuming a running instance does nothing.
    virtual void SetPaused(bool pause);
    // Seconds since the start, frozen while paused.
    virtual float GetElapsedTime() const;
    // Moves the start so that the elapsed time reads the seconds (negative counts as 0).
    virtual void SetTime(float seconds);
    // Clears the pause and releases the animation.
    virtual void Stop();

    bool IsPaused() const { return m_paused; }
    const std::shared_ptr<TAnimation>& GetAnimation() const { return m_animation; }
    const std::shared_ptr<TClock>& GetClock() const { return m_clock; }

private:
    std::int32_t ClockTime() const;

    std::shared_ptr<TAnimation> m_animation;
    std::int32_t m_startTime = 0;
    // A flag of its own: a pause taken while the clock reads 0 is a pause too.
    bool m_paused = false;
    std::int32_t m_pauseTime = 0; // the clock's time when paused
    std::shared_ptr<TClock> m_clock;
};

} // namespace HV50

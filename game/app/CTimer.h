#pragma once

#include "game/framework/qlCWindowKV.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class CHintTimer;
class qlIImage;

// The level's play timer (window type "Timer"): an invisible window that counts the time played
// without the time spent paused, owns the player's hint recharge and dims its parent while the
// game is paused. Its Update runs each frame once the level starts its animation.
class CTimer : public qlCWindowKV
{
public:
    CTimer();
    ~CTimer() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CTimer"; }
    bool IsKindOf(const void* classId) const override;

    // Drops the pause overlay; unless paused, charges a pending pause to the pause shift and the
    // hint recharge and counts the time since the last update.
    bool Update() override;
    // Dims the parent until the next update; nothing without a parent or while shown.
    void ShowPauseOverlay();

    // Stamps now, counted time 0.
    void Restart();
    void SetDuration(int milliseconds) { m_duration = milliseconds; }
    int GetDuration() const { return m_duration; }
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    // Platform ms at which the current pause began; 0 when no pause is pending.
    void SetPauseStart(std::uint32_t time) { m_pauseStart = time; }
    std::uint32_t GetPauseStart() const { return m_pauseStart; }
    // Counted play time in ms.
    int GetTotal() const { return m_total; }
    // The length of every pause charged so far.
    int GetPauseShift() const { return m_pauseShift; }
    CHintTimer& GetHintTimer() { return *m_hintTimer; }
    bool IsOverlayShown() const { return m_overlay != nullptr; }

private:
    void RemoveOverlay();

    std::unique_ptr<CHintTimer> m_hintTimer;
    bool m_paused = false;
    int m_pauseShift = 0;
    std::uint32_t m_pauseStart = 0;
    std::uint32_t m_lastUpdate = 0;
    int m_total = 0;
    int m_duration = 0;
    std::shared_ptr<qlIImage> m_overlay;
};

} // namespace HV50

#pragma once

#include "game/framework/qlCButtonKV.h"
#include "game/framework/qlPoint.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class qlISprite;
class qlITexture;

// A button that stays inert until the level's play timer has counted its delay (the window type
// "DelayedButton"), meanwhile drawing a bar ("anim" at "animX", "animY") that fills up as the
// time passes. Without a play timer on the screen it works at once.
class CDelayedButton : public qlCButtonKV
{
public:
    static constexpr std::uint32_t kDelayMilliseconds = 35000;

    // Reads the counted milliseconds of the window when it is the level's play timer; false for
    // any other window. The play timer's module sets it; without one no window is a play timer.
    using TPlayTimerReader = bool (*)(TWindow& window, std::uint32_t& total);
    static void SetPlayTimerReader(TPlayTimerReader reader);

    CDelayedButton() = default;
    ~CDelayedButton() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CDelayedButton"; }
    bool IsKindOf(const void* classId) const override;

    void PostChildrenInit(qlIWindowStyle* style) override;
    void PostDraw() override;
    // Each answers "handled" while delayed, so the engine button does not react.
    bool OnMouseMove(qlPoint* point) override;
    bool OnMouseUp(qlPoint* point) override;
    bool OnMouseDown(qlPoint* point) override;

    // While a play timer has counted less than the delay.
    bool IsDelayed() const;
    // The part of the delay still to wait: 1 without a play timer, 0 once it has passed.
    float RemainingFraction() const;
    const std::shared_ptr<qlISprite>& GetBarSprite() const { return m_bar; }

    using qlCButtonKV::OnMouseDown;
    using qlCButtonKV::OnMouseMove;
    using qlCButtonKV::OnMouseUp;
    using qlCButtonKV::PostChildrenInit;

private:
    // The counted time of the screen's "Timer" window; false without one.
    static bool ReadPlayTimer(std::uint32_t& total);

    std::uint32_t m_delay = kDelayMilliseconds;
    std::shared_ptr<qlISprite> m_bar;
    std::shared_ptr<qlITexture> m_barTexture;
    qlPoint m_barPosition;
};

} // namespace HV50

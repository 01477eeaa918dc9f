#pragma once

#include "game/adventure/CLuaGlobalHandle.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class CEphemeralMovingSprite;
class CHintTimer;
class CTimer;
class qlISprite;

// The window behind a hint button: it offers the Lua function ShowHint, keeps the button (its
// sibling "hintButton") disabled while the hint recharges and flies the bonus trail to it. The
// recharge itself is the level timer's hint timer. The newest hint window owns ShowHint; once it
// is gone the global does nothing until the last one goes and clears it.
class qlCHints : public qlCWindowKV
{
public:
    qlCHints();
    ~qlCHints() override;
    qlCHints(const qlCHints&) = delete;
    qlCHints& operator=(const qlCHints&) = delete;

    static const void* ClassId();
    const char* GetClassName() const override { return "qlCHints"; }
    bool IsKindOf(const void* classId) const override;

    // Once per frame from the owning game's draw: the effect layer, the bonus trail, readiness.
    void DrawOverlay();
    // A hint was shown: the recharge starts and the button is disabled. Nothing without a timer.
    void StartRecharge();
    // A bonus was collected at position: the recharge shortens and the trail flies to the button.
    void OnBonusPickup(const qlV3d& position);

    // Enables the button once the recharge is complete.
    virtual void UpdateReadiness() = 0;
    // Crops, places and draws the recharge overlay.
    virtual void DrawRechargeOverlay() = 0;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    using qlCWindowKV::Init;
    using qlCWindowKV::PostChildrenInit;

    bool IsReady() const { return m_ready; }
    // The live hint windows.
    static int LiveCount();
    // The screen's "Hints" when it is a hint window; null otherwise.
    static qlCHints* FindOnScreen();

protected:
    // The screen's "Timer" when it is a play timer; null otherwise.
    static CTimer* FindLevelTimer();
    // The sibling "hintButton"; a binding over nothing when there is none.
    std::shared_ptr<qlCWindowKV> FindHintButton();
    // Its position; (0, 0) without a button.
    qlPoint HintButtonPosition();
    void SetButtonEnabled(bool enabled);
    void SetReady(bool ready) { m_ready = ready; }

private:
    // The Lua ShowHint: the message "ShowHint" to the top modal window.
    void SendShowHint();

    std::shared_ptr<qlISprite> m_effectLayer;
    bool m_ready = false;
    std::unique_ptr<CEphemeralMovingSprite> m_bonusTrail;
    CLuaGlobalHandle m_showHint;
};

} // namespace HV50

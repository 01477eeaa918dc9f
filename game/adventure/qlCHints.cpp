/*
 * Ties a hint button to the level's hint timer. The Lua call ShowHint ends in SendShowHint, which
 * only sends a message to the top modal window; the recharge begins when StartRecharge is called.
 * DrawOverlay then gives the subclass's UpdateReadiness its turn on every call. The live count
 * goes up in Init and down in the destructor, so each window must pass through Init exactly once.
 */
#include "game/adventure/qlCHints.h"

#include "game/adventure/CEphemeralMovingSprite.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/CHintTimer.h"
#include "game/app/CTimer.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

constexpr std::uint32_t kEnabledFlag = 0x100;
constexpr char kShowHintGlobal[] = "ShowHint";
constexpr char kBonusTrailScript[] = "fx/hints/bonusHinttrail.lua";
// Where the hint button of the hidden-object screen sits.
constexpr qlPoint kBonusTrailTarget{1000, 740};

int g_liveCount = 0;

// Opens a 2D bracket and closes it, also when the body throws, only when none is open: drawn
// inside an open bracket (the HUD's), the body draws in that one without asking for another.
class TwoDimensionalDraw
{
public:
    // A null m_renderer means this object opened nothing, because a bracket was already open or
    // Begin2d failed, and the destructor then leaves the renderer alone.
    explicit TwoDimensionalDraw(qlIRenderer* renderer)
        : m_renderer(renderer && !renderer->IsIn2d() && renderer->Begin2d() ? renderer : nullptr)
    {
    }
    ~TwoDimensionalDraw()
    {
        if (m_renderer)
            m_renderer->End2d();
    }
    // A copy would close the same bracket a second time.
    TwoDimensionalDraw(const TwoDimensionalDraw&) = delete;
    TwoDimensionalDraw& operator=(const TwoDimensionalDraw&) = delete;

private:
    qlIRenderer* m_renderer;
};

} // namespace

qlCHints::qlCHints() = default;

qlCHints::~qlCHints()
{
    m_bonusTrail.reset();
    // The comparison sees the count before the decrement: 1 means the last window is going, while
    // 2 leaves the global in place for the survivor.
    if (g_liveCount-- == 1)
        CLuaGlobalHandle::Clear(kShowHintGlobal);
}

const void* qlCHints::ClassId()
{
    // Only the address matters as the class identity; the value is never read.
    static const char id = 0;
    return &id;
}

bool qlCHints::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

int qlCHints::LiveCount()
{
    return g_liveCount;
}

qlCHints* qlCHints::FindOnScreen()
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    TWindow* found = screen ? screen->GetChild("Hints")->GetEngineWindow() : nullptr;
    // The kind check must come first, since the static_cast itself verifies nothing.
    return found && found->IsKindOf(ClassId()) ? static_cast<qlCHints*>(found) : nullptr;
}

void qlCHints::Init(qlIWindowStyle* /*style*/)
{
    // Counting comes first, so a second window sees 2 and drops the earlier window's function
    // before binding its own.
    if (++g_liveCount > 1)
        CLuaGlobalHandle::Clear(kShowHintGlobal);
    m_showHint.Bind(kShowHintGlobal, [this] { SendShowHint(); });
}

void qlCHints::PostChildrenInit(qlIWindowStyle* /*style*/)
{
    qlIEngineFactory* factory = GetEngineFactory();
    if (factory)
    {
        m_effectLayer = factory->CreateSprite();
        const std::shared_ptr<qlIAnimTask> task = GetAnimTask();
        m_bonusTrail = std::make_unique<CEphemeralMovingSprite>(factory->CreateFxSprite(kBonusTrailScript, 0),
                                                                m_effectLayer, task ? task->GetClock() : nullptr);
    }
    // The button starts disabled and stays so until a later readiness update enables it.
    m_ready = false;
    SetButtonEnabled(false);
}

void qlCHints::SendShowHint()
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIModalWindow> top = windows ? windows->GetTopModal() : nullptr;
    if (top && top->GetEngineWindow())
        top->SendMessage(new qlCMessageKV(this, "ShowHint"));
}

void qlCHints::DrawOverlay()
{
    const TwoDimensionalDraw bracket(GetRenderer());
    if (m_effectLayer)
        m_effectLayer->Draw();
    if (m_bonusTrail)
        m_bonusTrail->Update();
    UpdateReadiness();
}

void qlCHints::StartRecharge()
{
    CTimer* timer = FindLevelTimer();
    // Without a timer nothing would complete the recharge, so the button is left as it is.
    if (!timer)
        return;
    timer->GetHintTimer().StartRecharge();
    SetButtonEnabled(false);
    m_ready = false;
}

void qlCHints::OnBonusPickup(const qlV3d& position)
{
    CTimer* timer = FindLevelTimer();
    if (!timer)
        return;
    timer->GetHintTimer().ShortenByBonus();
    if (m_bonusTrail)
    {
        // The casts cut the fraction off: 310.8 becomes 310.
        m_bonusTrail->Start(qlPoint{static_cast<int>(position.x), static_cast<int>(position.y)});
        m_bonusTrail->SetTarget(kBonusTrailTarget);
    }
}

CTimer* qlCHints::FindLevelTimer()
{
    return GetWindowManager() ? FindTimerWindow() : nullptr;
}

std::shared_ptr<qlCWindowKV> qlCHints::FindHintButton()
{
    const std::shared_ptr<qlCWindowKV> parent = GetParent();
    // Callers test GetEngineWindow() on the result rather than the pointer, so the fallback has to
    // be an empty binding and not null.
    return parent && parent->GetEngineWindow() ? parent->GetChild("hintButton") : std::make_shared<qlCWindowKV>();
}

qlPoint qlCHints::HintButtonPosition()
{
    const std::shared_ptr<qlCWindowKV> button = FindHintButton();
    return button->GetEngineWindow() ? button->GetPosition() : qlPoint();
}

void qlCHints::SetButtonEnabled(bool enabled)
{
    const std::shared_ptr<qlCWindowKV> button = FindHintButton();
    if (!button->GetEngineWindow())
        return;
    const std::uint32_t flags = button->GetFlags();
    // Only the one bit changes: flags 0x103 become 0x003 when disabled and 0x103 again when
    // enabled.
    button->SetFlags(enabled ? flags | kEnabledFlag : flags & ~kEnabledFlag);
}

} // namespace HV50

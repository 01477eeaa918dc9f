/*
 * Holds a button back until the level's play timer has counted long enough, and shows the wait as
 * a growing bar. The mouse handlers and PostDraw ask the screen's timer window afresh each time,
 * through a reader function set from outside. No counted time is kept here, so the button follows
 * a timer that is replaced or removed.
 */
#include "game/app/CDelayedButton.h"

#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlV3d.h"

namespace HV50
{
namespace
{

// One reader serves all delayed buttons; while it is null, ReadPlayTimer fails and none of them is
// delayed.
CDelayedButton::TPlayTimerReader g_playTimerReader = nullptr;

} // namespace

void CDelayedButton::SetPlayTimerReader(TPlayTimerReader reader)
{
    g_playTimerReader = reader;
}

CDelayedButton::~CDelayedButton() = default;

TWindow* CDelayedButton::Create()
{
    return new CDelayedButton();
}

const void* CDelayedButton::ClassId()
{
    // The address of Create serves as the class's unique id.
    return reinterpret_cast<const void*>(&CDelayedButton::Create);
}

bool CDelayedButton::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCButtonKV::IsKindOf(classId);
}

bool CDelayedButton::ReadPlayTimer(std::uint32_t& total)
{
    qlIWindowManager* windows = GetWindowManager();
    if (!g_playTimerReader || !windows)
        return false;
    const std::shared_ptr<qlIScreen> screen = windows->GetScreen();
    const std::shared_ptr<qlCWindowKV> timer = screen ? screen->GetChild("Timer") : nullptr;
    TWindow* window = timer ? timer->GetComponent() : nullptr;
    return window && g_playTimerReader(*window, total);
}

bool CDelayedButton::IsDelayed() const
{
    std::uint32_t total = 0;
    // Reaching the delay exactly, at 35000 ms, already frees the button.
    return ReadPlayTimer(total) && total < m_delay;
}

float CDelayedButton::RemainingFraction() const
{
    std::uint32_t total = 0;
    if (!ReadPlayTimer(total))
        return 1.0f;
    // After 8750 of 35000 ms, 0.25 has passed and 0.75 remains; a total beyond the delay gives 0.
    const float passed = static_cast<float>(total) / static_cast<float>(m_delay);
    return passed > 1.0f ? 0.0f : 1.0f - passed;
}

void CDelayedButton::PostChildrenInit(qlIWindowStyle* style)
{
    m_barTexture = GetEngineFactory()->LoadTexture(style->GetString("anim"));
    m_bar = GetEngineFactory()->CreateSpriteFromTexture(m_barTexture, 0);
    m_barPosition = qlPoint(style->GetInt("animX"), style->GetInt("animY"));
    // Without a bar only the picture of the wait is lost; IsDelayed does not depend on it.
    if (!m_bar)
        return;
    qlV3d position(static_cast<float>(m_barPosition.x), static_cast<float>(m_barPosition.y), 1.0f);
    m_bar->SetPosition(&position);
    const int width = m_barTexture ? m_barTexture->GetWidth() : 0;
    const int height = m_barTexture ? m_barTexture->GetHeight() : 0;
    m_bar->GetDrawSpec()->SetSourceRect(0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
}

void CDelayedButton::PostDraw()
{
    if (!m_bar)
        return;
    qlIRenderer* renderer = GetRenderer();
    // Begin2d refuses when 2D drawing is already under way: then it is not ours to end.
    const bool began = renderer->Begin2d();
    const float remaining = RemainingFraction();
    m_bar->GetDrawSpec()->SetScale(1.0f - remaining, 1.0f);
    const float width = m_barTexture ? static_cast<float>(m_barTexture->GetWidth()) : 0.0f;
    // A sprite scaled about its centre shrinks from both ends, so it is moved left by half the
    // missing width to hold its left edge still. With a width of 200 and 0.75 remaining the shift
    // is 75, and the bar, now 50 wide, starts at x - 102, just as the full one does.
    qlV3d position(static_cast<float>(m_barPosition.x) - remaining * width * 0.5f - 2.0f,
                   static_cast<float>(m_barPosition.y), 1.0f);
    m_bar->SetPosition(&position);
    m_bar->Draw();
    if (began)
        renderer->End2d();
}

bool CDelayedButton::OnMouseMove(qlPoint* /*point*/)
{
    return IsDelayed();
}

bool CDelayedButton::OnMouseUp(qlPoint* /*point*/)
{
    return IsDelayed();
}

bool CDelayedButton::OnMouseDown(qlPoint* /*point*/)
{
    return IsDelayed();
}

} // namespace HV50

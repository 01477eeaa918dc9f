#include "game/app/CTimer.h"

#include "game/adventure/CHintTimer.h"
#include "game/app/BlackOverlay.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/StoryScore.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIImage.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIWindowManager.h"

#include <algorithm>

namespace HV50
{
namespace
{

constexpr float kPauseDimming = 0.78125f;

std::uint32_t Now()
{
    return GetPlatform()->GetTime();
}

std::shared_ptr<qlIPrefsDB> PlayerPrefs()
{
    CGameApplication* game = GetGameApplication();
    return game ? game->GetPrefsDB() : nullptr;
}

// Platform times wrap; spans between them are read as signed.
int Span(std::uint32_t from, std::uint32_t to)
{
    return static_cast<int>(to - from);
}

} // namespace

CTimer::CTimer() : m_hintTimer(std::make_unique<CHintTimer>(PlayerPrefs())) {}

CTimer::~CTimer()
{
    // The level's play time joins the story's, which the story's score is made from.
    if (const std::shared_ptr<qlIPrefsDB> prefs = PlayerPrefs())
        StoryScore::AddPlayTime(*prefs, m_total);
}

TWindow* CTimer::Create()
{
    return new CTimer();
}

const void* CTimer::ClassId()
{
    return reinterpret_cast<const void*>(&CTimer::Create);
}

bool CTimer::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

bool CTimer::ReadCountedTotal(TWindow& window, std::uint32_t& total)
{
    if (!window.IsKindOf(ClassId()))
        return false;
    total = static_cast<std::uint32_t>(static_cast<CTimer&>(window).GetTotal());
    return true;
}

void CTimer::Restart()
{
    m_lastUpdate = Now();
    m_total = 0;
}

bool CTimer::Update()
{
    RemoveOverlay();
    const std::uint32_t now = Now();
    if (m_paused)
    {
        // The paused span is never counted, also when the flag is cleared without a pause start.
        m_lastUpdate = now;
        return true;
    }
    if (m_pauseStart > 0)
    {
        const int paused = Span(m_pauseStart, now);
        m_pauseShift += paused;
        m_hintTimer->lastUse += paused;
        // A last update inside the pause (kept there while paused) counts nothing of it.
        const std::uint32_t shifted = m_lastUpdate + static_cast<std::uint32_t>(paused);
        m_lastUpdate = Span(shifted, now) < 0 ? now : shifted;
        m_pauseStart = 0;
    }
    m_total += Span(m_lastUpdate, now);
    m_lastUpdate = now;
    return true;
}

void CTimer::ShowPauseOverlay()
{
    std::shared_ptr<qlCWindowKV> parent = GetParent();
    if (!parent->GetEngineWindow() || m_overlay)
        return;
    m_overlay = CreateBlackOverlay(kPauseDimming);
    parent->AddChild(m_overlay);
}

void CTimer::RemoveOverlay()
{
    if (!m_overlay)
        return;
    if (std::shared_ptr<qlCWindowKV> parent = GetParent(); parent->GetEngineWindow())
        parent->RemoveChild(m_overlay);
    GetWindowManager()->DestroyWindow(m_overlay);
    m_overlay.reset();
}

} // namespace HV50

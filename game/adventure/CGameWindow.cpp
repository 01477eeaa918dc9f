/*
 * Carries a level window from loading to play. Init reads the level table and raises two pending
 * flags, which Draw works off over several frames: first StartLevel, then the queued cut-scenes,
 * then StartMusic. Only after that does Update count down to the incidental sounds. Level windows
 * can overlap, so a shared count of live ones decides when the Lua global levelComplete is
 * cleared.
 */
#include "game/adventure/CGameWindow.h"

#include "core/base/Log.h"
#include "core/ui/TModalWindow.h"
#include "game/app/BlackOverlay.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/adventure/CIncedentalSFXGroup.h"
#include "game/adventure/LevelKeys.h"
#include "game/adventure/LevelSound.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIImage.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"

#include <algorithm>

namespace HV50
{
namespace
{

constexpr int kEscape = 27;
constexpr int kTitleTop = 50;

} // namespace

int CGameWindow::s_liveCount = 0;

CGameWindow::CGameWindow()
{
    // No level completed yet: the first level teaches the game.
    CGameApplication* game = GetGameApplication();
    // Without an application object there is no progress to ask for, so the tutorial is shown.
    m_showTutorial = !game || game->GetCompletedLevelName().IsEmpty();
    // A count above 1 means that an older level window is still alive, so the global is cleared
    // before this window binds its own function.
    if (++s_liveCount > 1)
    {
        CLuaGlobalHandle::Clear("levelComplete");
    }
    m_levelComplete.Bind("levelComplete", [this] { OnLuaLevelComplete(); });
}

CGameWindow::~CGameWindow()
{
    m_incidentalSounds.reset();
    m_layeredEffects.clear();
    m_levelComplete.Release();
    // The test sees the count before the decrement, so only the last window clears the global. An
    // older window that dies after its successor was made leaves the successor's binding alone.
    if (s_liveCount-- == 1)
    {
        CLuaGlobalHandle::Clear("levelComplete");
    }
}

const void* CGameWindow::ClassId()
{
    static const char id = 0;
    return &id;
}

bool CGameWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

void CGameWindow::Init(qlIWindowStyle* style)
{
    m_levelName = style->GetString("levelName");
    m_nextLevel = style->GetString("act1NextLev");
    m_time = style->GetInt("time");
    m_music = style->GetString("music");
    m_ambient = style->GetString("ambient");
    m_noFade = style->GetInt("noFade") == 1;
    LoadIncidentalSounds(style);
    LoadLayeredAnimTextures(style);
    LoadLayeredParticles(style);
    Animate(0, 1);
    m_firstDrawPending = true;
    m_startPending = true;
    qlIEngineFactory* factory = GetEngineFactory();
    // An empty texture makes a root that shows nothing itself and only serves as the parent of the
    // decorations.
    m_rootSprite = factory->CreateSpriteFromTexture(factory->CreateTexture(0, 0), 0);
    if (TModalWindow* modal = GetModalParent())
    {
        modal->SetDefaultFocus(this);
    }
}

void CGameWindow::PostChildrenInit(qlIWindowStyle* style)
{
    LoadCutScenes(style);
    CreateTimerWindow();
}

void CGameWindow::LoadCutScenes(qlIWindowStyle* style)
{
    for (TString& name : ReadKeyList(style, "cutScene"))
    {
        m_cutScenes.push_back(std::move(name));
    }
}

void CGameWindow::LoadIncidentalSounds(qlIWindowStyle* style)
{
    std::vector<TString> names = ReadKeyList(style, "incedentalSFX");
    if (!names.empty())
    {
        m_incidentalSounds = std::make_unique<CIncedentalSFXGroup>(std::move(names));
    }
}

bool CGameWindow::OnKeyUp(int key)
{
    // Only the low byte of the key counts: 283 is 256 + 27 and passes as Escape too.
    if (static_cast<std::int8_t>(key) != kEscape)
    {
        return false;
    }
    qlIWindowManager* windows = GetWindowManager();
    windows->RunLuaString(windows->GetTopModal(), "DoModal('scripts/pause.lua')");
    return true;
}

bool CGameWindow::Update()
{
    // StartMusic sets m_lastUpdateTime when it clears this flag. Counting earlier would take the
    // whole platform time off the countdown in one step.
    if (m_startPending)
    {
        return true;
    }
    const std::uint32_t now = GetPlatform()->GetTime();
    if (m_incidentalSounds)
    {
        // The unsigned difference stays right when the platform time wraps. With 30 ms left and 16
        // ms frames the countdown goes to 14, then to -2, which plays a sound and draws a new
        // wait.
        m_incidentalSounds->countdown -= static_cast<int>(now - m_lastUpdateTime);
        if (m_incidentalSounds->countdown <= 0)
        {
            m_incidentalSounds->PlayRandom();
            m_incidentalSounds->DrawCountdown();
        }
    }
    GetWindowManager()->Invalidate();
    m_lastUpdateTime = now;
    return true;
}

void CGameWindow::Draw()
{
    // One stage at most runs per draw, and the order matters: music waits until the cut-scene
    // queue is empty, and a queued cut-scene waits until the top modal window is "fadeWindow".
    if (m_firstDrawPending)
    {
        StartLevel();
    }
    else if (!m_cutScenes.empty())
    {
        if (GetWindowManager()->GetTopModal()->GetName() == "fadeWindow")
        {
            PlayNextCutScene();
        }
    }
    else if (m_startPending)
    {
        StartMusic();
    }
    qlIRenderer* renderer = GetRenderer();
    // End2d must be called only when Begin2d succeeded.
    if (renderer->Begin2d())
    {
        if (m_rootSprite)
        {
            m_rootSprite->Draw();
        }
        renderer->End2d();
    }
}

void CGameWindow::StartMusic()
{
    m_startPending = false;
    if (!m_music.IsEmpty())
    {
        // The name is emptied once played, so another pass through here does not start the same
        // track again.
        PlayLevelSound(m_music, true, true);
        m_music = TString();
    }
    if (!m_ambient.IsEmpty())
    {
        PlayLevelSound(m_ambient, true, false);
        m_ambient = TString();
    }
    RemoveBlackCover();
    m_lastUpdateTime = GetPlatform()->GetTime();
    m_resumed = false;
}

void CGameWindow::ShowBlackCover()
{
    const std::shared_ptr<qlCWindowKV> parent = GetParent();
    if (!parent->GetEngineWindow())
    {
        return;
    }
    // Drops an earlier cover first, since m_blackCover can hold only one and the old one would
    // stay in the tree.
    RemoveBlackCover();
    std::shared_ptr<qlIImage> cover = CreateBlackOverlay(1.0f);
    parent->GetParent()->AddChild(cover);
    m_blackCover = std::move(cover);
}

void CGameWindow::RemoveBlackCover()
{
    if (!m_blackCover)
    {
        return;
    }
    // ShowBlackCover hangs the cover on the grandparent, so the cover itself is asked for its
    // parent. It is detached before it is destroyed, and the reset marks that there is none.
    const std::shared_ptr<qlCWindowKV> parent = m_blackCover->GetParent();
    if (parent->GetEngineWindow())
    {
        parent->RemoveChild(m_blackCover);
    }
    GetWindowManager()->DestroyWindow(m_blackCover);
    m_blackCover.reset();
}

void CGameWindow::CenterTitle()
{
    const std::shared_ptr<qlCWindowKV> title = GetWindowManager()->GetScreen()->GetChild("title");
    if (!title->GetEngineWindow())
    {
        return;
    }
    // On a display 1024 wide, a title of 300 starts at (1024 - 300) / 2 = 362; a title of 1200
    // would give -88 and is held at 0.
    int displayWidth = 0;
    GetPlatform()->GetDisplayInfo(&displayWidth, nullptr, nullptr);
    // A title wider than the display starts at its left edge.
    title->SetPosition(std::max(0, (displayWidth - title->GetWidth()) / 2), kTitleTop);
}

std::shared_ptr<qlIClock> CGameWindow::GetAnimClock()
{
    const std::shared_ptr<qlIAnimTask> task = GetAnimTask();
    // Null when the window has no animation task, so callers can be handed no clock.
    return task ? task->GetClock() : nullptr;
}

} // namespace HV50

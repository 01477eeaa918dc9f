// The level window's use of the game shell's windows: the level timer, the fade and the reward
// screen.
#include "game/adventure/CGameWindow.h"

#include "core/base/Log.h"
#include "core/sound/TSoundManager.h"
#include "game/app/CFade.h"
#include "game/app/CGameApplication.h"
#include "game/app/CTimer.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

// The descendant of that name as the class T, or null when absent or of another class.
template <typename T> T* FindAs(qlIWindowBase& below, const char* name)
{
    TWindow* found = below.GetChild(name)->GetEngineWindow();
    return found && found->IsKindOf(T::ClassId()) ? static_cast<T*>(found) : nullptr;
}

} // namespace

CTimer* FindTimerWindow()
{
    return FindAs<CTimer>(*GetWindowManager()->GetScreen(), "Timer");
}

void CGameWindow::CreateTimerWindow()
{
    const std::shared_ptr<qlCWindowKV> grandparent = GetGrandparent();
    GetWindowManager()->RunLuaString(grandparent, "ReadFile('scripts/timer.lua')");
    CTimer* timer = FindAs<CTimer>(*grandparent, "Timer");
    if (!timer)
    {
        Log(TString::Printf("CGameWindow: scripts/timer.lua made no Timer window for %s; the level is not timed",
                            m_levelName.c_str()));
        return;
    }
    timer->SetDuration(m_time * 1000);
    timer->Restart();
    timer->Animate(0, 1);
    // The level begins, and the timer counts, when the intro conversation is over.
    timer->SetPaused(true);
}

void CGameWindow::DestroyTimerWindow()
{
    CTimer* timer = FindTimerWindow();
    if (!timer)
    {
        return;
    }
    const std::shared_ptr<qlCWindowKV> binding = std::make_shared<qlCWindowKV>(timer);
    binding->GetParent()->RemoveChild(binding);
    GetWindowManager()->DestroyWindow(binding);
}

void CGameWindow::FncLevelBegin::StartTimer()
{
    if (CTimer* timer = FindTimerWindow())
    {
        timer->SetPaused(false);
    }
}

void CGameWindow::SetCutSceneVolume()
{
    CGameApplication* game = GetGameApplication();
    if (TSoundManager* sound = TSoundManager::GetInstance())
    {
        sound->SetMasterVolume(game && game->GetSoundOff() != 0 ? 0.0f : 1.0f);
    }
}

void CGameWindow::FadeToNext(bool start, bool useNext)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIModalWindow> modal = GetEngineFactory()->CreateModalWindow();
    windows->RunScriptFile(modal, "scripts/fade.lua");
    windows->PushModal(modal);
    CFade* fade = FindAs<CFade>(*modal, "fadeLogic");
    if (!fade)
    {
        Log("CGameWindow: scripts/fade.lua made no fadeLogic window; no fade");
        return;
    }
    if (start)
    {
        fade->Reveal();
    }
    else if (m_noFade)
    {
        // The switch is immediate: the fade dialog is not shown and must not stay over the level.
        windows->PopModal(modal);
        fade->GoToTarget(m_nextLevel);
    }
    else if (useNext)
    {
        fade->FadeIn(m_nextLevel);
    }
    else
    {
        fade->FadeIn(TString());
    }
}

void CGameWindow::ShowRewardScreen(const TString& /*name*/)
{
    CompleteLevel();
}

} // namespace HV50

// The level window's use of the game shell's windows: the level timer, the fade and the reward
// screen.
#include "game/adventure/CGameWindow.h"

#include "core/base/Log.h"
#include "core/sound/TSoundManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{

void CGameWindow::CreateTimerWindow()
{
    GetWindowManager()->RunLuaString(GetGrandparent(), "ReadFile('scripts/timer.lua')");
}

void CGameWindow::DestroyTimerWindow()
{
}

void CGameWindow::FncLevelBegin::StartTimer()
{
}

void CGameWindow::SetCutSceneVolume()
{
    CGameApplication* game = GetGameApplication();
    TSoundManager* sound = TSoundManager::GetInstance();
    if (sound)
    {
        sound->SetMasterVolume(game && game->GetSoundOff() != 0 ? 0.0f : 1.0f);
    }
}

void CGameWindow::FadeToNext(bool /*start*/, bool /*useNext*/)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIModalWindow> fade = GetEngineFactory()->CreateModalWindow();
    windows->RunScriptFile(fade, "scripts/fade.lua");
    windows->PushModal(fade);
}

void CGameWindow::ShowRewardScreen(const TString& /*name*/)
{
    CompleteLevel();
}

} // namespace HV50

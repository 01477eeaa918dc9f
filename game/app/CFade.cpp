#include "game/app/CFade.h"

#include "core/base/Log.h"
#include "core/files/VirtualPaths.h"
#include "core/sound/TSoundManager.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/app/BlackOverlay.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/StoryScore.h"
#include "game/app/TMainMenu.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIImage.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlIWindowManager.h"

#include <algorithm>

namespace HV50
{
namespace
{

constexpr float kBlack = 256.0f;
constexpr char kFadeDialog[] = "fadeDialog";
constexpr char kOutro[] = "scripts/outro.lua";

void PopFadeDialog()
{
    if (TWindowManager* windows = TWindowManager::Instance())
        windows->DoPopModal(kFadeDialog);
}

void Silence()
{
    qlCAudioManagerKV::GetInstance()->StopAll();
}

TMainMenu* FindMenu(TWindow* window)
{
    if (!window)
        return nullptr;
    if (window->IsKindOf(TMainMenu::ClassId()))
        return static_cast<TMainMenu*>(window);
    for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
        if (TMainMenu* menu = *it ? FindMenu(*it) : nullptr)
            return menu;
    return nullptr;
}

// Why the target's script gave the player nothing to see; empty when it did.
TString UnopenedReason(const TString& script, bool ran, TModalWindow& window, CGameApplication* game)
{
    if (!FileExists(script))
        return "no such file";
    if (!ran)
        return "the script failed";
    if (window.GetChildren().IsEmpty())
        return "the script opened no window";
    if (game && game->IsLevelUnreadable())
        return "its scene cannot be shown";
    return TString();
}

} // namespace

// The overlay starts as clear as the fade level says.
CFade::CFade() : m_overlay(CreateBlackOverlay(0.0f)) {}

// The overlay never joins the window tree, so nothing else can be using it now; a deferred
// deletion could outlive the window manager at shutdown.
CFade::~CFade()
{
    delete EngineWindowOf(m_overlay.get());
}

TWindow* CFade::Create()
{
    return new CFade();
}

const void* CFade::ClassId()
{
    return reinterpret_cast<const void*>(&CFade::Create);
}

bool CFade::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

void CFade::StartAnimation(float level, bool revealing)
{
    Animate(16, 1);
    m_level = level;
    m_revealing = revealing;
    m_overlay->SetAlpha(level / kBlack);
}

void CFade::FadeIn(const TString& target)
{
    StartAnimation(0.0f, false);
    m_nextTarget = target;
}

void CFade::Reveal()
{
    StartAnimation(kBlack, true);
}

void CFade::Start(int /*unused*/)
{
    if (TModalWindow* modal = GetModalParent())
        modal->SetDefaultFocus(this);
    FadeIn(TString());
}

bool CFade::Update()
{
    if (m_revealing)
    {
        m_level -= kStep;
        if (m_level <= 0.0f)
        {
            m_level = 0.0f;
            DetachAnimation();
            PopFadeDialog();
        }
    }
    else
    {
        m_level = std::min(m_level + kStep, kBlack);
    }
    m_overlay->SetAlpha(m_level / kBlack);
    FollowWithSound();
    GetWindowManager()->Invalidate();
    // At black the target opens after the sound has followed the fade down: a screen that starts
    // its own music (the end screen) is then heard.
    if (!m_revealing && m_level >= kBlack)
    {
        DetachAnimation();
        PopFadeDialog();
        Silence();
        if (!m_nextTarget.IsEmpty())
            OpenTarget();
    }
    return true;
}

// The player index -1 reads the global row, which speaks for the game without a player.
void CFade::FollowWithSound()
{
    CGameApplication* game = GetGameApplication();
    TSoundManager* sound = TSoundManager::GetInstance();
    if (!game || !sound)
        return;
    qlIPrefsDB& prefs = *game->GetPrefsDB();
    const int user = prefs.GetInt("curuser", -1, -1);
    if (prefs.GetInt("soundoff", 0, user) == 0)
        sound->SetMasterVolume((kBlack - m_level) / kBlack);
}

void CFade::Draw()
{
    m_overlay->Draw();
}

void CFade::GoToTarget(const TString& target)
{
    // Silent first: a target may start its own music.
    Silence();
    m_nextTarget = target;
    OpenTarget();
}

void CFade::OpenTarget()
{
    TWindowManager* windows = TWindowManager::Instance();
    if (!windows)
        return;
    // A pop that leaves the same window on top (one the manager will not pop) ends the loop.
    for (TModalWindow* top = windows->GetTopModal();
         top && top->GetParent() && top->GetParent() != windows->GetRootWindow();)
    {
        windows->DoPopModal(top->GetIdText());
        TModalWindow* next = windows->GetTopModal();
        if (next == top)
            break;
        top = next;
    }
    auto* window = new TModalWindow();
    window->SetName("fadeWindow");
    ParseTarget();
    CGameApplication* game = GetGameApplication();
    if (game)
        game->SetLevelUnreadable(false);
    const TString script = m_nextTarget;
    const bool ran = windows->RunScriptFile(window, script);
    if (TModalWindow* top = windows->GetTopModal())
        top->AddChild(window, true);
    windows->PushModal(window);
    const TString problem = UnopenedReason(script, ran, *window, game);
    if (problem.IsEmpty())
    {
        AfterTarget();
        return;
    }
    // Back to the menu below it, which says so, not into a black screen.
    Log(TString::Printf("CFade::OpenTarget: %s cannot be opened (%s): back to the menu", m_nextTarget.c_str(),
                        problem.c_str()));
    windows->DoPopModal(window->GetIdText());
    if (TMainMenu* menu = FindMenu(windows->GetTopModal()))
        menu->ShowLevelNotice();
}

void CFade::ParseTarget()
{
    CGameApplication* game = GetGameApplication();
    const int dash = m_nextTarget.FindChar(U'-');
    if (dash < 0)
    {
        if (game)
            game->SetTargetArgument(TString());
        return;
    }
    if (game)
        game->SetTargetArgument(m_nextTarget.Substr(dash + 1));
    m_nextTarget = m_nextTarget.Substr(0, dash);
}

void CFade::AfterTarget()
{
    CGameApplication* game = GetGameApplication();
    if (!game)
        return;
    if (m_nextTarget == kOutro)
    {
        StoryScore::RecordFinishedStory(*game);
        game->SetResetPending(true);
    }
    else
        game->SetCurrentLevel(m_nextTarget);
}

} // namespace HV50

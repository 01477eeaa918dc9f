/*
 * Runs the title menu: background, music, greeting and game buttons. Construction silences earlier
 * sounds and publishes the Lua functions, Init fills the sprite, and PostChildrenInit notes where
 * the buttons belong before the first refresh. Two flags put work off: m_musicPending makes the
 * next Draw start the music, and m_refreshPending makes the next Update recompute the buttons
 * after a game was launched. SetWelcomeName and Update can both lead to UpdateGameButtons, which
 * decides on the buttons from the player's progress.
 */
#include "game/app/TMainMenu.h"

#include "core/base/Log.h"
#include "core/files/TStringTable.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TScreen.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/LayeredDecorations.h"
#include "game/app/CFade.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/ObjectLuaGlobals.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

constexpr char kMusic[] = "audio/music/mainmenumusic.ogg";
constexpr char kFadeScript[] = "scripts/fade.lua";
constexpr int kCurrentPlayer = -2;
constexpr std::uint32_t kVisible = 0x200;
constexpr int kGameButtonsGap = 20;

} // namespace

TMainMenu::TMainMenu()
{
    qlCAudioManagerKV::GetInstance()->StopAll();
    if (CGameApplication* game = GetGameApplication())
        game->RestoreMasterVolume();
    m_globals = std::make_unique<ObjectLuaGlobals>(
        this, std::initializer_list<ObjectLuaGlobals::TGlobal>{
                  {"SetWelcomeName", ObjectLuaGlobals::Thunk<&TMainMenu::SetWelcomeName>()},
                  {"StartGame", ObjectLuaGlobals::Thunk<&TMainMenu::StartGame>()},
                  {"StartNewGame", ObjectLuaGlobals::Thunk<&TMainMenu::StartNewGame>()},
              });
    TWindowManager* windows = TWindowManager::Instance();
    TWindow* root = windows ? windows->GetRootWindow() : nullptr;
    if (root && root->IsKindOf(TScreen::ClassId()))
        static_cast<TScreen*>(root)->SetNoBackground(true);
}

TMainMenu::~TMainMenu()
{
    m_globals.reset();
    m_sprite.reset();
}

TWindow* TMainMenu::Create()
{
    return new TMainMenu();
}

const void* TMainMenu::ClassId()
{
    // The address of Create serves as the class id: no other function shares it, and it needs no
    // registry.
    return reinterpret_cast<const void*>(&TMainMenu::Create);
}

bool TMainMenu::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

void TMainMenu::Init(qlIWindowStyle* style)
{
    m_sprite = GetEngineFactory()->CreateSprite();
    // Without a task the clock is null and is handed on like that; without a style or sprite
    // nothing is loaded, and Draw skips a null sprite.
    std::shared_ptr<qlIAnimTask> task = GetAnimTask();
    const std::shared_ptr<qlIClock> clock = task ? task->GetClock() : nullptr;
    if (style && m_sprite)
    {
        LoadLayeredAnimTextures(*style, *m_sprite, clock);
        LoadLayeredParticles(*style, *m_sprite, clock);
    }
    Animate(0, 1);
}

void TMainMenu::PostChildrenInit(qlIWindowStyle* /*style*/)
{
    // Taken before SetWelcomeName, because PlaceGameButtons does nothing while this rectangle is
    // empty and the two buttons would stay on one spot.
    if (TWindow* newGame = FindChild("newGame", -1))
        m_gameButtonsPlace = newGame->GetRect();
    SetWelcomeName();
}

bool TMainMenu::Update()
{
    if (m_refreshPending)
    {
        m_refreshPending = false;
        UpdateGameButtons();
        GetPlatform()->ShowSystemCursor(true);
    }
    return true;
}

void TMainMenu::Draw()
{
    if (m_musicPending)
    {
        qlCAudioManagerKV::GetInstance()->PlaySound(kMusic, true, true);
        m_musicPending = false;
    }
    GetWindowManager()->Invalidate();
    qlIRenderer* renderer = GetRenderer();
    // Begin2d tells whether this call opened the 2D pass; only then is it closed here, so a pass
    // opened by a caller stays open.
    const bool opened = renderer->Begin2d();
    if (m_sprite)
        m_sprite->Draw();
    if (opened)
        renderer->End2d();
}

void TMainMenu::ShowChild(const char* name, bool visible)
{
    TWindow* child = FindChild(name, -1);
    if (!child)
        return;
    const std::uint32_t flags = child->GetFlags();
    child->SetFlags(visible ? flags | kVisible : flags & ~kVisible);
}

void TMainMenu::UpdateGameButtons()
{
    CGameApplication* game = GetGameApplication();
    if (!game)
        return;
    // A pending reset has to be carried out before the level name is read, or Continue would be
    // offered for progress about to vanish.
    if (game->IsResetPending())
        game->ResetProgress();
    const bool inProgress = !game->GetCompletedLevelName().IsEmpty();
    ShowChild("newGame", true);
    ShowChild("continue", inProgress);
    PlaceGameButtons(inProgress);
}

void TMainMenu::PlaceGameButtons(bool both)
{
    if (m_gameButtonsPlace.right <= m_gameButtonsPlace.left)
        return;
    // Half a button plus half the gap. With a place from 300 to 460 the shift is (160 + 20) / 2 =
    // 90: Continue moves to 210 and New game to 390, leaving 20 between them and the pair centred
    // on 380. Alone, the shift of 0 brings a button back.
    const int shift = both ? (m_gameButtonsPlace.right - m_gameButtonsPlace.left + kGameButtonsGap) / 2 : 0;
    if (TWindow* resume = FindChild("continue", -1))
        resume->SetPosition(m_gameButtonsPlace.left - shift, m_gameButtonsPlace.top);
    if (TWindow* newGame = FindChild("newGame", -1))
        newGame->SetPosition(m_gameButtonsPlace.left + shift, m_gameButtonsPlace.top);
}

void TMainMenu::SetWelcomeName()
{
    CGameApplication* game = GetGameApplication();
    if (!game)
        return;
    qlIPrefsDB& prefs = *game->GetPrefsDB();
    // With no player there is nobody to greet and no progress to ask for, so the buttons are set
    // here instead of through UpdateGameButtons.
    if (prefs.GetNumUsers() == 0)
    {
        ShowChild("welcome", false);
        ShowChild("changeplayer", false);
        ShowChild("newGame", true);
        ShowChild("continue", false);
        PlaceGameButtons(false);
    }
    else
    {
        TWindowManager* windows = TWindowManager::Instance();
        TWindow* root = windows ? windows->GetRootWindow() : nullptr;
        // The greeting is looked up from the root window, so it is found outside this window too;
        // setting it needs both a TText and a string table, otherwise the text is left unchanged.
        TWindow* welcome = root ? root->FindChild("welcome", -1) : nullptr;
        TStringTable* strings = windows && windows->GetHost() ? windows->GetHost()->GetStringTable() : nullptr;
        if (welcome && welcome->IsKindOf(TText::ClassId()) && strings)
        {
            const TString name = prefs.GetString("name", TString(), kCurrentPlayer);
            static_cast<TText*>(welcome)->SetText(strings->GetString("welcome", name));
        }
        UpdateGameButtons();
    }
    // One commit for both: each commit is a transaction on disk, and the menu opens at every start.
    prefs.SetInt("nextHintTimer", 0, kCurrentPlayer, false);
    prefs.SetInt("lastHintTime", 0, kCurrentPlayer, true);
}

void TMainMenu::ShowLevelNotice()
{
    m_musicPending = true;
    ShowChild("levelnotice", true);
}

void TMainMenu::StartNewGame(TString target)
{
    if (CGameApplication* game = GetGameApplication())
        game->ResetProgress();
    StartGame(target);
}

void TMainMenu::StartGame(TString target)
{
    TWindowManager* windows = TWindowManager::Instance();
    if (!windows)
        return;
    // The dialog belongs to this method until PushModal: the failure path deletes it by hand, and
    // after the push it must not be deleted here.
    auto* dialog = new TModalWindow();
    dialog->SetName("fadeModalWindow");
    windows->RunScriptFile(dialog, kFadeScript);
    TWindow* found = dialog->FindChild("fadeLogic", -1);
    if (!found || !found->IsKindOf(CFade::ClassId()))
    {
        // An empty dialog on the stack would take every input and never leave.
        Log(TString::Printf("TMainMenu::StartGame: %s makes no fade window \"fadeLogic\"; %s is not started",
                            kFadeScript, target.c_str()));
        delete dialog;
        return;
    }
    windows->PushModal(dialog);
    static_cast<CFade*>(found)->FadeIn(target);
    // Read by the first Update after this, which rechecks Continue, since the game may have
    // changed the progress.
    m_refreshPending = true;
}

} // namespace HV50

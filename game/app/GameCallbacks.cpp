/*
 * Runs the game from start to shutdown on the platform's one window manager. GameInit builds the
 * application object, registers the window types and starts the main script; after that, events,
 * updates and drawing are passed on to the windows. GameMessage also keeps the full screen
 * preference and the pointer position in the application object up to date. GameShutdown takes
 * things down in a fixed order, because windows still use the application object while they are
 * destroyed.
 */
#include "game/app/GameCallbacks.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TStringTable.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CHints.h"
#include "game/app/CDelayedButton.h"
#include "game/app/CFade.h"
#include "game/app/CGameApplication.h"
#include "game/app/CRewardWindow.h"
#include "game/app/CTimer.h"
#include "game/app/DialogWindowTypes.h"
#include "game/app/GameStartup.h"
#include "game/app/TMainMenu.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/minigames/CFlipsaw.h"
#include "game/minigames/CJigsaw.h"
#include "game/minigames/CMatchThree.h"
#include "game/minigames/CMemoryGame.h"
#include "game/minigames/CPairsGame.h"
#include "game/minigames/CSliderSquare.h"
#include "game/minigames/CSpotTheDifference.h"
#include "game/minigames/CTileRotate.h"
#include "game/minigames/CTileRotateChain.h"
#include "platform/TPlatform.h"

namespace HV50
{
namespace
{

constexpr char kMainScript[] = "scripts/mainloop.lua";
constexpr char kQuitScript[] = "scripts/quitverify.lua";

// Dereferences without a check: the platform and its window manager must exist before a function
// here is called.
TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

} // namespace

bool GameInit(const char* /*commandLine*/)
{
    ClearFrameworkStubMode();
    if (TStringTable* strings = TPlatform::GetInstance()->GetStringTable())
        SetSetting("windowtitle", strings->GetString("windowtitle"));
    DeclareMetricsSchema();
    CreateGameApplication();
    // Works on the object created one line earlier, so the two calls cannot change places.
    GetGameApplication()->SetScreenMode();
    GetGameApplication()->SetStartScene("officeHall");
    // The game's own window types join here as they are written.
    Windows().RegisterWindowType("Timer", &CTimer::Create);
    Windows().RegisterWindowType("Fade", &CFade::Create);
    Windows().RegisterWindowType("MainMenu", &TMainMenu::Create);
    RegisterMenuDialogTypes(Windows());
    Windows().RegisterWindowType("RewardScreen", &CRewardWindow::Create);
    Windows().RegisterWindowType("Dialogue", &CConversationWindow::Create);
    Windows().RegisterWindowType("GridRotate", &CTileRotate::Create);
    Windows().RegisterWindowType("MatchThree", &CMatchThree::Create);
    Windows().RegisterWindowType("SliderASquare", &CSliderSquare::Create);
    Windows().RegisterWindowType("FlipsawWindow", &CFlipsaw::Create);
    Windows().RegisterWindowType("PairsWindow", &CPairsGame::Create);
    Windows().RegisterWindowType("HiddenGUI", &CHiddenObjectGameGUI::Create);
    Windows().RegisterWindowType("HiddenObjectGame", &CHiddenObjectGame::Create);
    Windows().RegisterWindowType("GridRotateChain", &CTileRotateChain::Create);
    Windows().RegisterWindowType("MemoryGame", &CMemoryGame::Create);
    Windows().RegisterWindowType("Jigsaw", &CJigsaw::Create);
    // Spot the difference.
    Windows().RegisterWindowType("SpotTheDiff", &CSpotTheDifference::Create);
    RegisterDialogWidgetTypes(Windows());
    // The hint button's window.
    Windows().RegisterWindowType("Hints", &CHints::Create);
    // The button gets the play time through this function pointer; the reader fills in the total
    // only for a CTimer and returns false for another kind of window.
    CDelayedButton::SetPlayTimerReader(&CTimer::ReadCountedTotal);
    // Comes last, so that the script finds the start scene, the window types and the timer reader
    // in place. A failure is only logged, and GameInit still returns true.
    if (!Windows().RunScriptFile(Windows().GetRootWindow(), kMainScript))
        Log(TString::Printf("Game: %s did not start; the screen stays empty", kMainScript));
    return true;
}

bool GameMessage(const TInputEvent* event)
{
    switch (event->type)
    {
    case TInputEvent::kScriptTick:
        // Without the question the window could never be closed.
        if (!Windows().RunScriptFile(Windows().GetRootWindow(), kQuitScript))
        {
            Log(TString::Printf("Game: %s did not run; the close request ends the game", kQuitScript));
            TPlatform::Exit(0);
        }
        break;
    case TInputEvent::kFullScreenToggled:
        // Stores the state the platform reports, 1 for full screen and 0 otherwise; without an
        // application object nothing is stored.
        if (CGameApplication* game = GetGameApplication())
            game->GetPrefsDB()->SetInt("fullscreen", TPlatform::GetInstance()->IsFullScreen() ? 1 : 0, -1,
                                       true);
        break;
    case TInputEvent::kMove:
        if (CGameApplication* game = GetGameApplication())
            game->SetPointerPosition(qlPoint(event->x, event->y));
        break;
    default:
        break;
    }
    // The cases above end in break, not return, so the windows receive those events too.
    Windows().HandleEvent(*event);
    return true;
}

void GameDraw()
{
    Windows().Render();
}

// For runs without a player: the setting "quitframes" ends the game after that many frames with
// the exit code "quitcode".
void GameUpdate(float elapsedSeconds)
{
    Windows().Update(elapsedSeconds);
    static int frames = 0;
    const int quitFrames = GetSetting("quitframes").ToInt();
    // The count advances only while the setting is above 0, as && stops before the increment. With
    // 3, the third such update ends the game, after the windows had their update for that frame.
    if (quitFrames > 0 && ++frames == quitFrames)
    {
        Log(TString::Printf("Game: %d frames", frames));
        TPlatform::Exit(GetSetting("quitcode").ToInt());
    }
}

// Sounds stop while the engine's sound manager still exists; windows go while the script they
// may hold values of still exists, and the application object clears its globals in it.
void GameShutdown()
{
    Log("Game: shutdown");
    qlCAudioManagerKV::GetInstance()->StopAll();
    // A CTimer adds its play time to the story through the application's preferences when it is
    // destroyed, and skips this if there is no application object. Destroying the application
    // first would lose that time.
    Windows().Shutdown();
    DestroyGameApplication();
}

} // namespace HV50

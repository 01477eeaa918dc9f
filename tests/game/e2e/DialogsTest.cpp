// The game's dialogs in the running game, each opened by its button on the main menu.
#include "core/render/TTextGraphic.h"
#include "core/sound/TSoundManager.h"
#include "core/ui/TButton.h"
#include "core/ui/TInputEvent.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TSlider.h"
#include "core/ui/TText.h"
#include "core/ui/TTextEdit.h"
#include "core/ui/TWindowManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameCallbacks.h"
#include "game/app/GameStartup.h"
#include "game/app/StoryScore.h"
#include "game/app/TCredits.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

// Runs the Lua text in the main loop's coroutine, as the menu's buttons do.
void RunInGame(const std::string& text)
{
    // The assertion only leaves this helper: a script that does not start marks the test as
    // failed, but the caller carries on.
    ASSERT_TRUE(Windows().DoLuaString(Windows().GetRootWindow(), text.c_str()));
}

// Searches the top modal window only, and gives null when there is none, when it has no such
// child, or when the child is of another class. The class check comes before the cast. Callers
// that use the result at once first wait for the window or assert that it is there.
template <class T> T* Find(const char* name)
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild(name, -1) : nullptr;
    return window && window->IsKindOf(T::ClassId()) ? static_cast<T*>(window) : nullptr;
}

// Hands the event to the game's own message entry point, so it takes the route of real input
// rather than calling a window directly.
void Send(int type, int code, int x = 0, int y = 0)
{
    TInputEvent event;
    event.type = type;
    event.code = code;
    event.x = x;
    event.y = y;
    GameMessage(&event);
}

// Points at the middle of the window: a rectangle of (112,300,912,344) gives (512,322). The window
// must be in the top modal, since the result of Find is used untested.
void MoveTo(const char* name)
{
    const TRect rect = Find<TWindow>(name)->GetScreenRect();
    Send(TInputEvent::kMove, 0, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Needs the running application, so it is called from within scenario actions and not after the
// run has ended.
qlIPrefsDB& Prefs()
{
    return *GetGameApplication()->GetPrefsDB();
}

// The steps share these locals: each writes what it saw, and the checks follow once the run has
// ended. The dialog is opened twice, so that the second opening shows what OK kept.
TEST(Dialogs, OptionsKeepAMovedSliderAfterOkAndTheSlidersNamesShowTheHelp)
{
    GameRun game;
    // Neither volume can be negative when read, so -1 shows a step that never ran.
    float heard = -1;
    float reopened = -1;
    std::string help;
    std::string dialog;
    std::string result;
    const int code = game.Run({
        {3,
         []
         {
             RunInGame("CreateNewUser('Ada')");
             GameRun::ClickOn("options");
         }},
        {6,
         [&]
         {
             // A failed assertion returns from this step's lambda, before the null slider would be
             // used below.
             ASSERT_NE(Find<TSlider>("musiclevelslider"), nullptr) << GameRun::TopModalTree();
             dialog = GameRun::TopModalTree();
             Find<TSlider>("musiclevelslider")->SetValue(0.3f, false);
             // Read straight after the slider moved and before OK is clicked, which proves that
             // the volume follows the slider itself and not the closing of the dialog.
             heard = TSoundManager::GetInstance()->GetGroupVolume(1);
             // The help text is read in a later step, so the game has frames in which to react to
             // the pointer.
             MoveTo("helparea");
         }},
        {8,
         [&]
         {
             help = Find<TText>("helptext")->GetText().c_str();
             GameRun::ClickOn("ok");
         }},
        {12, [] { GameRun::ClickOn("options"); }},
        {15,
         [&]
         {
             // This slider belongs to the dialog opened anew, so its value comes from what OK
             // stored and not from the window moved earlier.
             reopened = Find<TSlider>("musiclevelslider")->GetValue();
             GameRun::ClickOn("cancel");
         }},
        {18,
         [&]
         {
             result = GameRun::TopModalName();
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_FLOAT_EQ(heard, 0.3f);
    EXPECT_EQ(help, "The sliders are heard at once; OK keeps them.");
    EXPECT_EQ(dialog.find("[?]"), std::string::npos) << "no stray mark beside the sliders: " << dialog;
    // The stored value may lose a little precision, so it gets a tolerance that the volume heard
    // at once does not need.
    EXPECT_NEAR(reopened, 0.3f, 0.001f);
    EXPECT_EQ(result, "mainmenu");
    // Any mention of Lua in the log counts as a script failure; the other tests here end with the
    // same check where they look at the log.
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

bool TopIs(const char* name)
{
    return GameRun::TopModalName() == name;
}

// Follows one player from creation to deletion. The stages depend on each other: the chooser opens
// from New Game only because no player exists yet, and the delete has a player to act on only
// because OK created her.
TEST(Dialogs, NewGameWithoutPlayersOpensTheChooserAndChangePlayerDeletesHer)
{
    GameRun game;
    // Has to come before the run starts; the scenario below waits for the placeholder level
    // "demolevel" by name.
    OpenTheDemoLevelFirst(game);
    bool okHidden = false;
    bool okShown = false;
    int players = 0;
    std::string current;
    std::string menu;
    // The expected count is 0, so the start value of -1 keeps a step that never ran from passing.
    int afterDelete = -1;
    std::string menuAfterDelete;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            scenario.Do([] { GameRun::ClickOn("newGame"); });
            scenario.WaitUntil([] { return Find<TWindow>("newok") != nullptr; }, 30, "the chooser");
            scenario.Do(
                [&]
                {
                    // Looked at before any typing: with an empty name there is nothing for OK to
                    // add.
                    okHidden = !Find<TWindow>("newok")->HasFlags(TWindow::FlagVisible);
                    GameRun::TypeText("Ada");
                });
            // The dialog needs frames to take the typed text and show its OK button, which the
            // next action reads and clicks.
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    okShown = Find<TWindow>("newok")->HasFlags(TWindow::FlagVisible | TWindow::FlagEnabled);
                    GameRun::ClickOn("newok");
                });
            // OK adds her and the game starts with her; back to the menu from the level.
            scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
            scenario.Do(
                [&]
                {
                    players = Prefs().GetNumUsers();
                    current = GetGameApplication()->GetCurrentUserName().c_str();
                    GameRun::ClickOn("mainmenu");
                });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu");
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    menu = GameRun::TopModalTree();
                    GameRun::ClickOn("changeplayer");
                });
            scenario.WaitUntil([] { return Find<TWindow>("delete") != nullptr; }, 30, "the chooser again");
            scenario.Do([] { GameRun::ClickOn("delete"); });
            // Delete asks first, in a modal window of its own; the player goes only after "yes"
            // there.
            scenario.WaitUntil([] { return TopIs("deleteverify"); }, 30, "the question before the delete");
            scenario.Do([] { GameRun::ClickOn("yes"); });
            scenario.Wait(3);
            scenario.Do(
                [&]
                {
                    // Counted while the chooser is still open, so the delete takes effect at once
                    // and does not wait for the dialog to close.
                    afterDelete = Prefs().GetNumUsers();
                    GameRun::ClickOn("cancel");
                });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu after the chooser");
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    menuAfterDelete = GameRun::TopModalTree();
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(okHidden) << game.Log();
    EXPECT_TRUE(okShown);
    EXPECT_EQ(players, 1);
    EXPECT_EQ(current, "Ada");
    // The tree line pins the greeting's class, rectangle and text together, so moving the label in
    // the menu script means changing this string too.
    EXPECT_NE(menu.find("welcome TText (112,300,912,344) [Welcome, Ada]\n"), std::string::npos) << menu;
    EXPECT_EQ(afterDelete, 0);
    // With no player left there is nobody to change to, so the menu hides the button it showed
    // before.
    EXPECT_NE(menuAfterDelete.find("changeplayer TButton (392,440,632,488) hidden\n"), std::string::npos)
        << menuAfterDelete;
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// The chooser's list shows each player's name beside its radio dot, whole. OK adds the name typed
// and plays as it, closing the chooser, unless the name is taken; Select adds a name typed and
// plays as it; Cancel adds nothing and keeps the player who had the turn.
TEST(Dialogs, ThePlayersListShowsTheNamesAndCancelKeepsTheCurrentPlayer)
{
    struct Case
    {
        // The name typed into the field before the chooser is closed.
        const char* typed;
        // The name of the button clicked to close the chooser.
        const char* closer;
        bool staysOpen;      // a taken name leaves the chooser open; Cancel closes it then
        const char* current; // after the chooser has closed
        int players;
    };
    // The cases run in order within one game and build on each other. Ada and Ben exist at the
    // start, which makes two. Cy by OK makes three; Ben is taken and adds nobody; Dee is
    // cancelled, so Cy keeps the turn; Eve by Select makes four and takes over. Reordering or
    // adding a case changes the expected counts after it.
    const Case cases[] = {{"Cy", "newok", false, "Cy", 3},
                          {"Ben", "newok", true, "Cy", 3},
                          {"Dee", "cancel", false, "Cy", 3},
                          {"Eve", "select", false, "Eve", 4}};
    GameRun game;
    std::vector<std::string> labels;
    std::vector<std::string> unclipped;
    std::vector<bool> stayedOpen;
    std::vector<std::string> current;
    std::vector<int> players;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            // Two players are made up front so that the list has the rows "button0" and "button1"
            // to look at in each case, the first included.
            scenario.Do([] { ASSERT_TRUE(GameRun::RunLua("CreateNewUser('Ada') CreateNewUser('Ben') SetCurrentUser(0)")); });
            for (const Case& test : cases)
            {
                scenario.Do([] { GameRun::RunLua("DoModal('scripts/chooseplayer.lua')"); });
                scenario.WaitUntil([] { return Find<TWindow>("newname") != nullptr; }, 30, "the chooser");
                scenario.Wait(2);
                scenario.Do(
                    [&]
                    {
                        for (const char* name : {"button0", "button1"})
                        {
                            // The name is a child text of the radio button, not the button's own
                            // text, so it can be cut off while the button itself is whole.
                            TWindow* label = Find<TButton>(name)->FindChild("label", -1);
                            labels.push_back(static_cast<TText*>(label)->GetText().c_str());
                            const TRect visible = label->GetVisibleRect();
                            const TRect whole = label->GetScreenRect();
                            // The visible rectangle equals the full one only when no edge has been
                            // cut off. Words are stored in place of flags so that a failed
                            // comparison reads plainly.
                            unclipped.push_back(visible.left == whole.left && visible.right == whole.right &&
                                                        visible.top == whole.top && visible.bottom == whole.bottom
                                                    ? "whole"
                                                    : "clipped");
                        }
                        GameRun::TypeText(test.typed);
                    });
                scenario.Wait(2);
                scenario.Do([&] { GameRun::ClickOn(test.closer); });
                scenario.Wait(3);
                scenario.Do(
                    [&]
                    {
                        // Recorded before Cancel is clicked, as that click closes the chooser and
                        // would hide the difference.
                        stayedOpen.push_back(Find<TWindow>("newname") != nullptr);
                        if (stayedOpen.back())
                            GameRun::ClickOn("cancel");
                    });
                // The player and the count are read only with the chooser gone, so the values are
                // the ones that last.
                scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu after the chooser");
                scenario.Do(
                    [&]
                    {
                        current.push_back(GetGameApplication()->GetCurrentUserName().c_str());
                        players.push_back(Prefs().GetNumUsers());
                    });
            }
            scenario.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(code, 0) << game.Log();
    std::vector<std::string> expectedLabels;
    std::vector<bool> expectedOpen;
    std::vector<std::string> expectedCurrent;
    std::vector<int> expectedPlayers;
    for (const Case& test : cases)
    {
        // Players added by earlier cases do not push the first two rows away, so every case
        // expects the same pair: four cases give eight labels.
        expectedLabels.insert(expectedLabels.end(), {"Ada", "Ben"});
        expectedOpen.push_back(test.staysOpen);
        expectedCurrent.push_back(test.current);
        expectedPlayers.push_back(test.players);
    }
    EXPECT_EQ(labels, expectedLabels);
    // The length is taken from the labels found; the check above already fixes how many there must
    // be.
    EXPECT_EQ(unclipped, std::vector<std::string>(labels.size(), "whole"));
    EXPECT_EQ(stayedOpen, expectedOpen);
    EXPECT_EQ(current, expectedCurrent);
    EXPECT_EQ(players, expectedPlayers);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// A player added from the menu's Players button plays at once, by OK or by Select with the name
// typed, as on the first start; Select of a listed player (the current one here) only greets them.
TEST(Dialogs, APlayerAddedFromThePlayersButtonPlaysAtOnce)
{
    struct Case
    {
        const char* typed;
        const char* closer;
        // Whether closing the chooser starts the level; if not, the menu is expected.
        bool plays;
        const char* current;
    };
    // The order matters here too: the last case types nothing and selects the listed current
    // player, who is Cy because the case before added her.
    const Case cases[] = {
        {"Ben", "newok", true, "Ben"}, {"Cy", "select", true, "Cy"}, {"", "select", false, "Cy"}};
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::vector<bool> played;
    std::vector<std::string> current;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            // The first start makes Ada and plays; back at the menu, Players shows.
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            // New Game is the way in here, since the menu hides its Players button while there are
            // no players.
            scenario.Do([] { GameRun::ClickOn("newGame"); });
            scenario.WaitUntil([] { return Find<TWindow>("newname") != nullptr; }, 30, "the chooser");
            scenario.Wait(2);
            scenario.Do([] { GameRun::TypeText("Ada"); });
            scenario.Wait(2);
            scenario.Do([] { GameRun::ClickOn("newok"); });
            scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
            scenario.Do([] { GameRun::ClickOn("mainmenu"); });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu");
            scenario.Wait(2);
            for (const Case& test : cases)
            {
                scenario.Do([] { GameRun::ClickOn("changeplayer"); });
                scenario.WaitUntil([] { return Find<TWindow>("newname") != nullptr; }, 30, "the chooser");
                scenario.Wait(2);
                scenario.Do([&] { GameRun::TypeText(test.typed); });
                scenario.Wait(2);
                scenario.Do([&] { GameRun::ClickOn(test.closer); });
                // Where no level should start there is no event to wait for, so a fixed 20 frames
                // gives a wrongly started level time to show itself.
                if (test.plays)
                    scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
                else
                    scenario.Wait(20);
                scenario.Do(
                    [&]
                    {
                        // The outcome is read from the screen and not taken from the table, so a
                        // level that failed to open is recorded as such.
                        played.push_back(TopIs("demolevel"));
                        current.push_back(GetGameApplication()->GetCurrentUserName().c_str());
                        // Only the level needs a click to get back; after a plain greeting the
                        // menu is already on top or about to be.
                        if (played.back())
                            GameRun::ClickOn("mainmenu");
                    });
                scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu again");
                scenario.Wait(2);
            }
            scenario.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(code, 0) << game.Log();
    std::vector<bool> expectedPlayed;
    std::vector<std::string> expectedCurrent;
    for (const Case& test : cases)
    {
        expectedPlayed.push_back(test.plays);
        expectedCurrent.push_back(test.current);
    }
    EXPECT_EQ(played, expectedPlayed);
    EXPECT_EQ(current, expectedCurrent);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// Compares two pictures of the same dialog taken far apart: the whole screens must differ because
// the text moves, while the strip under the title must not.
TEST(Dialogs, TheCreditsScrollUnderTheVersionLine)
{
    GameRun game;
    std::string version;
    std::string credits;
    GameRun::Picture early;
    GameRun::Picture later;
    const int code = game.Run({
        {3, [] { GameRun::ClickOn("credits"); }},
        {6,
         [&]
         {
             version = Find<TText>("kvversion")->GetText().c_str();
             // If the list or its column is missing the text stays empty, and the search for the
             // game's name below fails without a null pointer being used.
             if (TCredits* list = Find<TCredits>("credits"); list && list->GetWideColumn())
                 credits = list->GetWideColumn()->GetText().c_str();
             early = GameRun::ReadScreen();
         }},
        {200,
         [&]
         {
             later = GameRun::ReadScreen();
             GameRun::ClickOn("close");
         }},
        {203,
         [&]
         {
             EXPECT_EQ(GameRun::TopModalName(), "mainmenu");
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    // A search from the end limited to position 0 matches only at the start, so this asks whether
    // the line begins with the label.
    EXPECT_EQ(version.rfind("Korvane SDK: ", 0), 0u) << version;
    // The label alone is not enough: some version text has to follow it.
    EXPECT_GT(version.size(), std::string("Korvane SDK: ").size());
    EXPECT_NE(credits.find("The Keeper's Lamp"), std::string::npos) << "the credits name the game:\n" << credits;
    ASSERT_FALSE(early.pixels.empty());
    // Both pictures are indexed with one set of coordinates below, so they must be present and of
    // equal size before that loop runs.
    ASSERT_EQ(early.pixels.size(), later.pixels.size());
    EXPECT_NE(early.pixels, later.pixels) << "the text has moved after the intro pause";
    // The lines scroll out of sight below the title: the band under it stays plain panel.
    const int dialogTop = (early.height - 520) / 2;
    // The dialog is 640 x 520 and centred: on a 1024 x 768 screen its top left corner is at
    // (192,124).
    const int dialogLeft = (early.width - 640) / 2;
    int changed = 0;
    // On that screen the strip covers rows 168 to 181 and columns 212 to 811. The 20 pixels left
    // out on each side keep the dialog's edges out of the comparison.
    for (int y = dialogTop + 44; y < dialogTop + 58; ++y)
        for (int x = dialogLeft + 20; x < dialogLeft + 620; ++x)
            changed += early.pixels[y * early.width + x] != later.pixels[y * early.width + x] ? 1 : 0;
    EXPECT_EQ(changed, 0) << "credit lines pass under the title";
}

// A score from the placeholder level (the story it finishes is scored), then the menu's Hiscores:
// the submission dialog.
void OpenTheSubmissionWithAScore(GameRun::Scenario& scenario)
{
    // Each click waits for the window it needs, so the order is fixed: player, level, outro, menu,
    // submission. The player is created by script first, because New Game without one would open
    // the chooser instead of the level. The test must have called OpenTheDemoLevelFirst before
    // starting its run.
    scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
    scenario.Do(
        []
        {
            RunInGame("CreateNewUser('Ada')");
            GameRun::ClickOn("newGame");
        });
    scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
    scenario.Do([] { GameRun::ClickOn("finish"); });
    scenario.WaitUntil([] { return TopIs("outro"); }, 60, "the outro");
    scenario.Do([] { GameRun::ClickOn("backtomenu"); });
    scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu again");
    scenario.Wait(2);
    scenario.Do([] { GameRun::ClickOn("hiscores"); });
    scenario.WaitUntil([] { return Find<TWindow>("nameedit") != nullptr; }, 30, "the submission");
}

// The marker "(not shown)" tells a missing or hidden field from an empty one, so a failed
// comparison says which of the two happened.
std::string TypedName()
{
    TTextEdit* edit = Find<TTextEdit>("nameedit");
    return edit && IsOnShow(edit) ? edit->GetText().c_str() : "(not shown)";
}

// A loopback hiscore service answering every request with `status` and `body`, named in
// "hiscoreserver.txt" in the working folder, where the game reads it as it starts. The test
// processes ctest runs side by side share that folder: the file's lock is taken before the server
// starts and held until the test ends, so each game reads its own server's address.
class TNamedScoreServer
{
public:
    // The handler copies the status and the body, because it answers requests long after the
    // constructor's arguments are gone.
    TNamedScoreServer(int status, std::string body)
        : m_lock(LockTheEndpoint()),
          m_server(
              [status, body](const LoopbackServer::Request&)
              {
                  LoopbackServer::Reply reply;
                  reply.status = status;
                  reply.body = body;
                  return reply;
              })
    {
        // Keeps a proxy set in the environment from catching requests meant for the loopback
        // address; the last argument overwrites an earlier value.
        setenv("no_proxy", "127.0.0.1", 1);
        // The temporary stream closes at the end of the statement, so the address is on disk
        // before a game started afterwards looks for it.
        std::ofstream(kEndpoint) << m_server.Url("/hiscore") << "\n";
    }
    ~TNamedScoreServer()
    {
        // The address file goes while the lock is still held. After the unlock, the next process
        // may already have written its own, which this would delete.
        std::filesystem::remove(kEndpoint);
        if (m_lock >= 0)
            close(m_lock);
    }
    // A copy would remove the address file and close the same descriptor a second time.
    TNamedScoreServer(const TNamedScoreServer&) = delete;
    TNamedScoreServer& operator=(const TNamedScoreServer&) = delete;

    // Also false when the lock could not be taken. The tests assert it before they start the game,
    // so none runs against another process's server.
    bool IsListening() const { return m_lock >= 0 && m_server.IsListening(); }
    std::vector<LoopbackServer::Request> Requests() const { return m_server.Requests(); }

private:
    static constexpr char kEndpoint[] = "hiscoreserver.txt";

    static int LockTheEndpoint()
    {
        // The lock sits on a file of its own that is left in place: if it were removed, a waiting
        // process could hold a lock on the old file while another locks a new one of the same
        // name. Close-on-exec keeps programs started from the test from holding it on.
        const int lock = open("hiscoreserver.txt.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Blocks until the process holding the lock lets go; the system also releases it when that
        // process ends, so a crashed test does not stall the others.
        if (lock >= 0 && flock(lock, LOCK_EX) != 0)
        {
            close(lock);
            return -1;
        }
        return lock;
    }

    // Members are initialised in the order of their declaration, so the lock has to stand before
    // the server.
    int m_lock;
    LoopbackServer m_server;
};

// Follows a submission that is accepted: the score on show, the connecting notice, the dialog
// closing by itself, and then the one request the server received.
TEST(Dialogs, AScoreGoesToTheNamedServerAndSuccessClosesTheDialog)
{
    const TNamedScoreServer server(200, "<hiscore/>");
    ASSERT_TRUE(server.IsListening());
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string fromLevel;
    std::string scoreShown;
    bool waiting = false;
    std::string closedTo;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            OpenTheSubmissionWithAScore(scenario);
            scenario.Do(
                [&]
                {
                    // The text is taken only from a visible label, so a hidden score leaves the
                    // string empty and fails the comparison.
                    if (TText* score = Find<TText>("submitscore"); score && score->HasFlags(TWindow::FlagVisible))
                        scoreShown = score->GetText().c_str();
                    // The click gives the name field the focus, which the typed text needs.
                    GameRun::ClickOn("nameedit");
                });
            scenario.Wait(2);
            scenario.Do([] { GameRun::TypeText("Ada"); });
            scenario.Wait(2);
            scenario.Do([] { GameRun::ClickOn("submittoserver"); });
            scenario.Wait(1);
            // Read one frame after the click, while the request is still under way; once the
            // answer is handled the dialog closes and the notice is gone with it.
            scenario.Do([&] { waiting = Find<TWindow>("submitconnect")->HasFlags(TWindow::FlagVisible); });
            // Nothing clicks the dialog shut here: reaching the menu shows that the server's
            // success closed it.
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 150, "the dialog to close");
            scenario.Do(
                [&]
                {
                    closedTo = GameRun::TopModalName();
                    TPlatform::Exit(0);
                });
        },
        600);
    EXPECT_EQ(code, 0) << game.Log();
    // Neither play time (the placeholder has no timer) nor hints were spent on the story.
    EXPECT_EQ(scoreShown, std::to_string(StoryScore::kFullScore)) << "the dialog shows the score it sends";
    EXPECT_TRUE(waiting);
    EXPECT_EQ(closedTo, "mainmenu") << game.Log();
    // Fatal, since the next check indexes the first request. Exactly one also means that a single
    // click did not send the score twice.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].body.find("&action=submit&score="), std::string::npos)
        << "the story's score";
}

// A submission the server turns down shows why over the form as the player left it: the name
// typed stays for a try there and then, and for the next time the dialog opens.
TEST(Dialogs, AFailedSubmissionKeepsTheNameTyped)
{
    // Status 500 makes the service refuse every submission.
    const TNamedScoreServer server(500, "");
    ASSERT_TRUE(server.IsListening());
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string error, afterFailure, reopened;
    bool canTryAgain = false;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            OpenTheSubmissionWithAScore(scenario);
            scenario.Do([] { GameRun::ClickOn("nameedit"); });
            scenario.Wait(2);
            scenario.Do([] { GameRun::TypeText("Ada"); });
            scenario.Wait(2);
            scenario.Do([] { GameRun::ClickOn("submittoserver"); });
            scenario.WaitUntil(
                []
                {
                    TText* error = Find<TText>("submiterror");
                    // The message alone is not enough: the name field must be on show again too,
                    // as the checks below read the form the player returns to.
                    return error && !error->GetText().IsEmpty() && IsOnShow(Find<TWindow>("nameedit"));
                },
                150, "the failure");
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    error = Find<TText>("submiterror")->GetText().c_str();
                    // Read before Cancel, so it covers the form that stayed open; the second
                    // reading covers a dialog built anew.
                    afterFailure = TypedName();
                    canTryAgain = IsOnShow(Find<TWindow>("submittoserver"));
                    GameRun::ClickOn("cancel");
                });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu");
            scenario.Wait(2);
            scenario.Do([] { GameRun::ClickOn("hiscores"); });
            scenario.WaitUntil([] { return Find<TWindow>("nameedit") != nullptr; }, 30,
                               "the submission again");
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    // No name is typed after reopening, so whatever stands here was remembered
                    // from the failed attempt.
                    reopened = TypedName();
                    TPlatform::Exit(0);
                });
        },
        600);
    EXPECT_EQ(code, 0) << game.Log();
    // The failure is not retried without the player, and reopening the dialog sends nothing.
    EXPECT_EQ(server.Requests().size(), 1u);
    // Only the presence of a message is required, so its wording can change freely.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(afterFailure, "Ada");
    EXPECT_TRUE(canTryAgain);
    EXPECT_EQ(reopened, "Ada");
}

} // namespace
} // namespace HV50

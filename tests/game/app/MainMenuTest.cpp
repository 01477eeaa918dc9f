/*
 * Tests the main menu as a window script builds it: which buttons show, where they stand, when the
 * music starts and how a game is started. Opening a menu reads the player and the level from the
 * application and resets the hint timer in the preferences. StartGame and StartNewGame are Lua
 * functions that push the fade dialog, and the menu brings its buttons up to date on its next
 * Update. The tests drive these steps by hand and read windows, preferences and recorded calls in
 * between.
 */
#include "core/files/TStringTable.h"
#include "core/ui/TText.h"
#include "game/app/CFade.h"
#include "game/app/StoryScore.h"
#include "game/app/TMainMenu.h"
#include "tests/game/app/GameWindowTest.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The two game buttons are given the same rectangle on purpose: it is the place they share, which
// the menu divides when both are shown.
const char kMenuScript[] = R"(MakeDialog{MainMenu{
  name = "menu", animTex0 = "anims/back.xml", animTex1 = "anims/moon.xml", animTex1X = 30,
  Text{name = "welcome", w = 400, h = 40},
  Window{name = "changeplayer"},
  Window{name = "newGame", x = 400, y = 300, w = 200, h = 40}, Window{name = "continue", x = 400, y = 300, w = 200, h = 40},
}})";

// The welcome text holds a %1% placeholder that the menu fills with the player's name.
const char kStrings[] = R"(<Workbook><Worksheet><Table>
<Row><Cell><Data>welcome</Data></Cell><Cell><Data>Welcome, %1%</Data></Cell></Row>
</Table></Worksheet></Workbook>)";

// The menu as a script makes it, with the string table and the fade dialog of the game.
class MainMenuTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        m_windows->RegisterWindowType("MainMenu", &TMainMenu::Create);
        m_windows->RegisterWindowType("Fade", &CFade::Create);
        Assets({{"strings.xml", kStrings},
                {"scripts/fade.lua", "MakeDialog{name = 'fadeDialog', Fade{name = 'fadeLogic'}}"},
                {"scripts/level.lua", "MakeDialog{name = 'level'}"}});
        m_strings.Load("strings.xml");
        m_host.stringTable = &m_strings;
    }

    // The menu in a dialog of its own below the root, the newest found first.
    TMainMenu& Open()
    {
        // Every call adds another dialog, so several menus can be open at once, as the test of the
        // Lua functions needs.
        auto* dialog = new TModalWindow();
        m_root->AddChild(dialog, true);
        EXPECT_TRUE(m_windows->DoLuaString(dialog, kMenuScript));
        TWindow* menu = dialog->FindChild("menu", -1);
        EXPECT_TRUE(menu && menu->IsKindOf(TMainMenu::ClassId()));
        return *static_cast<TMainMenu*>(menu);
    }
    // The named children that show, in the order asked.
    std::string Visible()
    {
        std::string shown;
        for (const char* name : {"welcome", "changeplayer", "newGame", "continue"})
        {
            // Find's result is used unchecked, so the four names have to exist in the menu script.
            if (Find(name)->GetFlags() & 0x200)
                shown += std::string(shown.empty() ? "" : " ") + name;
        }
        return shown;
    }
    // Closes the dialog the menu runs in.
    void Close(TMainMenu& menu)
    {
        // The qualified call uses TWindow's own GetParent, whatever a derived class declares under
        // that name. Once removed from the root the dialog belongs to this function, which deletes
        // it, and the caller's menu reference is dead afterwards.
        TWindow* dialog = menu.TWindow::GetParent();
        m_root->RemoveChild(dialog);
        delete dialog;
    }
    std::string Welcome() { return static_cast<TText*>(Find("welcome"))->GetText().c_str(); }

    TStringTable m_strings;
};

TEST_F(MainMenuTest, TheButtonsFollowThePlayersAndTheirProgress)
{
    struct Case
    {
        const char* what;
        const char* player; // null: no players
        const char* level;
        const char* visible;
        const char* welcome;
    };
    // A null name means no player at all, while an empty name is still a player: the last case
    // shows the welcome line and the change button, with nothing after the comma.
    const Case cases[] = {
        {"no players", nullptr, "", "newGame", ""},
        {"a player without a level", "Ada", "", "welcome changeplayer newGame", "Welcome, Ada"},
        {"a player with a level", "Ada", "scripts/level.lua", "welcome changeplayer newGame continue",
         "Welcome, Ada"},
        {"a player without a name", "", "", "welcome changeplayer newGame", "Welcome, "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs().users.clear();
        Prefs().SetCurrentUser(-1);
        if (c.player)
        {
            AddPlayer(c.player);
            Game().SetCurrentLevel(c.level);
            // Values other than zero are stored so that the zeros read after opening prove a
            // reset.
            Prefs().SetInt("nextHintTimer", 35000, 0, true);
            Prefs().SetInt("lastHintTime", 1200, 0, true);
        }
        // Taken after the preparation above, so that only the commits made by opening the menu are
        // counted.
        const int commitsBefore = Prefs().commits;
        TMainMenu& menu = Open();
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_EQ(Welcome(), c.welcome);
        // The default of -1 would show up if nothing had been written, so the zero is really
        // stored, even in the case without players.
        EXPECT_EQ(Prefs().GetInt("nextHintTimer", -1, -2), 0);
        EXPECT_EQ(Prefs().GetInt("lastHintTime", -1, -2), 0);
        EXPECT_EQ(Prefs().commits - commitsBefore, 1) << "the reset hint timer is one transaction on disk";
        Close(menu);
    }
}

TEST_F(MainMenuTest, TheLayersPlayOnTheMenusClockAndDrawInOne2dBlock)
{
    Open().Draw();
    ASSERT_EQ(fakes.factory.animatedSprites.size(), 2u);
    EXPECT_NE(fakes.factory.animatedSprites[0]->clock, nullptr);
    // The x of 30 comes from animTex1X in the script.
    EXPECT_EQ(fakes.factory.animatedSprites[1]->position, qlV3d(30.0f, 0.0f, 1.0f));
    ASSERT_FALSE(fakes.factory.sprites.empty());
    EXPECT_EQ(fakes.factory.sprites[0]->calls.back(), "Draw") << "the menu sprite";
    EXPECT_EQ(fakes.renderer.calls, (std::vector<std::string>{"Begin2d"})) << "no frame to draw in";
}

TEST_F(MainMenuTest, TheMusicStartsOnceOnTheFirstDrawOfEachMenu)
{
    const std::vector<std::string> opened = {"StopAll"};
    const std::vector<std::string> drawn = {"StopAll", "PlaySound audio/music/mainmenumusic.ogg"};
    TMainMenu& menu = Open();
    EXPECT_EQ(fakes.audio.calls, opened) << "a new menu stops every sound";
    menu.Draw();
    // The second draw must not start the music again; the list compared below holds a single
    // PlaySound.
    menu.Draw();
    EXPECT_EQ(fakes.audio.calls, drawn);
    EXPECT_EQ(fakes.audio.plays.back(),
              (RecordingAudioManager::Play{"audio/music/mainmenumusic.ogg", true, true}));
    Close(menu);
    // The new menu is measured from an empty record, so the same two calls show that the started
    // state belongs to one menu and is not shared between them.
    fakes.audio.calls.clear();
    TMainMenu& again = Open();
    again.Draw();
    EXPECT_EQ(fakes.audio.calls, drawn);
}

TEST_F(MainMenuTest, StartGamePushesTheFadeAndTheNextUpdateRefreshesTheButtons)
{
    AddPlayer("Ada");
    Game().SetCurrentLevel("scripts/level.lua");
    TMainMenu& menu = Open();
    EXPECT_EQ(Visible(), "welcome changeplayer newGame continue");
    EXPECT_TRUE(Run("StartGame('scripts/level.lua')"));
    TModalWindow* top = m_windows->GetTopModal();
    ASSERT_EQ(top->GetName(), "fadeDialog");
    auto* fade = static_cast<CFade*>(top->FindChild("fadeLogic", -1));
    EXPECT_EQ(fade->GetNextTarget(), "scripts/level.lua");
    EXPECT_FALSE(fade->IsRevealing());
    EXPECT_NE(fade->GetAnimTaskIfAny(), nullptr);

    // The outro has marked the game finished: the refresh resets the progress.
    Game().SetResetPending(true);
    // Only the calls made by the coming Update are to be compared, so those from opening the menu
    // and the fade are dropped.
    fakes.platform.calls.clear();
    // The refresh waits for this Update instead of happening in StartGame. With the reset pending
    // it also clears the level, which is why the continue button disappears, and then takes the
    // pending mark away.
    menu.Update();
    EXPECT_EQ(fakes.platform.calls, (std::vector<std::string>{"ShowSystemCursor(1)"}));
    EXPECT_EQ(Visible(), "welcome changeplayer newGame");
    EXPECT_EQ(Game().GetCompletedLevelName(), "");
    EXPECT_FALSE(Game().IsResetPending());
    fakes.platform.calls.clear();
    menu.Update();
    EXPECT_TRUE(fakes.platform.calls.empty()) << "one refresh per start";
}

TEST_F(MainMenuTest, WithAGameInProgressContinueStandsLeftOfNewGameInTheirPlace)
{
    AddPlayer("Ada");
    TMainMenu& menu = Open();
    EXPECT_EQ(Find("newGame")->GetRect(), TRect(400, 300, 600, 340)) << "alone in the place";
    Game().SetCurrentLevel("scripts/level.lua");
    // Besides the text, this call lays the buttons out again, so it is needed after each change of
    // level.
    menu.SetWelcomeName();
    // The shared place is centred on x = 500. Two buttons of 200 with a gap of 20 take 420, so
    // they start at 500 - 210 = 290 and the second begins at 290 + 200 + 20 = 510.
    EXPECT_EQ(Find("continue")->GetRect(), TRect(290, 300, 490, 340));
    EXPECT_EQ(Find("newGame")->GetRect(), TRect(510, 300, 710, 340));
    Game().SetCurrentLevel("");
    menu.SetWelcomeName();
    // Back alone, the button returns to its first rectangle, so the layout must work from the
    // original place and not from where the button last stood.
    EXPECT_EQ(Find("newGame")->GetRect(), TRect(400, 300, 600, 340));
}

TEST_F(MainMenuTest, StartNewGameResetsTheStoryThenFadesToTheTarget)
{
    AddPlayer("Ada");
    Game().SetCurrentLevel("scripts/level.lua");
    // Every kind of progress gets some content first: level states, inventory, play time and a
    // hint. Each is then found empty, which would prove nothing if it had been empty before.
    Game().GetProgress().levels["scripts/level.lua"] = "act1";
    Game().GetProgress().inventory["inv-key"] = "1";
    StoryScore::AddPlayTime(Prefs(), 90000);
    StoryScore::CountHint(Prefs());
    Open();
    EXPECT_TRUE(Run("StartNewGame('scripts/level.lua')"));
    EXPECT_EQ(Game().GetCompletedLevelName(), "");
    EXPECT_TRUE(Game().GetProgress().levels.empty());
    EXPECT_TRUE(Game().GetProgress().inventory.empty());
    EXPECT_EQ(StoryScore::GetPlayTime(Prefs()), 0);
    EXPECT_EQ(StoryScore::GetHintsUsed(Prefs()), 0);
    TModalWindow* top = m_windows->GetTopModal();
    ASSERT_EQ(top->GetName(), "fadeDialog");
    // The target must survive the reset that runs before the fade, even though it equals the level
    // name just cleared.
    EXPECT_EQ(static_cast<CFade*>(top->FindChild("fadeLogic", -1))->GetNextTarget(), "scripts/level.lua");
}

TEST_F(MainMenuTest, StartGameWithoutAFadeWindowLogsAndStaysInTheMenu)
{
    // The fade script is replaced by one whose dialog lacks the fade window. The call must not
    // raise a Lua error, and the modal count shows that the useless dialog is not left on the
    // stack.
    Assets({{"scripts/fade.lua", "MakeDialog{name = 'fadeDialog'}"}});
    Open();
    const int modals = m_windows->GetModalCount();
    ClearLog();
    EXPECT_TRUE(Run("StartGame('scripts/level.lua')"));
    EXPECT_EQ(m_windows->GetModalCount(), modals);
    EXPECT_TRUE(Logged("TMainMenu::StartGame: scripts/fade.lua makes no fade window \"fadeLogic\"; "
                       "scripts/level.lua is not started"));
}

TEST_F(MainMenuTest, TheLuaFunctionsGoWithTheLastMenuThatOwnsThem)
{
    TMainMenu& first = Open();
    TMainMenu& second = Open();
    // The older menu goes first. Its cleanup must not remove functions that the newer one has
    // registered since; they disappear only with the second.
    Close(first);
    EXPECT_EQ(Eval("type(StartGame)"), "function") << "the second menu still owns them";
    Close(second);
    EXPECT_EQ(Eval("type(StartGame)"), "nil");
    EXPECT_EQ(Eval("type(SetWelcomeName)"), "nil");
}

} // namespace
} // namespace HV50

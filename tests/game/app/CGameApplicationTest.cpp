/*
 * Exercises the application object mainly through the global functions it registers in a Lua
 * state, then checks what reached the preferences. Start() builds the object on the fixture's Lua
 * state, Lua() evaluates one expression there, and Stored() reads the matching record from the
 * in-memory store. Player numbers are record indexes from 0, and -1 stands for no current player.
 * One test swaps in file-backed preferences so that two database objects can meet on the same
 * file. Actions that need a real click go through LuaOnClick().
 */
#include "game/app/CGameApplication.h"

#include "core/base/Settings.h"
#include "core/state/TPrefsDB.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/app/GameStrings.h"
#include "game/framework/qlCPrefsDBKV.h"
#include "tests/core/files/FileLayerTest.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <functional>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace HV50
{
namespace
{

// An application on the kit's in-memory preferences, with its globals in a Lua state of its own
// and a fresh data folder for the hiscore file.
class GameApplicationTest : public FileLayerTest
{
protected:
    // The Lua state has to exist before Start(), which hands it to the application's constructor.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        state = luaL_newstate();
        luaL_openlibs(state);
    }
    void TearDown() override
    {
        // The application goes before its Lua state is closed, because its destruction removes its
        // globals from that state. Closing first would leave it working on a freed state.
        app.reset();
        lua_close(state);
        FileLayerTest::TearDown();
    }

    CGameApplication& Start()
    {
        // The new object is fully built before the assignment deletes the old one. On a second
        // call both exist for a moment, and the newer one registers its globals first. Reset app
        // beforehand where a true restart is wanted.
        app = std::make_unique<CGameApplication>(state);
        return *app;
    }
    FakePrefsDB& Prefs() { return *fakes.factory.prefs; }
    std::string Stored(const char* key, int user) { return Prefs().GetString(key, "<none>", user).c_str(); }
    // Runs the Lua chunk and answers its one result as text.
    std::string Lua(const char* chunk)
    {
        // The chunk must be an expression, as it is placed inside a call. The inner parentheses
        // cut its results to exactly one, so a function that returns nothing reads as "nil"
        // instead of making tostring fail for want of an argument.
        EXPECT_EQ(luaL_dostring(state, (std::string("return tostring((") + chunk + "))").c_str()), 0)
            << lua_tostring(state, -1);
        // The text is copied before the pop, since Lua may free a string that has left the stack.
        // After an error the message sits where the result would be, so one pop balances both
        // cases and the message is returned as the result.
        std::string result = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        return result;
    }
    // Lua, run in answer to one click of the player, as the players dialog's buttons run.
    std::string LuaOnClick(const char* chunk)
    {
        // Runs the chunk on the button's release only, so one press and release gives one run.
        struct TClickHook : TWindowManager::TEventHook
        {
            std::function<void()> run;
            bool OnEvent(const TInputEvent& event) override
            {
                if (event.type == TInputEvent::kLeftButtonUp)
                    run();
                return true;
            }
        } hook;
        std::string result;
        // The lambda holds references to locals of this function, so it must run inside
        // HandleEvent below, before the result is returned.
        hook.run = [&] { result = Lua(chunk); };
        TWindowManager windows;
        windows.AddEventHook(&hook);
        for (const std::int32_t type : {TInputEvent::kLeftButtonDown, TInputEvent::kLeftButtonUp})
        {
            TInputEvent click;
            click.type = type;
            windows.HandleEvent(click);
        }
        // The hook is a local object, so it is taken off the manager before it goes out of scope.
        windows.RemoveEventHook(&hook);
        return result;
    }

    ScopedFrameworkFakes fakes;
    lua_State* state = nullptr;
    std::unique_ptr<CGameApplication> app;
};

TEST_F(GameApplicationTest, FreshDatabaseHasNoCurrentPlayerAndNoProgress)
{
    CGameApplication& game = Start();
    EXPECT_EQ(Prefs().GetCurrentUser(), -1);
    EXPECT_EQ(Lua("GetNumUsers()"), "0");
    EXPECT_EQ(Lua("GetCompletedLevelName()"), "");
    EXPECT_EQ(Lua("cheatModeEnabled()"), "false");
    EXPECT_EQ(game.GetSoundOff(), 0);
    EXPECT_EQ(game.GetStartScene(), TString());
}

TEST_F(GameApplicationTest, NewPlayersStartAtDefaultLevelsOrCopyTheCurrentPlayers)
{
    Start();
    Lua("CreateNewUser('Ada')");
    EXPECT_EQ(Prefs().GetCurrentUser(), 0);
    EXPECT_EQ(Stored("name", 0), "Ada");
    EXPECT_EQ(Stored("soundlevel", 0), "750");
    EXPECT_EQ(Stored("musiclevel", 0), "750");
    EXPECT_EQ(Stored("soundoff", 0), "0");

    // These values differ from the default 750 and from sound on, so Brin's record shows whether
    // it was copied from Ada, who is current at that moment.
    Prefs().SetInt("soundlevel", 300, 0, true);
    Prefs().SetInt("musiclevel", 200, 0, true);
    Prefs().SetInt("soundoff", 1, 0, true);
    Lua("CreateNewUser('Brin')");
    EXPECT_EQ(Prefs().GetCurrentUser(), 1);
    EXPECT_EQ(Stored("soundlevel", 1), "300");
    EXPECT_EQ(Stored("musiclevel", 1), "200");
    EXPECT_EQ(Stored("soundoff", 1), "1");
    EXPECT_EQ(Lua("GetNumUsers()"), "2");
}

TEST_F(GameApplicationTest, APlayerMadeAfterAnotherCopyMadeOneGetsItsOwnRecord)
{
    SetSetting("encryptionkey", "QmxvdzFpc2g5");
    fakes.factory.otherPrefs = std::make_shared<qlCPrefsDBKV>(); // the game's file, in the test's folder
    CGameApplication& game = Start();                            // waits in the menu, knowing no players
    {
        // A second database object takes record 0 while the game still knows of no players. If the
        // game chose bob's number from what it knew at its start, bob would land on record 0 too
        // and overwrite alice.
        TPrefsDB other(true);
        other.SetString("name", "alice", 0, true);
        // The level 100 differs from the default, so a value wrongly copied from alice would show
        // in bob's record.
        other.SetInt("soundlevel", 100, 0, true);
        other.SetString(GameStrings::kCurrLev, "lighthouse", 0, true);
    }
    Lua("CreateNewUser('bob')");
    EXPECT_EQ(game.GetCurrentUserName(), "bob");
    EXPECT_EQ(game.GetCompletedLevelName(), "") << "bob starts a new game";
    game.GetProgress().currentLevel = "harbour";
    game.SaveProgress();

    // Reading through a new database object checks what was stored, not what the game object holds
    // in memory.
    TPrefsDB stored(false);
    ASSERT_EQ(stored.GetNumUsers(), 2);
    EXPECT_EQ(stored.GetString("name", "", 0), "alice");
    EXPECT_EQ(stored.GetString("soundlevel", "", 0), "100");
    EXPECT_EQ(stored.GetString(GameStrings::kCurrLev, "", 0), "lighthouse");
    EXPECT_EQ(stored.GetString("name", "", 1), "bob");
    EXPECT_EQ(stored.GetString("soundlevel", "", 1), "750") << "the default sound level";
    EXPECT_EQ(stored.GetString(GameStrings::kCurrLev, "", 1), "harbour");
    EXPECT_EQ(stored.GetCurrentUser(), 1);
}

TEST_F(GameApplicationTest, DeletingAPlayerMakesThePreviousOrLastRemainingOneCurrent)
{
    struct Case
    {
        int players;
        int deleted;
        int current;
        const char* currentName;
    };
    // The last player made is current before the deletion. Deleting 0 of three moves p2 from
    // record 2 to 1, where it stays current. Deleting 2 removes the current player itself, so p1
    // at record 1 follows. Deleting the only player leaves -1 and an empty name.
    const Case cases[] = {{3, 0, 1, "p2"}, {3, 2, 1, "p1"}, {1, 0, -1, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.players << " players, deleting " << c.deleted);
        // The fake store lives through all the cases, so its records and current number are
        // cleared before a new application reads them.
        Prefs().users.clear();
        Prefs().SetCurrentUser(-1);
        Start();
        for (int i = 0; i < c.players; ++i)
            Lua(("CreateNewUser('p" + std::to_string(i) + "')").c_str());
        Lua(("DeleteUser(" + std::to_string(c.deleted) + ")").c_str());
        EXPECT_EQ(Prefs().GetNumUsers(), c.players) << "deleted with nobody's click";
        LuaOnClick(("DeleteUser(" + std::to_string(c.deleted) + ")").c_str());
        EXPECT_EQ(Prefs().GetCurrentUser(), c.current);
        EXPECT_EQ(app->GetCurrentUserName(), TString(c.currentName));
        EXPECT_EQ(Prefs().GetNumUsers(), c.players - 1);
    }
}

TEST_F(GameApplicationTest, NamesInUseCompareBytewise)
{
    Start();
    Lua("CreateNewUser('Ada')");
    Lua("CreateNewUser('Brin')");
    EXPECT_EQ(Lua("IsNameInUse('Brin')"), "true");
    EXPECT_EQ(Lua("IsNameInUse('brin')"), "false");
    EXPECT_EQ(Lua("IsNameInUse('')"), "false");
    // Brin was made last and is therefore current, so the rename hits record 1 and frees the old
    // name.
    Lua("ChangeCurrentUserName('Cato')");
    EXPECT_EQ(Lua("IsNameInUse('Brin')"), "false");
    EXPECT_EQ(Stored("name", 1), "Cato");
}

TEST_F(GameApplicationTest, ProgressSurvivesARestartAndLoadingStopsAtTheFirstEmptyPair)
{
    Start();
    Lua("CreateNewUser('Ada')");
    app->GetProgress().inventory["pics/key.png"] = "key";
    app->GetSceneString("pics/unseen.png"); // entered empty: not stored
    app->GetProgress().levels["officeHall"] = "act 2";
    app->SetCurrentLevel("scripts/office.lua");
    app->SaveProgress();
    EXPECT_EQ(Stored("item0", 0), "pics/key.png");
    EXPECT_EQ(Stored("item1", 0), "<none>");

    // The old object is deleted before the new one is built, so the values checked next can only
    // come from the store.
    app.reset();
    Start();
    EXPECT_EQ(app->GetProgress().inventory, (std::map<TString, TString>{{"pics/key.png", "key"}}));
    // This local hides the fixture's Lua state of the same name. Lua() is a member function and
    // still uses the Lua state.
    TString state;
    EXPECT_TRUE(app->FindLevelState("officeHall", state));
    EXPECT_EQ(state, TString("act 2"));
    EXPECT_FALSE(app->FindLevelState("garden", state));
    EXPECT_EQ(Lua("GetCompletedLevelName()"), "scripts/office.lua");

    // A gap ends the list: item2 is never read.
    Prefs().SetString("item1", "", 0, true);
    // An empty item name is enough to end the list, even with text in its itemTex partner. Only
    // item0 is loaded, so the size stays 1.
    Prefs().SetString("itemTex1", "lamp", 0, true);
    Prefs().SetString("item2", "pics/coin.png", 0, true);
    Prefs().SetString("itemTex2", "coin", 0, true);
    app->ReloadUserState();
    EXPECT_EQ(app->GetProgress().inventory.size(), 1u);

    app->ResetProgress();
    EXPECT_TRUE(app->GetProgress().inventory.empty());
    EXPECT_TRUE(app->GetProgress().levels.empty());
    EXPECT_EQ(Stored("item0", 0), "");
    EXPECT_EQ(Stored("lev0", 0), "");
    EXPECT_EQ(Stored("currLev", 0), "");
}

TEST_F(GameApplicationTest, SoundMuteTogglesBackAndScreenTogglesWithoutAPlatformStoreNothing)
{
    Start();
    Lua("CreateNewUser('Ada')");
    Lua("ToggleSoundMute()");
    EXPECT_EQ(Stored("soundoff", 0), "1");
    EXPECT_EQ(app->GetSoundOff(), 1);
    Lua("ToggleSoundMute()");
    EXPECT_EQ(Stored("soundoff", 0), "0");

    EXPECT_EQ(Lua("ToggleFullScreen()"), "false");
    EXPECT_EQ(Lua("ToggleLetterbox()"), "false");
    // The screen settings are looked up under user -1, apart from the players' records.
    EXPECT_EQ(Stored("fullscreen", -1), "<none>");
    EXPECT_EQ(Stored("letterbox", -1), "<none>");
}

TEST_F(GameApplicationTest, LuaArgumentsAreTruncatedAndMissingOnesReadAsZeroOrEmpty)
{
    Start();
    // Fractions are cut toward zero, so 2.9 asks for entry 2 and -0.5 for entry 0. A missing
    // number counts as 0, and an index outside the names gives empty text.
    const char* const cases[][2] = {
        {"GetKVGameModeName(0)", "quorrel_easy"},
        {"GetKVGameModeName(2.9)", "quorrel_difficult"},
        {"GetKVGameModeName(3)", ""},
        {"GetKVGameModeName()", "quorrel_easy"},
        {"GetKVGameModeName(-0.5)", "quorrel_easy"},
        {"GetKVMedalName(1)", "halvern_medal2"},
        {"GetKVMedalName(-1)", ""},
        {"GetMedalName(0)", ""},
        {"NumEarnedMedals()", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lua(c[0]), c[1]) << c[0];

    // Names need not be unique: this makes records 0 to 2, with 2 current.
    for (int i = 0; i < 3; ++i)
        Lua("CreateNewUser('p')");
    Lua("SetCurrentUser(1.9)");
    EXPECT_EQ(Prefs().GetCurrentUser(), 1);
    Lua("SetCurrentUser(-2.9)");
    EXPECT_EQ(Prefs().GetCurrentUser(), 1) << "-2 is no player: ignored";
    Lua("SetCurrentUser(3)");
    EXPECT_EQ(Prefs().GetCurrentUser(), 1) << "past the last player: ignored";
    // Cut toward zero this is -1, a valid request for no current player. Rounding down would give
    // -2, which is ignored, and player 1 would stay.
    Lua("SetCurrentUser(-1.9)");
    EXPECT_EQ(Prefs().GetCurrentUser(), -1);
    Lua("SetCurrentUser(2.9)");
    EXPECT_EQ(Prefs().GetCurrentUser(), 2);
    Lua("CreateNewUser()");
    EXPECT_EQ(Stored("name", 3), "");
}

TEST_F(GameApplicationTest, QuitToMainMenuPopsEveryModalWindowAboveTheScreen)
{
    TWindowManager windows;
    Start();
    Lua("QuitToMainMenu()"); // nothing to pop
    auto* screen = new TModalWindow();
    screen->SetName("screen");
    windows.PushModal(screen);
    // The unnamed dialog must be popped just like the named ones. With the screen below them the
    // stack holds four windows, and one is left afterwards.
    for (const char* name : {"menu", "options", ""})
    {
        auto* dialog = new TModalWindow();
        dialog->SetName(name);
        windows.PushModal(dialog);
    }
    ASSERT_EQ(windows.GetModalCount(), 4);
    Lua("QuitToMainMenu()");
    EXPECT_EQ(windows.GetModalCount(), 1);
    EXPECT_EQ(windows.GetTopModal(), screen);
    Lua("QuitToMainMenu()");
    EXPECT_EQ(windows.GetTopModal(), screen);
    windows.Shutdown();
}

TEST_F(GameApplicationTest, GlobalsAreGoneWithTheObjectAndASecondObjectTakesThemOver)
{
    Start();
    Start(); // the first is deleted after the second registered
    // Deleting the older object must leave alone the globals that the newer one has taken over.
    EXPECT_EQ(Lua("GetNumUsers()"), "0") << "still bound after the older object went";
    app.reset();
    lua_getfield(state, LUA_GLOBALSINDEX, "GetNumUsers");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    // Calling a nil global is a Lua error, and its message is left on the stack for the pop below.
    EXPECT_NE(luaL_dostring(state, "GetNumUsers()"), 0);
    lua_pop(state, 1);
}

} // namespace
} // namespace HV50

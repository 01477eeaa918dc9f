// The game's dialogs in the running game, each opened as the menu opens it: DoModal with the
// dialog's script, run in the main loop's coroutine.
#include "core/sound/TSoundManager.h"
#include "core/ui/TButton.h"
#include "core/ui/TInputEvent.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TSlider.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameCallbacks.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/game/e2e/GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(Windows().DoLuaString(Windows().GetRootWindow(), text.c_str()));
}

template <class T> T* Find(const char* name)
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild(name, -1) : nullptr;
    return window && window->IsKindOf(T::ClassId()) ? static_cast<T*>(window) : nullptr;
}

void Send(int type, int code, int x = 0, int y = 0)
{
    TInputEvent event;
    event.type = type;
    event.code = code;
    event.x = x;
    event.y = y;
    GameMessage(&event);
}

void Type(const std::string& text)
{
    for (const char c : text)
        Send(TInputEvent::kCharacter, static_cast<unsigned char>(c));
}

void MoveTo(const char* name)
{
    const TRect rect = Find<TWindow>(name)->GetScreenRect();
    Send(TInputEvent::kMove, 0, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

qlIPrefsDB& Prefs()
{
    return *GetGameApplication()->GetPrefsDB();
}

TEST(Dialogs, OptionsKeepAMovedSliderAfterOkAndTheHelpAreaShowsItsText)
{
    GameRun game;
    float heard = -1;
    float reopened = -1;
    std::string help;
    std::string result;
    const int code = game.Run({
        {3, [] { RunInGame("CreateNewUser('Ada') DoModal('scripts/options.lua')"); }},
        {6,
         [&]
         {
             ASSERT_NE(Find<TSlider>("musiclevelslider"), nullptr) << GameRun::TopModalTree();
             Find<TSlider>("musiclevelslider")->SetValue(0.3f, false);
             heard = TSoundManager::GetInstance()->GetGroupVolume(1);
             MoveTo("helparea");
         }},
        {8,
         [&]
         {
             help = Find<TText>("helptext")->GetText().c_str();
             GameRun::ClickOn("ok");
         }},
        {12, [] { RunInGame("DoModal('scripts/options.lua')"); }},
        {15,
         [&]
         {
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
    EXPECT_NEAR(reopened, 0.3f, 0.001f);
    EXPECT_EQ(result, "mainmenu");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

TEST(Dialogs, TheChooserAddsSelectsAndDeletesAPlayer)
{
    GameRun game;
    bool okHidden = false;
    bool okShown = false;
    std::string listed;
    std::string current;
    int afterDelete = -1;
    const int code = game.Run({
        {3, [] { RunInGame("DoModal('scripts/chooseplayer.lua')"); }},
        {6,
         [&]
         {
             ASSERT_NE(Find<TWindow>("newok"), nullptr) << GameRun::TopModalTree() << game.Log();
             okHidden = !Find<TWindow>("newok")->HasFlags(TWindow::FlagVisible);
             Type("Ada");
         }},
        {8,
         [&]
         {
             okShown = Find<TWindow>("newok")->HasFlags(TWindow::FlagVisible | TWindow::FlagEnabled);
             GameRun::ClickOn("newok");
         }},
        {11,
         [&]
         {
             // The demo's first run made one player; the new one comes after it.
             listed = Find<TButton>("button1")->GetLabel().c_str();
             GameRun::ClickOn("button1");
         }},
        {13, [] { GameRun::ClickOn("select"); }},
        {16,
         [&]
         {
             current = GetGameApplication()->GetCurrentUserName().c_str();
             RunInGame("DoModal('scripts/chooseplayer.lua')");
         }},
        {19, [] { GameRun::ClickOn("delete"); }},
        {22,
         [&]
         {
             afterDelete = Prefs().GetNumUsers();
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(okHidden) << game.Log();
    EXPECT_TRUE(okShown);
    EXPECT_EQ(listed, "Ada");
    EXPECT_EQ(current, "Ada");
    EXPECT_EQ(afterDelete, 1);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

TEST(Dialogs, TheCreditsScrollUnderTheVersionLine)
{
    GameRun game;
    std::string version;
    GameRun::Picture early;
    GameRun::Picture later;
    const int code = game.Run({
        {3, [] { RunInGame("DoModal('scripts/credits.lua')"); }},
        {6,
         [&]
         {
             version = Find<TText>("kvversion")->GetText().c_str();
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
    EXPECT_EQ(version.rfind("Korvane SDK: ", 0), 0u) << version;
    EXPECT_GT(version.size(), std::string("Korvane SDK: ").size());
    ASSERT_FALSE(early.pixels.empty());
    ASSERT_EQ(early.pixels.size(), later.pixels.size());
    EXPECT_NE(early.pixels, later.pixels) << "the text has moved after the intro pause";
}

TEST(Dialogs, AScoreGoesToTheNamedServerAndSuccessClosesTheDialog)
{
    setenv("no_proxy", "127.0.0.1", 1);
    LoopbackServer server(
        [](const LoopbackServer::Request&)
        {
            LoopbackServer::Reply reply;
            reply.body = "<hiscore/>";
            return reply;
        });
    ASSERT_TRUE(server.IsListening());
    // The game reads the service's address from its working folder when it starts.
    const std::filesystem::path endpoint = std::filesystem::current_path() / "hiscoreserver.txt";
    std::ofstream(endpoint) << server.Url("/hiscore") << "\n";
    GameRun game;
    bool waiting = false;
    std::string closedTo;
    const int code = game.Run(
        {
            {3,
             [] {
                 RunInGame("CreateNewUser('Ada') LogHighScore(1200) result = DoModal('scripts/submit.lua')");
             }},
            {6,
             [&]
             {
                 GameRun::ClickOn("nameedit");
                 Type("Ada");
             }},
            {8, [] { GameRun::ClickOn("submittoserver"); }},
            {9, [&] { waiting = Find<TWindow>("submitconnect")->HasFlags(TWindow::FlagVisible); }},
            {120,
             [&]
             {
                 closedTo = GameRun::TopModalName();
                 TPlatform::Exit(0);
             }},
        },
        200);
    std::filesystem::remove(endpoint);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(closedTo, "mainmenu") << game.Log();
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
} // namespace HV50

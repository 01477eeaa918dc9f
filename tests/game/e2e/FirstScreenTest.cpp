// The game from start to end: the main menu it opens, and the quit question that Escape and a
// close request ask.
#include "core/sound/TSound.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameCallbacks.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/ReferencePicture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The steps only click and record into locals captured by reference, and the expectations run once
// Run has returned. The number that opens a step sets when it happens, so the click at 3 and the
// answer at 6 are kept apart, and the question is read before "yes" closes it.
TEST(FirstScreen, TheMenuShowsAndItsQuitButtonAsksBeforeTheGameEnds)
{
    GameRun game;
    std::string asked;
    double clickSeconds = 0;
    const int code = game.Run({
        {3,
         [&]
         {
             // The click the buttons play lives in the demo's sound archive.
             if (const std::shared_ptr<TSound> click = TSound::GetSound("audio/click.ogg", true))
                 clickSeconds = click->GetDuration();
             GameRun::ClickOn("quit");
         }},
        {6,
         [&]
         {
             asked = GameRun::TopModalName();
             GameRun::ClickOn("yes");
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(asked, "quitverify");
    // Nothing after step 6 asks for an end, so a count far beyond it would mean that the answer
    // did not end the game.
    EXPECT_LT(game.Frames(), 60);
    // This has to stop the test, because the loop below would check nothing and still pass if the
    // list held one entry or none.
    ASSERT_GT(game.FrameSteps().size(), 2u);
    // The check starts at index 1, so the first frame's step may have another length.
    for (std::size_t i = 1; i < game.FrameSteps().size(); ++i)
        EXPECT_FLOAT_EQ(game.FrameSteps()[i], 0.016f) << "frame " << i;
    const std::string log = game.Log();
    EXPECT_EQ(log.find("Lua"), std::string::npos) << log;
}

TEST(FirstScreen, TheMenuShowsAndEscapeAsksBeforeTheGameEnds)
{
    GameRun game;
    std::string menu;
    std::string question;
    // The start values fail by themselves if step 3 never runs: -1 is not above 200, and "not
    // drawn" is not the empty string that stands for a matching picture.
    int titleInk = -1;
    std::string pictureProblem = "not drawn";
    std::uint32_t corner = 0;
    const int code = game.Run({
        {3,
         [&]
         {
             // All readings of the menu come before the key press at the end of this step, since
             // Escape puts the question on top and would change both the tree and the screen.
             menu = GameRun::TopModalTree();
             titleInk = GameRun::InkWithin("title");
             const GameRun::Picture screen = GameRun::ReadScreen();
             // An empty picture has no first pixel to read; the 0 used instead differs from the
             // expected corner colour, so the test still fails.
             corner = screen.pixels.empty() ? 0 : screen.pixels[0];
             pictureProblem = CompareWithReference("mainmenu", screen, 8);
             GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
         }},
        {6,
         [&]
         {
             question = GameRun::TopModalTree();
             GameRun::PressKey(SDL_SCANCODE_Y, SDLK_y);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_LT(game.Frames(), 60);
    // Labels 800 and the buttons 240 wide, centred on the 1024 x 768 screen, at the heights
    // mainmenu.lua gives; a first start has no player, so no greeting and no Players, and no level
    // has failed to open, so no notice.
    EXPECT_EQ(menu, "mainmenu TModalWindow (0,0,1024,768)\n"
                    "  menu TMainMenu (0,0,1024,768)\n"
                    "    levelnotice TText (112,344,912,380) [That level could not be opened: its files are "
                    "missing or damaged.] hidden\n"
                    "    quithint TText (112,728,912,764) [or press Escape]\n"
                    "    quit TButton (392,680,632,728)\n"
                    "      quitlabel TText (392,680,632,728) [Quit]\n"
                    "    hiscores TButton (392,620,632,668)\n"
                    "      hiscoreslabel TText (392,620,632,668) [Hiscores]\n"
                    "    credits TButton (392,560,632,608)\n"
                    "      creditslabel TText (392,560,632,608) [Credits]\n"
                    "    options TButton (392,500,632,548)\n"
                    "      optionslabel TText (392,500,632,548) [Options]\n"
                    "    changeplayer TButton (392,440,632,488) hidden\n"
                    "      changeplayerlabel TText (392,440,632,488) [Players]\n"
                    "    continue TButton (392,380,632,428) hidden\n"
                    "      continuelabel TText (392,380,632,428) [Continue]\n"
                    "    newGame TButton (392,380,632,428)\n"
                    "      newGamelabel TText (392,380,632,428) [New game]\n"
                    "    welcome TText (112,300,912,344) [] hidden\n"
                    "    title TText (112,160,912,240) [The Keeper's Lamp]\n");
    EXPECT_GT(titleInk, 200) << "the title is drawn";
    EXPECT_EQ(pictureProblem, "");
    EXPECT_EQ(corner, 0xff0e1426u) << "the title picture covers the screen, up to its edge";
    // Only this one line of the tree is looked for, so the rest of the question's window may
    // change freely. The text is centred on the screen: (242 + 782) / 2 = 512, half of 1024.
    EXPECT_NE(question.find("asks TText (242,300,782,392) [Do you really want to quit?]"), std::string::npos)
        << question;

    const std::string log = game.Log();
    EXPECT_EQ(log.find("Lua"), std::string::npos) << log;
    const std::size_t shutdown = log.find("Game: shutdown");
    EXPECT_NE(shutdown, std::string::npos) << log;
}

// The game is asked to close twice. If the "no" at 6 ended it, step 9 would not run, afterNo would
// stay empty and the frame count would fall short of 12.
TEST(FirstScreen, ACloseRequestAnsweredNoKeepsTheGameRunning)
{
    GameRun game;
    std::string asked;
    std::string afterNo;
    const int code = game.Run({
        {3, [] { GameRun::RequestClose(); }},
        {6,
         [&]
         {
             asked = GameRun::TopModalName();
             GameRun::PressKey(SDL_SCANCODE_N, SDLK_n);
         }},
        {9,
         [&]
         {
             afterNo = GameRun::TopModalName();
             GameRun::RequestClose();
         }},
        {12, [] { GameRun::PressKey(SDL_SCANCODE_RETURN, SDLK_RETURN); }},
    });
    EXPECT_EQ(asked, "quitverify");
    EXPECT_EQ(afterNo, "mainmenu");
    EXPECT_EQ(code, 0) << "Enter answers yes";
    EXPECT_GE(game.Frames(), 12);
}

TEST(FirstScreen, ACloseRequestWithoutItsQuestionEndsTheGame)
{
    GameRun game;
    // The script is taken away before Run, so the game starts without it.
    game.LeaveOut({"scripts/quitverify.lua"});
    std::string menu;
    const int code = game.Run({{3, [&]
                                {
                                    menu = GameRun::TopModalName();
                                    GameRun::RequestClose();
                                }}});
    EXPECT_EQ(menu, "mainmenu") << "the rest of the game is there";
    EXPECT_EQ(code, 0);
    // No step answers a question here, so an end this soon after step 3 comes from the close
    // request itself.
    EXPECT_LT(game.Frames(), 10);
    EXPECT_NE(game.Log().find("scripts/quitverify.lua did not run; the close request ends the game"),
              std::string::npos)
        << game.Log();
}

TEST(FirstScreen, AFrameUnlikeItsReferenceIsWrittenOutWithItsDifference)
{
    // getenv gives null for an unset variable, so the pointer is tested before a string is built
    // from it. Only the exact value "1" skips the test.
    if (const char* update = std::getenv("HV50_UPDATE_REFERENCES"); update && std::string(update) == "1")
        GTEST_SKIP() << "it would replace the reference";
    // The picture has the full screen size, 1024 * 768 = 786432 pixels, so that the comparison
    // reaches the pixels instead of stopping at the size.
    GameRun::Picture blank{1024, 768, std::vector<std::uint32_t>(1024 * 768, 0xff000000u)};
    const std::string output = std::string(HV50_E2E_OUTPUT) + "/mainmenu";
    // Pictures left by an earlier run would satisfy the exists checks below, so they go first.
    // Removing a file that is not there is no error.
    std::filesystem::remove(output + ".actual.png");
    std::filesystem::remove(output + ".difference.png");
    const std::string problem = CompareWithReference("mainmenu", blank, 8);
    EXPECT_NE(problem.find("pixels differ by more than 8"), std::string::npos) << problem;
    EXPECT_TRUE(std::filesystem::exists(output + ".actual.png"));
    EXPECT_TRUE(std::filesystem::exists(output + ".difference.png"));

    // Only the stated width changes while the pixels stay as they were, so the size alone must
    // bring the refusal.
    blank.width = 10;
    EXPECT_NE(CompareWithReference("mainmenu", blank, 8).find("the frame is 10 x 768"), std::string::npos);
    // The picture is still 10 wide here, yet the absent reference is what must be reported.
    EXPECT_NE(CompareWithReference("none", blank, 8).find("no reference picture"), std::string::npos);
}

// Events the game reads before the window manager sees them.
TEST(FirstScreen, ScreenModeTogglesAreStoredAndPointerMovesRemembered)
{
    GameRun game;
    std::vector<int> stored;
    std::vector<int> reported;
    qlPoint pointer;
    const int code = game.Run({
        {2,
         []
         {
             TInputEvent move;
             move.type = TInputEvent::kMove;
             move.x = 321;
             move.y = 123;
             GameMessage(&move);
         }},
        {3,
         [&]
         {
             pointer = GetGameApplication()->GetPointerPosition();
             // The display may refuse a mode (an offscreen desktop too small for a framed
             // window): what is stored follows what the platform reports.
             for (const bool full : {false, true, false})
             {
                 TPlatform::GetInstance()->SetFullScreen(full);
                 // The 7 is neither 0 nor 1, so if the event below stored nothing, the value read
                 // back could not match what the platform reports.
                 GetGameApplication()->GetPrefsDB()->SetInt("fullscreen", 7, -1, true);
                 TInputEvent toggled;
                 toggled.type = TInputEvent::kFullScreenToggled;
                 GameMessage(&toggled);
                 stored.push_back(GetGameApplication()->GetPrefsDB()->GetInt("fullscreen", -5, -1));
                 reported.push_back(TPlatform::GetInstance()->IsFullScreen() ? 1 : 0);
             }
             // The 3 is an exit code, unlike the 0 of an ordinary quit, so the check on it shows
             // that this call ended the run.
             TPlatform::Exit(3);
         }},
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(pointer, qlPoint(321, 123));
    // Entries are compared pair by pair, one for each mode asked for. Two empty lists would be
    // equal too, which is why the count is checked as well.
    EXPECT_EQ(stored, reported);
    EXPECT_EQ(stored.size(), 3u);
}

} // namespace
} // namespace HV50

// The board mini-game levels played to their end in the running game: the sea chart's flipsaw,
// the carved door's sliding squares and the shell beach's match-three with its tide countdown.
#include "core/render/PngCodec.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/qlCMovingObject.h"
#include "game/app/qlCRewardWindow.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CFlipsaw.h"
#include "game/minigames/CMatchThree.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "game/minigames/CSliderSquare.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/ChartPlay.h"
#include "tests/game/e2e/DoorPuzzlePlay.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/ShellsPlay.h"
#include "tests/game/minigames/BoardTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace HV50
{
namespace
{

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

// From the main menu into the level, until its opening conversation shows.
bool ReachTheOpeningConversation(GameRun::Scenario& scenario, const char* script, const char* levelWindow)
{
    // WaitUntil gives false when its limit runs out. Passing that on lets the scenario stop here
    // instead of clicking in the wrong window.
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    // Starts the level through the same script function for every test. The path goes between
    // single quotes in the Lua text, so it must not contain one itself.
    scenario.Do([&]
                { Windows().DoLuaString(Windows().GetTopModal(), TString("StartGame('") + script + "')"); });
    // The level shows once the fade's own dialog has gone from the top.
    return scenario.WaitUntil(
        [&]
        {
            // All three are needed: the fade window on top, the level's window somewhere under the
            // root, and a conversation open. The level window alone could be there before the
            // player can do anything.
            return GameRun::TopModalName() == "fadeWindow" &&
                   Windows().GetRootWindow()->FindChild(levelWindow, -1) && OpenConversation();
        },
        300, std::string("the opening conversation of ") + levelWindow);
}

// Pages through the opening conversation and closes a first level's tutorial.
bool ReadTheOpeningConversation(GameRun::Scenario& scenario)
{
    // The loop ends as soon as the conversation has closed. Ten pages are the limit, so a
    // conversation that does not react to the click cannot hold the test for ever; the wait below
    // then reports it.
    for (int page = 0; page < 10 && OpenConversation(); ++page)
    {
        scenario.Do([] { GameRun::ClickOn("convNext"); });
        scenario.Wait(3);
    }
    if (!scenario.WaitUntil([] { return !OpenConversation(); }, 30, "the end of the opening conversation"))
        return false;
    // A new player's first level explains itself first.
    bool tutorial = false;
    // The tutorial may take some frames to appear and does not appear for every level, so its
    // absence after 30 frames is no failure.
    for (int frame = 0; frame < 30 && !tutorial; ++frame)
    {
        scenario.Wait(1);
        scenario.Do([&] { tutorial = GameRun::TopModalName() == "tutorialDialog"; });
    }
    if (tutorial)
        scenario.Do([] { GameRun::ClickOn("tutorialOk"); });
    // With or without a tutorial, the level is ready for play once the fade window is on top
    // again.
    return scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow"; }, 30,
                              "the level after its tutorial");
}

// From the main menu into the level, then through its opening conversation.
bool OpenLevel(GameRun::Scenario& scenario, const char* script, const char* levelWindow)
{
    // The second part runs only if the first succeeded. The tide test calls the two separately,
    // because it has to act while the conversation is still open.
    return ReachTheOpeningConversation(scenario, script, levelWindow) && ReadTheOpeningConversation(scenario);
}

GameRun::Picture LoadAsset(const std::string& path)
{
    // A picture that fails to load is returned empty, with width 0. A caller must check the size
    // before indexing the pixels.
    GameRun::Picture picture;
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    bool hasAlpha = false;
    if (!LoadPng(("::" + std::filesystem::canonical("assets").string() + "/" + path).c_str(), pixels, width,
                 height, hasAlpha))
        return picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // The pixels are copied as 32-bit values into the picture, so the decoder's buffer can be
    // freed straight after.
    picture.pixels.assign(reinterpret_cast<const std::uint32_t*>(pixels),
                          reinterpret_cast<const std::uint32_t*>(pixels) + width * height);
    FreePngPixels(pixels);
    return picture;
}

bool Near(std::uint32_t a, std::uint32_t b, float scale, int tolerance)
{
    // Compares the three low bytes and ignores the top one. Only b is scaled: a channel of 200 in
    // b at scale 0.5 expects 100 in a, and a tolerance of 6 accepts 94 to 106.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int expected = static_cast<int>(((b >> shift) & 0xffu) * scale);
        if (std::abs(static_cast<int>((a >> shift) & 0xffu) - expected) > tolerance)
            return false;
    }
    return true;
}

// The share of a tile's inner pixels on the screen that show the chart's pixels of its home cell
// at the brightness.
float TileMatch(const GameRun::Picture& screen, const GameRun::Picture& chart, CGameBoard* board, int x,
                int y, float brightness)
{
    // The home cell says which part of the chart the tile carries, wherever it lies on the board
    // now: first is the column, second the row.
    const std::pair<int, int> home = HomeCell(board->TileAt(x, y));
    const int size = board->GetTileWidth();
    const qlV3d centre = board->CellCentre(x, y);
    // The board gives the middle of the cell on the screen; half a tile back lies its upper left
    // corner.
    const int left = static_cast<int>(centre.x) - size / 2;
    const int top = static_cast<int>(centre.y) - size / 2;
    int matched = 0, total = 0;
    // Leaves out a border of 4 pixels, where the tile's edge may be drawn differently, and takes
    // every third pixel. A tile of 128 gives 40 steps each way, from 4 to 121, and so 1600
    // samples.
    for (int v = 4; v < size - 4; v += 3)
        for (int u = 4; u < size - 4; u += 3)
        {
            const std::uint32_t shown =
                screen.pixels[static_cast<std::size_t>((top + v) * screen.width + left + u)];
            // The same offset inside the tile, but counted from its home cell on the chart instead
            // of its place on the screen.
            const std::uint32_t drawn = chart.pixels[static_cast<std::size_t>(
                (home.second * size + v) * chart.width + home.first * size + u)];
            matched += Near(shown, drawn, brightness, 6) ? 1 : 0;
            ++total;
        }
    return static_cast<float>(matched) / total;
}

std::string Countdown()
{
    // Searched from the root, so the countdown can also be read while a conversation or dialog
    // lies on top. A missing text gives "?", which no real count equals.
    TWindow* found = Windows().GetRootWindow()->FindChild("shellsCountdown", -1);
    return found && found->IsKindOf(TText::ClassId()) ? static_cast<TText*>(found)->GetText().c_str() : "?";
}

TEST(BoardLevels, TheChartIsSolvedBySelectionSortPlacedTilesLightUpAndTheWholeChartShows)
{
    GameRun game;
    const GameRun::Picture chart = LoadAsset("find/chart/chart.png");
    // Later steps index the chart with a row length of 512, so a picture that is missing or of
    // another size has to stop the test here.
    ASSERT_EQ(chart.width, 512);
    std::vector<std::string> conversations;
    // The shares that must be high start at 0, so they fail if their step never runs.
    // greyElsewhere starts at 1 because it is only ever lowered to the worst tile found.
    float greyAtStart = 0.0f, whiteOnceHome = 0.0f, greyElsewhere = 1.0f, wholeChart = 0.0f;
    int swaps = 0;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel(scenario, "scripts/levels/chart.lua", "chart"))
                return;
            CFlipsaw* level = nullptr;
            scenario.Do([&] { level = FindLevelWindow<CFlipsaw>("chart"); });
            // Do has finished its step when it returns, so the pointer can be used here.
            ASSERT_NE(level, nullptr);
            CGameBoard* board = level->GetBoard();
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    // Raised to 1 only now, as the start for finding the minimum. One wrongly
                    // drawn tile is then enough to fail the check, where an average over sixteen
                    // would hide it.
                    greyAtStart = 1.0f;
                    for (int x = 0; x < 4; ++x)
                        for (int y = 0; y < 4; ++y)
                            greyAtStart = std::min(
                                greyAtStart,
                                TileMatch(screen, chart, board, x, y, board->TileAt(x, y)->IsFound() ? 1.0f : 0.5f));
                });
            const auto afterSwap = [&](int x, int y)
            {
                // Every swap is counted, but only the first is looked at on the screen, since
                // waiting for the sparkle each time would make the run much longer.
                if (++swaps != 1)
                    return;
                // Once the sparkle has gone the placed tile shows its own colours, the others grey.
                scenario.Wait(130);
                scenario.Do(
                    [&]
                    {
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        whiteOnceHome = TileMatch(screen, chart, board, x, y, 1.0f);
                        // The running number is split into column and row: 6, for example, is
                        // column 1, row 2.
                        for (int other = 0; other < 16; ++other)
                            if (!board->TileAt(other / 4, other % 4)->IsFound())
                                greyElsewhere = std::min(
                                    greyElsewhere, TileMatch(screen, chart, board, other / 4, other % 4, 0.5f));
                    });
            };
            const auto solved = [&]
            {
                // After the sparkles, before the outro.
                scenario.Wait(135);
                scenario.Do(
                    [&]
                    {
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        int matched = 0;
                        // Every square lit, also one home since the shuffle.
                        for (int y = 0; y < 512; ++y)
                            for (int x = 0; x < 512; ++x)
                            {
                                const float brightness = 1.0f;
                                // The board's upper left corner lies at (256, 160) on the screen,
                                // so the chart covers x from 256 to 767 and y from 160 to 671.
                                matched += Near(screen.pixels[static_cast<std::size_t>((160 + y) * screen.width +
                                                                                       256 + x)],
                                                chart.pixels[static_cast<std::size_t>(y * 512 + x)], brightness, 6)
                                               ? 1
                                               : 0;
                            }
                        wholeChart = matched / (512.0f * 512.0f);
                    });
            };
            LevelEnding ending;
            // PlayChart makes the swaps itself and calls back after each one and once the board is
            // solved. The counting and the screen readings above happen inside this call.
            EXPECT_TRUE(PlayChart(scenario, &ending, afterSwap, solved));
            conversations = ending.conversations;
            next = WaitForNextScreen(scenario, "chart");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_GT(greyAtStart, 0.95f) << "every tile starts grey but those the shuffle left home, which are lit";
    EXPECT_GT(swaps, 0);
    // A selection sort puts at least one tile in its final place with each swap, so sixteen tiles
    // never need more than sixteen.
    EXPECT_LE(swaps, 16);
    EXPECT_GT(whiteOnceHome, 0.95f);
    EXPECT_GT(greyElsewhere, 0.95f);
    EXPECT_GT(wholeChart, 0.99f);
    EXPECT_EQ(next, "gears");
    // Exactly one closing conversation is expected, so an ending that ran twice would show as a
    // second entry.
    EXPECT_EQ(conversations, std::vector<std::string>{"chart"});
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

TEST(BoardLevels, TheDoorOpensThroughTheRewardScreenAndItsConversationToTheNextLevel)
{
    GameRun game;
    std::vector<std::string> conversations;
    bool rewardShown = false;
    std::string next;
    // Starts at -1, so the check for more than 0 fails both when the puzzle was never played and
    // when the scramble left nothing to slide.
    int slides = -1;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel(scenario, "scripts/levels/doorpuzzle.lua", "doorpuzzle"))
                return;
            LevelEnding ending;
            EXPECT_TRUE(PlayDoorPuzzle(scenario, &ending, &slides));
            // The frame number stays negative when no reward screen was seen on the way out of the
            // level.
            rewardShown = ending.rewardFrame >= 0;
            conversations = ending.conversations;
            next = WaitForNextScreen(scenario, "doorpuzzle");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        4000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_GT(slides, 0) << "the scramble left the door whole";
    EXPECT_TRUE(rewardShown);
    EXPECT_EQ(next, "hall");
    EXPECT_EQ(conversations, std::vector<std::string>{"doorpuzzle"});
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

std::string ReadAsset(const std::string& path)
{
    // A file that cannot be opened gives an empty text here, not an error; the caller notices when
    // it looks for a line in it.
    std::ifstream file(std::filesystem::canonical("assets") / path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(BoardLevels, TheShellBeachTideWaitsForTheIntroEndsOnceCountedDownAndAPauseHoldsIt)
{
    GameRun game;
    // A shorter tide for the test.
    std::string shells = ReadAsset("scripts/levels/shells.lua");
    const std::string minute = "local kPlaySeconds = 60";
    // Should the script no longer contain this line, the test stops here with a clear reason.
    // Without the check, replace would throw on a position that was not found.
    ASSERT_NE(shells.find(minute), std::string::npos);
    shells.replace(shells.find(minute), minute.size(), "local kPlaySeconds = 6");
    // The changed script has to be in place before Run, since the game reads it when the level
    // starts.
    game.Replace("scripts/levels/shells.lua", shells);
    std::vector<std::string> conversations;
    std::string duringIntro;
    std::string beforePause, afterPause;
    int swapped = 0;
    std::string next;
    // The next level's window when it opened and a second later: one end opens it once.
    int nextWindow = -1;
    // The two numbers start unequal, so a scenario that ends before reading them fails the
    // comparison.
    int laterWindow = -2;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!ReachTheOpeningConversation(scenario, "scripts/levels/shells.lua", "shells"))
                return;
            // Longer than the whole tide while the intro is read.
            for (int step = 0; step < 40; ++step)
            {
                // Forty steps of 250 ms make 10 seconds, more than the 6 the tide lasts. If it ran
                // during the conversation, the count would be used up by now.
                scenario.Do([] { GameRun::AdvanceClock(250); });
                scenario.Wait(1);
            }
            scenario.Do([&] { duringIntro = Countdown(); });
            if (!ReadTheOpeningConversation(scenario))
                return;
            CMatchThree* level = nullptr;
            scenario.Do([&] { level = FindLevelWindow<CMatchThree>("shells"); });
            ASSERT_NE(level, nullptr);
            ASSERT_NE(level->GetBoard(), nullptr);
            // The cells lie diagonally next to each other: first (0, 7) with (1, 6), then (1, 7)
            // with (2, 6), then (2, 7) with (3, 6).
            for (int swap = 0; swap < 3; ++swap)
            {
                // A swap can clear lines and make pieces fall. Waiting until all 64 are present
                // and still makes sure the piece remembered next is not replaced by an earlier
                // fall.
                scenario.WaitUntil(
                    [&]
                    {
                        for (int x = 0; x < 8; ++x)
                            for (int y = 0; y < 8; ++y)
                                if (level->GetBoard()->MovingTileAt(x, y)->IsMoving() ||
                                    !level->GetBoard()->MovingTileAt(x, y)->IsPresent())
                                    return false;
                        return true;
                    },
                    200, "a board at rest");
                qlCPickableObject* picked = nullptr;
                scenario.Do(
                    [&]
                    {
                        // The piece is remembered before the first click, so that the cell can be
                        // compared with it after the swap.
                        picked = level->GetBoard()->TileAt(swap, 7);
                        ClickCell(level->GetBoard(), swap, 7);
                    });
                scenario.Wait(1);
                scenario.Do([&] { ClickCell(level->GetBoard(), swap + 1, 6); });
                scenario.Wait(2);
                // A line the swap made may have taken the piece away already.
                scenario.Do(
                    [&]
                    {
                        // The swap counts if the cell now holds another piece, or the same one
                        // marked as gone. The remembered piece is asked only when the cell still
                        // holds it, so a pointer the board has replaced is never followed.
                        swapped += level->GetBoard()->TileAt(swap, 7) != picked ||
                                           !static_cast<qlCMovingObject*>(picked)->IsPresent()
                                       ? 1
                                       : 0;
                    });
            }
            scenario.Do(
                [&]
                {
                    // Read in the same step as the key press, so that as little of the countdown
                    // as possible runs between the reading and the pause.
                    beforePause = Countdown();
                    GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                });
            scenario.WaitUntil([] { return GameRun::TopModalName() == "pauseDialog"; }, 30,
                               "the pause dialog");
            // The 200 frames last 3.2 seconds, long enough to show in whole seconds. A count of 5
            // may come back as 4, but without the hold it would be 2 or less and fail the limit of
            // 1.
            scenario.Wait(200);
            scenario.Do([] { GameRun::ClickOn("resume"); });
            scenario.Wait(2);
            scenario.Do([&] { afterPause = Countdown(); });
            LevelEnding ending;
            // Plays on from the resumed countdown to the end of the level and records the
            // conversations met on the way.
            EXPECT_TRUE(PlayShells(scenario, &ending));
            conversations = ending.conversations;
            next = WaitForNextScreen(scenario, "shells");
            // The creation number tells two windows of the same level apart, which their name
            // could not. If the end ran twice, the next level would be opened again and the later
            // number would differ.
            const auto levelWindowNumber = []
            {
                const CGameWindow* window = CurrentLevelWindow();
                return window ? window->GetCreationNumber() : -3;
            };
            scenario.Do([&] { nextWindow = levelWindowNumber(); });
            // Leaves time for a second ending to open its window before the number is read again.
            scenario.Wait(60);
            scenario.Do([&] { laterWindow = levelWindowNumber(); });
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(duringIntro, "6") << "the tide waits while the intro conversation shows";
    EXPECT_EQ(swapped, 3);
    EXPECT_NE(beforePause, "?");
    EXPECT_NE(beforePause, "0");
    // The pause (3.2 s) holds the count but for the step it began in.
    EXPECT_LE(std::stoi(beforePause) - std::stoi(afterPause.empty() ? "-99" : afterPause), 1)
        << beforePause << " -> " << afterPause;
    EXPECT_EQ(next, "doorpuzzle");
    EXPECT_EQ(conversations, std::vector<std::string>{"shells"});
    EXPECT_EQ(laterWindow, nextWindow) << "the level ended twice";
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

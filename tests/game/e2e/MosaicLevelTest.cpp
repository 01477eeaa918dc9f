// The tile-rotation level played in the running game, started from the menu as New game starts
// a level: its intro conversation, the tutorial, the board under the pointer, the pause dialog
// that Escape opens, and the level's end.
#include "core/render/PngCodec.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CDelayedButton.h"
#include "game/app/CTimer.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/CTileRotate.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/MosaicPlay.h"

#include <cmath>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The share of the board's pixels on the screen that match the picture within 24 per channel;
// those under the "Well done!" panel, when it shows, do not count.
double BoardMatch(const GameRun::Picture& screen, const qlV3d& origin)
{
    // The panel is looked for only while the reward shows; otherwise a default rectangle stands in
    // for it.
    const TWindow* panel = RewardOnScreen() ? FindInGame("wellDonePanel") : nullptr;
    const TRect covered = panel ? panel->GetScreenRect() : TRect{};
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    // A real share lies between 0 and 1, so -1 marks a comparison that could not be made, and the
    // test's demand for more than 0.98 on the finished board fails on it.
    if (!LoadPng("::assets/find/mosaic/mosaic.png", pixels, width, height, hasAlpha) || screen.pixels.empty())
        return -1.0;
    // The origin is the board's centre: a picture 400 wide round x = 512 would start at 512 - 200
    // = 312.
    const int left = static_cast<int>(origin.x) - static_cast<int>(width) / 2;
    const int top = static_cast<int>(origin.y) - static_cast<int>(height) / 2;
    int matching = 0;
    int counted = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const int screenX = left + static_cast<int>(x);
            const int screenY = top + static_cast<int>(y);
            if (screenX >= covered.left && screenX < covered.right && screenY >= covered.top &&
                screenY < covered.bottom)
                continue;
            // Counted after the panel's pixels are skipped, so the share is taken of the visible
            // part of the board alone.
            ++counted;
            const std::uint8_t* picture = pixels + 4 * (y * width + x);
            const std::uint32_t shown =
                screen.pixels[static_cast<std::size_t>(screenY * screen.width + screenX)];
            // The lowest byte of the screen's pixel is compared with the picture's first byte, the
            // next with the second and so on. The fourth byte, alpha, is left out. One channel
            // more than 24 off makes the whole pixel a mismatch.
            bool same = true;
            for (int channel = 0; channel < 3; ++channel)
                same = same &&
                       std::abs(static_cast<int>((shown >> (8 * channel)) & 0xff) - picture[channel]) <= 24;
            matching += same ? 1 : 0;
        }
    FreePngPixels(pixels);
    return static_cast<double>(matching) / counted;
}

// Compares the board with the finished picture before the first click and again after the last
// cell, so the same measure has to fail first and then succeed. The values are gathered inside the
// scenario and judged after the run, when the game's log can be shown with them.
TEST(MosaicLevel, TurningEveryTileUprightMakesThePictureWholeAndEndsTheLevelOnce)
{
    GameRun game;
    double before = -1;
    double after = -1;
    bool wellDone = false;
    std::vector<std::string> outroPages;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            CGameBoard* board = OpenMosaicLevel(scenario);
            if (!board)
                return;
            // Taken before PlayMosaic clicks anything, while the tiles still stand as the level
            // dealt them.
            scenario.Do([&] { before = BoardMatch(GameRun::ReadScreen(), board->GetOrigin()); });
            LevelEnding ending;
            const bool handedOver = PlayMosaic(
                scenario, &ending,
                [&](int x, int y)
                {
                    // PlayMosaic walks the columns and, within each, the rows, so the cell with
                    // both indexes at their highest is the last one: in a 4 by 3 grid that is (3,
                    // 2).
                    const bool last = x + 1 == board->GetGridXSize() && y + 1 == board->GetGridYSize();
                    scenario.Do(
                        [&]
                        {
                            EXPECT_EQ(QuarterTurns(*board->TileAt(x, y)), 0) << "tile " << x << "," << y;
                            if (last)
                            {
                                // Read in the same step that follows the last cell, before
                                // PlayMosaic goes on to leave the level and the board disappears.
                                after = BoardMatch(GameRun::ReadScreen(), board->GetOrigin());
                                wellDone = RewardOnScreen();
                            }
                            else
                                EXPECT_EQ(GameRun::TopModalName(), "fadeWindow") << "the level ended early";
                        });
                });
            EXPECT_TRUE(handedOver);
            outroPages = ending.pages;
            next = WaitForNextScreen(scenario, "mosaic");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    // The starting share needs only to be clearly below a whole picture, as some tiles may be
    // dealt upright and plain areas can match even when turned.
    EXPECT_LT(before, 0.9) << "the turned tiles do not show the picture";
    EXPECT_GT(after, 0.98) << "the board shows the picture whole";
    EXPECT_TRUE(wellDone) << "the last turn shows \"Well done!\" at once";
    EXPECT_EQ(outroPages, (std::vector<std::string>{
                              "The window is whole again; the wind stays out of the chapel tonight."}));
    EXPECT_EQ(next, "chest");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// Samples the timer and one pixel of the board three times over: in play, under the dialog and
// after Resume. The pixel is not read the third time; there the timer's overlay flag tells that
// the dimming is gone.
TEST(MosaicLevel, EscapeOpensThePauseDialogThatHoldsTheTimerAndDimsTheSceneUntilResume)
{
    GameRun game;
    int playedBefore = -1;
    int playedWhilePaused = -1;
    int playedAfterResume = -1;
    std::string paused;
    bool overlay = false;
    std::uint32_t litPixel = 0;
    std::uint32_t dimmedPixel = 0;
    bool overlayAfterResume = true;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            CGameBoard* board = OpenMosaicLevel(scenario);
            if (!board)
                return;
            // A cell's centre lies on the board, so the sampled pixel belongs to the scene that
            // the pause is to dim. The point is copied into the lambda, and both readings use the
            // same place.
            const qlV3d centre = board->CellCentre(1, 1);
            const auto pixelAtCentre = [centre]
            {
                const GameRun::Picture screen = GameRun::ReadScreen();
                return screen.pixels.empty()
                           ? 0u
                           : screen.pixels[static_cast<std::size_t>(
                                 static_cast<int>(centre.y) * screen.width + static_cast<int>(centre.x))];
            };
            // Gives the timer something to count, as the test later asks for a total above 0.
            scenario.Wait(30);
            scenario.Do(
                [&]
                {
                    playedBefore = FindTimer()->GetTotal();
                    // The lit pixel has to be read before Escape is pressed, or it could already
                    // be dimmed.
                    litPixel = pixelAtCentre();
                    GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                });
            scenario.WaitUntil([] { return GameRun::TopModalName() == "pauseDialog"; }, 30,
                               "the pause dialog");
            // At 16 ms a frame these 60 frames last about 960 ms, time enough for a timer that did
            // not stop to show it.
            scenario.Wait(60);
            scenario.Do(
                [&]
                {
                    paused = GameRun::TopModalName();
                    playedWhilePaused = FindTimer()->GetTotal();
                    overlay = FindTimer()->IsOverlayShown();
                    dimmedPixel = pixelAtCentre();
                    GameRun::ClickOn("resume");
                });
            // The level's window being on top again shows that the dialog has closed; only then do
            // the frames of resumed play begin.
            scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow"; }, 30, "the level again");
            scenario.Wait(30);
            scenario.Do(
                [&]
                {
                    playedAfterResume = FindTimer()->GetTotal();
                    overlayAfterResume = FindTimer()->IsOverlayShown();
                    TPlatform::Exit(0);
                });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(paused, "pauseDialog") << "Escape in a level pauses it; it does not ask to quit";
    EXPECT_GT(playedBefore, 0);
    // Three frames, 48 ms, are allowed for the frames between the key press and the dialog taking
    // hold, far below the 960 ms or so spent waiting under it.
    EXPECT_LE(playedWhilePaused - playedBefore, 16 * 3) << "a paused minute counts nothing";
    EXPECT_TRUE(overlay);
    // Adds the three colour channels and leaves alpha out: 0xff804020 gives 128 + 64 + 32 = 224.
    const auto brightness = [](std::uint32_t pixel)
    { return ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff); };
    EXPECT_LT(brightness(dimmedPixel), brightness(litPixel)) << std::hex << dimmedPixel << " " << litPixel;
    // Of the 30 frames waited after Resume at least 25, or 400 ms, must have been counted, which
    // leaves room for a late start.
    EXPECT_GE(playedAfterResume - playedWhilePaused, 16 * 25) << "the level counts again";
    EXPECT_FALSE(overlayAfterResume);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// Moves the game's clock in two equal jumps instead of waiting out the delay, and looks at the
// button at the start, halfway and at the end. The same click is tried at both ends: the first
// must do nothing, the second must open the outro.
TEST(MosaicLevel, SkipWaitsForThePlayTimeWithItsBarFillingThenEndsTheLevel)
{
    GameRun game;
    bool delayedAtStart = false;
    std::string afterEarlyClick;
    float halfway = -1;
    int barHalfway = -1;
    int barOutsideTheWord = -1;
    bool delayedAtEnd = true;
    std::string afterSkip;
    // The columns of the button's foot, 812 to 1012, that show the golden fill of skip_bar.png,
    // and those of them outside the word's 64 columns in the button's middle (878 to 942).
    const auto barColumns = [](bool outsideTheWordOnly)
    {
        // Reads the single row y = 732 and counts exact matches of the fill's colour, so a blended
        // pixel at the bar's edge is not counted. An empty picture gives 0.
        const GameRun::Picture screen = GameRun::ReadScreen();
        int columns = 0;
        for (int x = 812; x < 1012 && !screen.pixels.empty(); ++x)
            if (!outsideTheWordOnly || x < 878 || x >= 942)
                columns += screen.pixels[static_cast<std::size_t>(732 * screen.width + x)] == 0xffe0b040u ? 1 : 0;
        return columns;
    };
    // Looks the button up afresh at each use; the result is null when nothing named "skip" is on
    // top or it is of another type.
    const auto skip = [] { return dynamic_cast<CDelayedButton*>(FindOnTop("skip")); };
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenMosaicLevel(scenario))
                return;
            scenario.Do(
                [&]
                {
                    ASSERT_NE(skip(), nullptr) << GameRun::TopModalTree();
                    delayedAtStart = skip()->IsDelayed();
                    GameRun::ClickOn("skip");
                });
            scenario.Wait(5);
            scenario.Do(
                [&]
                {
                    // A next-page button would mean that the click had ended the level, so that
                    // case gets a text which cannot equal the expected window name.
                    afterEarlyClick = NextPageButton() ? "the outro" : GameRun::TopModalName();
                    // The two jumps of 17500 add up to 35000: the first should leave about half of
                    // the delay, the second should use up the rest.
                    GameRun::AdvanceClock(17500);
                });
            // The clock has only been moved; the game needs frames to act on it and redraw the bar
            // before both are read.
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    halfway = skip()->RemainingFraction();
                    barHalfway = barColumns(false);
                    barOutsideTheWord = barColumns(true);
                    GameRun::AdvanceClock(17500);
                });
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    // Read before the click, since a click that works takes the level and its
                    // button away.
                    delayedAtEnd = skip()->IsDelayed();
                    GameRun::ClickOn("skip");
                });
            scenario.WaitUntil([] { return NextPageButton() != nullptr; }, 60, "the outro conversation");
            scenario.Do(
                [&]
                {
                    // The outro's text is copied out before Exit, as the window cannot be asked
                    // once the game has ended.
                    afterSkip = static_cast<TText*>(FindOnTop("convTxt"))->GetText().c_str();
                    TPlatform::Exit(0);
                });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(delayedAtStart);
    EXPECT_EQ(afterEarlyClick, "fadeWindow") << "an early click is ignored";
    // The tolerance takes in the frames that ran besides the jump and so moved the fraction
    // slightly past the middle.
    EXPECT_NEAR(halfway, 0.5f, 0.05f);
    // Half of the 64 px bar, within its edge, under the word.
    EXPECT_NEAR(barHalfway, 32, 3);
    // The fill must stay under the word; one golden column left or right of it fails the test.
    EXPECT_EQ(barOutsideTheWord, 0);
    EXPECT_FALSE(delayedAtEnd);
    EXPECT_EQ(afterSkip, "The window is whole again; the wind stays out of the chapel tonight.");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

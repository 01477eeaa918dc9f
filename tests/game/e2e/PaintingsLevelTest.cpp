// The gallery from the main menu to the next level: quick misses lock the input until they wear
// off, the hint lamp shows both halves of a difference, every difference's "a" layer is pressed,
// and the reward screen comes once before the conversation and the photograph's level.
#include "core/render/PngCodec.h"
#include "core/ui/TText.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/CCursorSet.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIFxSprite.h"
#include "game/minigames/CSpotTheDifference.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/PaintingsPlay.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Turns the scenario's frame counts into milliseconds for the check on how long the lock lasts.
constexpr int kFrameMs = 16;
// On the wall between the two frames: no difference there.
constexpr int kWallX = 512;
constexpr int kWallY = 330;

// The pixels of the 100 x 100 square round the point.
std::vector<std::uint32_t> Around(const GameRun::Picture& screen, const PaintingsLayer& at)
{
    // Collects 10000 pixels row by row, from 50 left of and above the centre to 49 right of and
    // below it. Two results for the same layer can therefore be compared with == to see whether
    // that patch changed. The coordinates are not clipped, so the centre must lie far enough from
    // the screen's edges.
    std::vector<std::uint32_t> pixels;
    for (int y = at.centreY - 50; y < at.centreY + 50; ++y)
        for (int x = at.centreX - 50; x < at.centreX + 50; ++x)
            pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
    return pixels;
}

// The gallery's wall, as the scene's Background layer has it, matches the screen at the points.
bool WallShown(const GameRun::Picture& screen, const std::vector<std::pair<int, int>>& points)
{
    std::uint8_t* wall = nullptr;
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
    if (!LoadPng("::assets/find/paintings/split/Background.png", wall, width, height, alpha))
        return false;
    // The points index the wall and the screen with the same coordinates, so the picture must have
    // the size of the game's scene. With another size the loop stops before reading a pixel.
    bool same = width == 1024 && height == 768;
    for (const auto& [x, y] : points)
    {
        if (!same)
            break;
        const std::uint8_t* p = wall + (static_cast<std::size_t>(y) * width + x) * 4;
        // Builds the screen's form of the colour, alpha on top and then red, green and blue: the
        // picture's bytes 10, 20, 30 become 0xff0a141e. The match is exact, so the points must lie
        // where nothing covers or tints the wall.
        const std::uint32_t expected = 0xff000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
                                       (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        same = same && screen.pixels[static_cast<std::size_t>(y * screen.width + x)] == expected;
    }
    FreePngPixels(wall);
    return same;
}

// Finds the object by its name and asks for its state. A name that no object carries also answers
// false, the same as a difference not yet found.
bool Found(CSpotTheDifference* game, const char* name)
{
    for (const auto& object : game->GetObjects())
        if (object->GetName() == name)
            return object->IsFound();
    return false;
}

// Runs one game through misses, hint and ending in that order, as each stage builds on the last.
// The lock has to wear off before the lamp can be pressed, and the hint is checked while no
// difference has been found, so that the pair it must show is known.
TEST(PaintingsLevel, QuickMissesLockTheHintShowsAPairAndEveryDifferenceEndsInOneRewardScreen)
{
    // The expected places come from the layer data and not from numbers in the test, so clicks and
    // hint checks follow the scene when it is rearranged.
    const std::map<std::string, PaintingsLayer> layers = ReadPaintingsLayers();
    ASSERT_EQ(layers.size(), 11u) << "the Background and five pairs";
    GameRun game;
    std::string counterAtStart;
    bool wallShown = false;
    bool lockedAfterSeven = false;
    bool crossShown = false;
    bool pressWhileLockedMissed = false;
    int lastMissFrame = 0;
    int unlockFrame = 0;
    bool hintShowing = false;
    bool hintPressNoMiss = false;
    bool hintOnPair = false;
    bool sparklesOnPair = false;
    bool elsewhereUntouched = false;
    bool played = false;
    PaintingsPlayed seen;
    bool photoNext = false;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60,
                                    "the main menu"))
                return;
            // The level is opened for a player, so one is created while the main menu is up.
            scenario.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
            if (!OpenLevel(scenario, "scripts/levels/paintings.lua"))
                return;
            scenario.Do(
                [&]
                {
                    if (TWindow* counter = FindOnTop("remainingDiffs"))
                        counterAtStart = static_cast<TText*>(counter)->GetText().c_str();
                    // The wall, a painting's sky and the wainscot.
                    wallShown = WallShown(GameRun::ReadScreen(), {{30, 30}, {300, 200}, {700, 700}});
                });
            // Seven presses a frame apart take roughly 112 ms, well short of the 650 ms spell
            // after which misses wear off, so the count reaches 7 undiminished.
            for (int n = 0; n < 7; ++n)
            {
                scenario.Do([] { GameRun::ClickAt(kWallX, kWallY); });
                scenario.Wait(1);
            }
            scenario.Wait(1);
            scenario.Do(
                [&]
                {
                    CSpotTheDifference* paintings = FindPaintings();
                    // Three things must hold together: the game is there, its input is off, and
                    // the cursor set has counted each of the seven presses.
                    lockedAfterSeven = paintings && !paintings->IsInputEnabled() &&
                                       paintings->GetCursorSet()->clickCount == 7;
                    crossShown = paintings && paintings->GetMissMark()->IsAnimating();
                });
            // A real difference is pressed this time. Were the lock not working, it would be
            // found; instead it must stay unfound while the count goes from 7 to 8.
            const PaintingsLayer second = layers.at("pick-diff2a");
            scenario.Do([&] { GameRun::ClickAt(second.centreX, second.centreY); });
            // The wearing off is measured from this last press, since it adds a miss of its own.
            lastMissFrame = scenario.Frame();
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    CSpotTheDifference* paintings = FindPaintings();
                    pressWhileLockedMissed = paintings && !Found(paintings, "pick-diff2a") &&
                                             paintings->GetCursorSet()->clickCount == 8;
                });
            // The limit of 300 frames is about 4800 ms, ample for the two spells of some 650 ms
            // that are expected.
            scenario.WaitUntil([] { return FindPaintings() && FindPaintings()->IsInputEnabled(); }, 300,
                               "the misses wearing off");
            unlockFrame = scenario.Frame();

            GameRun::Picture before;
            // Has to be taken before the lamp is pressed, as the sparkles are recognised by what
            // they change from this picture.
            scenario.Do([&] { before = GameRun::ReadScreen(); });
            scenario.Do([] { GameRun::ClickOn("hintButton"); });
            // Lets the effects start and put some sparkles on the screen before it is read again.
            scenario.Wait(20);
            scenario.Do(
                [&]
                {
                    CSpotTheDifference* paintings = FindPaintings();
                    if (!paintings)
                        return;
                    hintShowing = paintings->IsHintShowing();
                    // The press on the lamp was the lamp's, not a miss.
                    hintPressNoMiss = paintings->GetCursorSet()->clickCount == 0 &&
                                      !paintings->GetMissMark()->IsAnimating();
                    // The two effects stand for the two halves: number 1 over the "a" layer,
                    // number 2 over the "b" layer. Their positions are cut to whole pixels to
                    // compare with the layers' centres.
                    const qlV3d first = paintings->GetHintEffect(1)->GetLocus();
                    const qlV3d second = paintings->GetHintEffect(2)->GetLocus();
                    // The first pair is the one expected because nothing has been found so far;
                    // the press on the second pair was refused under the lock.
                    hintOnPair = static_cast<int>(first.x) == layers.at("pick-diff1a").centreX &&
                                 static_cast<int>(first.y) == layers.at("pick-diff1a").centreY &&
                                 static_cast<int>(second.x) == layers.at("pick-diff1b").centreX &&
                                 static_cast<int>(second.y) == layers.at("pick-diff1b").centreY;
                    const GameRun::Picture after = GameRun::ReadScreen();
                    sparklesOnPair =
                        Around(after, layers.at("pick-diff1a")) != Around(before, layers.at("pick-diff1a")) &&
                        Around(after, layers.at("pick-diff1b")) != Around(before, layers.at("pick-diff1b"));
                    // The patch round a layer of another pair must stay the same to the pixel.
                    // This shows that the changes at the first pair come from the hint and not
                    // from the whole scene being redrawn differently.
                    elsewhereUntouched =
                        Around(after, layers.at("pick-diff4b")) == Around(before, layers.at("pick-diff4b"));
                });

            // Plays on from the state left by the misses and the hint, and fills in what was seen
            // at the level's end for the checks below.
            played = PlayPaintings(scenario, &seen);
            photoNext = scenario.WaitUntil([] { return FindOnTop("photo") != nullptr; }, 200,
                                           "the photograph's level");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        4000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(counterAtStart, "Differences 0 of 5");
    EXPECT_TRUE(wallShown) << "the gallery's wall is drawn behind the game";
    EXPECT_TRUE(lockedAfterSeven);
    EXPECT_TRUE(crossShown);
    EXPECT_TRUE(pressWhileLockedMissed) << "a press while locked is one more miss";
    // Eight misses wear off in two spells of more than 650 ms each after the last one.
    EXPECT_GT((unlockFrame - lastMissFrame) * kFrameMs, 2 * 650);
    EXPECT_TRUE(hintShowing);
    EXPECT_TRUE(hintPressNoMiss);
    EXPECT_TRUE(hintOnPair) << "the first difference not found, both halves";
    EXPECT_TRUE(sparklesOnPair);
    EXPECT_TRUE(elsewhereUntouched);
    EXPECT_TRUE(played);
    // Exactly one: none would mean that the level ended without its reward, two that the ending
    // ran again.
    EXPECT_EQ(seen.rewardScreens, 1);
    EXPECT_EQ(seen.outroPages,
              (std::vector<std::string>{
                  "Five lies, all found. Behind the false copy hangs my old photograph, torn to pieces."}));
    EXPECT_TRUE(photoNext);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// The candle on the wall between the two copies: its picture's foot stands at (512, 300).
constexpr int kCandleX = 512;
// The foot is the picture's lower end, so the candle is looked for mostly above this row.
constexpr int kCandleFoot = 300;

// Accepts each channel up to 11 away from 0xe8dcc0, so red may run from 221 to 243. The margin
// lets the candle's own shading pass.
bool IsWax(std::uint32_t pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xff), g = static_cast<int>((pixel >> 8) & 0xff),
              b = static_cast<int>(pixel & 0xff);
    return std::abs(r - 0xe8) < 12 && std::abs(g - 0xdc) < 12 && std::abs(b - 0xc0) < 12;
}

// Takes bright pixels from orange to yellow: red at least 240, green at least 112, blue at most
// 176. Wax has a blue of 181 or more, so no pixel counts as both.
bool IsFlame(std::uint32_t pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xff), g = static_cast<int>((pixel >> 8) & 0xff),
              b = static_cast<int>(pixel & 0xff);
    return r >= 0xf0 && g >= 0x70 && b <= 0xb0;
}

// The wax and flame pixels round the candle's place on the screen.
std::pair<int, int> CandlePixels(const GameRun::Picture& screen)
{
    // The area searched is 24 by 28 pixels, x from 500 to 523 and y from 276 to 303, which keeps
    // similar colours in the paintings on either side out of the count.
    int wax = 0, flame = 0;
    for (int y = kCandleFoot - 24; y < kCandleFoot + 4; ++y)
        for (int x = kCandleX - 12; x < kCandleX + 12; ++x)
        {
            const std::uint32_t pixel = screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
            wax += IsWax(pixel) ? 1 : 0;
            flame += IsFlame(pixel) ? 1 : 0;
        }
    return {wax, flame};
}

// Starts the gallery with two items already in the player's progress, which puts two more objects
// into the scene. They must not count as differences, neither in the counter at the start nor in
// deciding when the level ends. The candle is checked in the same run, before the pairs are
// pressed.
TEST(PaintingsLevel, WithTwoCarriedItemsTheFifthPairEndsTheGalleryUnderItsCandle)
{
    GameRun game;
    int restored = 0;
    std::string counterAtStart;
    int candleWax = 0;
    int candleFlame = 0;
    bool played = false;
    PaintingsPlayed seen;
    bool photoNext = false;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60,
                                    "the main menu"))
                return;
            scenario.Do(
                []
                {
                    GameRun::RunLua("CreateNewUser('Ada')");
                    // The lens glass and its frame taken in the workshop and never combined.
                    CGameApplication* app = GetGameApplication();
                    // The progress has to hold the items before the level is opened, since the
                    // scene's restored objects are counted as soon as it is.
                    app->GetProgress().inventory["find/workshop/glass"] = "inv-lens-glass";
                    app->GetProgress().inventory["find/workshop/glass-frame"] = "inv-lens-glass-frame";
                    app->SaveProgress();
                });
            if (!OpenLevel(scenario, "scripts/levels/paintings.lua"))
                return;
            scenario.Do(
                [&]
                {
                    CSpotTheDifference* paintings = FindPaintings();
                    if (!paintings)
                        return;
                    // Carried items are told from the level's own objects by their type; other
                    // objects fail the cast and add 0.
                    for (const auto& object : paintings->GetObjects())
                        restored += dynamic_cast<qlCRestoredInventoryObject*>(object.get()) ? 1 : 0;
                    if (TWindow* counter = FindOnTop("remainingDiffs"))
                        counterAtStart = static_cast<TText*>(counter)->GetText().c_str();
                });
            // Past the sparks the candle throws as it catches; then a flicker's worth of frames.
            scenario.Wait(330);
            // The flame changes from frame to frame, and a single picture might catch it small.
            // The highest count of 20 pictures is kept for wax and flame separately, so the two
            // may come from different frames.
            for (int frame = 0; frame < 20; ++frame)
            {
                scenario.Do(
                    [&]
                    {
                        const auto [wax, flame] = CandlePixels(GameRun::ReadScreen());
                        candleWax = std::max(candleWax, wax);
                        candleFlame = std::max(candleFlame, flame);
                    });
                scenario.Wait(1);
            }
            played = PlayPaintings(scenario, &seen);
            photoNext = scenario.WaitUntil([] { return FindOnTop("photo") != nullptr; }, 200,
                                           "the photograph's level");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        4000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(restored, 2) << "both carried items are in the scene";
    // The scene holds two objects more, yet the total must still read 5.
    EXPECT_EQ(counterAtStart, "Differences 0 of 5") << "carried items are no differences";
    EXPECT_GE(candleWax, 8) << "the candle stands on the wall";
    EXPECT_GE(candleFlame, 4) << "and burns";
    EXPECT_TRUE(played);
    // If the carried items counted towards the ending, the fifth pair would leave the level
    // unfinished and no reward screen would come.
    EXPECT_EQ(seen.rewardScreens, 1) << "the fifth pair ends the gallery";
    // The next level opening shows that the gallery was handed over fully, with the carried items
    // still in the player's progress at its start.
    EXPECT_TRUE(photoNext);
}

} // namespace
} // namespace HV50

// The picture mini-game levels of the demo, played from the main menu to their end: the lamp's
// clockwork (rotation chain), the sea chest (lock and key) and the keeper's photograph (jigsaw).
// Each opens in place of the demo level; the scenario reads where the pieces lie from the
// scene's manifest and plays with the mouse as the display delivers it.
#include "core/render/PngCodec.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CJigsaw.h"
#include "game/minigames/CMemoryGame.h"
#include "game/minigames/CTileRotateChain.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/ChestPlay.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/GearsPlay.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/PhotoPlay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace HV50
{
namespace
{

// Turns a difference in frames into milliseconds.
constexpr int kFrameMs = 16;

// Read as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAsset(const std::string& file)
{
    std::ifstream in("assets/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TModalWindow* TopModal()
{
    return TPlatform::GetInstance()->GetWindowManager()->GetTopModal();
}

// Null when no modal window is up, when it has no child of that name, or when the child is of
// another class than Game.
template <typename Game> Game* LevelWindow(const char* name)
{
    TModalWindow* top = TopModal();
    return top ? dynamic_cast<Game*>(top->FindChild(name, -1)) : nullptr;
}

CConversationWindow* Conversation()
{
    TModalWindow* top = TopModal();
    return top ? dynamic_cast<CConversationWindow*>(top->FindChild("Dialogue", -1)) : nullptr;
}

// The scene keeps ownership of the object returned; null if no object has the name.
qlCPickableObject* Layer(CPickableScene& scene, const std::string& name)
{
    for (const auto& object : scene.GetObjects())
        if (object->GetName() == name.c_str())
            return object.get();
    return nullptr;
}

// New game opens the level; the tutorial note and the intro conversation are read to their end.
template <typename Game> bool OpenLevel(GameRun::Scenario& scenario, const char* name)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    scenario.Do(
        []
        {
            // The player is made before New game is pressed, since without one the menu asks for a
            // name first.
            GameRun::RunLua("CreateNewUser('Ada')");
            GameRun::ClickOn("newGame");
        });
    bool there = false;
    // Up to 40 looks, 15 frames apart, so 600 frames at most. Each look presses one button at
    // most, which gives the window time to react before the next.
    for (int wait = 0; wait < 40 && !there; ++wait)
    {
        scenario.Wait(15);
        scenario.Do(
            [&]
            {
                // The order matters: the level counts as open only when neither the tutorial note
                // nor a conversation is on top, so the caller can start pressing pieces at once.
                if (GameRun::TopModalName() == "tutorialDialog")
                    GameRun::ClickOn("tutorialOk");
                else if (Conversation())
                    GameRun::ClickOn("convNext");
                else
                    there = LevelWindow<Game>(name) != nullptr;
            });
    }
    scenario.Do([&] { EXPECT_TRUE(there) << name << " is not on the screen:\n" << GameRun::TopModalTree(); });
    return there;
}

// Compares two frame numbers, one taken when PlayGears reports the puzzle solved and one from the
// first closing page. Both come from the same run, so their difference does not depend on how long
// the opening took.
TEST(PictureLevels, GearsTurnUprightAndTheOutroFollowsTwoSecondsAfter)
{
    GameRun game;
    // New game opens the harbour script, so giving that path the text of the gears script makes it
    // open this level instead.
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/gears.lua"));
    int solvedFrame = 0;
    int outroFrame = 0;
    int outros = 0;
    bool solved = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CTileRotateChain>(scenario, "gears"))
                return;
            LevelEnding ending;
            EXPECT_TRUE(PlayGears(scenario, &ending,
                                  [&]
                                  {
                                      solved = true;
                                      solvedFrame = scenario.Frame();
                                  }));
            outroFrame = ending.firstPageFrame;
            // Counts by name, so a closing conversation that was started twice shows as 2 and
            // fails the check for exactly one.
            outros = static_cast<int>(std::count(ending.conversations.begin(), ending.conversations.end(), "gears"));
            next = WaitForNextScreen(scenario, "gears");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(solved);
    EXPECT_EQ(outros, 1);
    // The gap must be more than 2000 ms: 125 frames make exactly 2000 and fail, 126 make 2016 and
    // pass.
    EXPECT_GT((outroFrame - solvedFrame) * kFrameMs, 2000);
    EXPECT_EQ(next, "hall");
}

// A pixel of padlock n's rim on the screen: its body's left edge, low on it.
std::uint32_t LockRimPixel(int n)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("chest");
    const SceneLayer* lock = FindSceneLayer(layers, "req-lock" + std::to_string(n));
    const GameRun::Picture screen = GameRun::ReadScreen();
    if (!lock || screen.pixels.empty())
        return 0;
    return screen.pixels[static_cast<std::size_t>(lock->centreY + 25) * screen.width + lock->centreX - 39];
}

// The padlock's shut edge as the scene draws it, and the red of its flash as it snaps shut.
constexpr std::uint32_t kShutRim = 0xff5a4020;

// Looks at red and green only. The shut rim has red 0x5a, or 90, well under the limit of 180, so
// the resting lock is not mistaken for a flash.
bool IsFlashRed(std::uint32_t colour)
{
    return ((colour >> 16) & 0xffu) > 180 && ((colour >> 8) & 0xffu) < 100;
}

// Makes the mistake first and then plays the level properly, so the same run shows both that a
// wrong key resets the chest and that it can still be solved afterwards.
TEST(PictureLevels, ChestKeysOpenTheirLocksInOrderAfterOneWrongDrop)
{
    GameRun game;
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/chest.lua"));
    bool keysHomeAfterFail = false;
    bool flashedShut = false;
    std::uint32_t shutAgain = 0;
    std::vector<std::size_t> animations;
    bool allUnlocked = false;
    bool rewarded = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CMemoryGame>(scenario, "chest"))
                return;
            // Key 1 opens its padlock; key 3 before key 2 is wrong, and the open padlock snaps
            // shut again, flashing red at its rim.
            DropKey(scenario, 1, 1);
            scenario.Wait(30);
            DropKey(scenario, 3, 3);
            // Samples every frame because the flash is brief. A single red frame is enough for
            // flashedShut, while shutAgain is overwritten each time and ends as the colour of the
            // last of the 90 frames, when the lock should be at rest.
            for (int frame = 0; frame < 90; ++frame)
            {
                scenario.Do(
                    [&]
                    {
                        const std::uint32_t rim = LockRimPixel(1);
                        flashedShut = flashedShut || IsFlashRed(rim);
                        shutAgain = rim;
                    });
                scenario.Wait(1);
            }
            scenario.Do(
                [&]
                {
                    CMemoryGame* chest = LevelWindow<CMemoryGame>("chest");
                    // Expecting 1 again means that the wrong drop also cancelled the correct first
                    // key, so PlayChest below has to begin with key 1.
                    keysHomeAfterFail = chest->GetNextNumber() == 1;
                    for (int n = 1; n <= 3; ++n)
                        keysHomeAfterFail =
                            keysHomeAfterFail &&
                            Layer(*chest, "pick-key" + std::to_string(n))->IsAtStartPosition();
                });
            LevelEnding ending;
            EXPECT_TRUE(PlayChest(scenario, &ending,
                                  [&](int n)
                                  {
                                      // The level stays while the last unlock animation plays.
                                      scenario.Do(
                                          [&]
                                          {
                                              CMemoryGame* chest = LevelWindow<CMemoryGame>("chest");
                                              // A fatal assertion returns from this inner lambda
                                              // only; the play routine goes on, and the missing
                                              // entry in animations then fails the comparison at
                                              // the end.
                                              ASSERT_NE(chest, nullptr)
                                                  << "the chest ended before key " << n << "'s unlock";
                                              // One entry for each key reported, so the list must
                                              // come out as 1, 2, 3: every unlock adds one
                                              // animation and none is lost or doubled.
                                              animations.push_back(chest->GetUnlockAnimCount());
                                              // Overwritten at each key, so the value checked at
                                              // the end is the one read after the last key.
                                              allUnlocked = chest->AllUnlocked();
                                          });
                                  }));
            rewarded = ending.rewardFrame >= 0;
            next = WaitForNextScreen(scenario, "chest");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(next, "workshop");
    EXPECT_TRUE(keysHomeAfterFail);
    EXPECT_TRUE(flashedShut) << "the wrong key shuts the open padlock without a sign";
    EXPECT_EQ(shutAgain, kShutRim) << std::hex << shutAgain << ": the padlock is not as it was before it opened";
    EXPECT_EQ(animations, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_TRUE(allUnlocked);
    EXPECT_TRUE(rewarded);
}

// The channels of a BGRA word.
int Channel(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xffu);
}

// Each colour channel must be within the tolerance on its own; alpha is ignored. With a tolerance
// of 12, 0x5a against 0x66 passes and against 0x67 does not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

// Uses the source picture as the reference for three checks: a scattered piece must differ from
// it, a placed piece must match it at its home, and the finished photograph must match it across a
// grid. Screen positions become picture positions by subtracting the photograph's corner.
TEST(PictureLevels, PhotoPiecesGoHomeUprightAndTheWholePictureShows)
{
    GameRun game;
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/photo.lua"));
    const std::vector<SceneLayer> manifest = ReadSceneLayers("photo");
    // Must stop the test here, because the corner computed below uses this layer without another
    // check.
    ASSERT_NE(FindSceneLayer(manifest, "pick-piece1"), nullptr);
    std::uint8_t* source = nullptr;
    std::uint32_t sourceWidth = 0, sourceHeight = 0;
    bool alpha = false;
    ASSERT_TRUE(LoadPng("::assets/find/photo/keeper.png", source, sourceWidth, sourceHeight, alpha));
    // Packs four bytes per pixel, blue first, into the layout of the screen's words, with alpha
    // forced to full. Bytes 0x10, 0x20, 0x30 become 0xff302010. It reads the buffer from LoadPng
    // directly, so that must stay allocated until the run is over.
    const auto sourceAt = [&](int x, int y)
    {
        const std::uint8_t* p = source + (static_cast<std::size_t>(y) * sourceWidth + x) * 4;
        return 0xff000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
               (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    };
    // The photograph's top-left corner on the screen: piece 1's home.
    const int left = FindSceneLayer(manifest, "pick-piece1")->centreX - 60;
    // If piece 1 were centred at (300, 200), the corner would be (240, 120), and a home at (420,
    // 200) would be compared with picture pixel (180, 80).
    const int top = FindSceneLayer(manifest, "pick-piece1")->centreY - 80;
    int greyBefore = 0;
    int colourAfter = 0;
    int matching = 0;
    int samples = 0;
    bool rewarded = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CJigsaw>(scenario, "photo"))
                return;
            int placed = 0;
            // Called by PlayPhoto twice for each take. Both calls compare with the same picture
            // pixel, the one at the piece's home; only the place read on the screen changes.
            const auto watch = [&](const PhotoPiece& piece, bool home)
            {
                if (!home)
                {
                    scenario.Do(
                        [&]
                        {
                            const GameRun::Picture screen = GameRun::ReadScreen();
                            const std::uint32_t shown =
                                screen.pixels[static_cast<std::size_t>(piece.y) * screen.width + piece.x];
                            // Counts a mismatch: the piece lying in the tray must not yet show the
                            // colour that the picture has at its home.
                            greyBefore += Near(shown, sourceAt(piece.homeX - left, piece.homeY - top), 12) ? 0 : 1;
                        });
                    return;
                }
                // Past the burst of sparks where the piece lands (under a second), before the
                // reward screen two seconds after the last piece.
                scenario.Wait(88);
                // The wait of 88 frames is 1408 ms, which falls between the end of the sparks and
                // the reward screen.
                scenario.Do(
                    [&]
                    {
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        const std::uint32_t shown =
                            screen.pixels[static_cast<std::size_t>(piece.homeY) * screen.width + piece.homeX];
                        colourAfter += Near(shown, sourceAt(piece.homeX - left, piece.homeY - top), 12) ? 1 : 0;
                    });
                // Counts drops, so the whole picture is compared once the sixth has been made,
                // while the level is still on the screen.
                if (++placed < 6)
                    return;
                scenario.Wait(3);
                scenario.Do(
                    [&]
                    {
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        // Samples every ninth pixel in both directions, starting 4 in from the
                        // edge. A width of 100 gives x = 4, 13, and so on to 94, which is 11
                        // columns.
                        for (std::uint32_t y = 4; y < sourceHeight; y += 9)
                            for (std::uint32_t x = 4; x < sourceWidth; x += 9)
                            {
                                ++samples;
                                const std::uint32_t shown =
                                    screen.pixels[static_cast<std::size_t>(top + y) * screen.width + left + x];
                                matching +=
                                    Near(shown, sourceAt(static_cast<int>(x), static_cast<int>(y)), 12) ? 1 : 0;
                            }
                    });
            };
            LevelEnding ending;
            EXPECT_TRUE(PlayPhoto(scenario, &ending, watch));
            rewarded = ending.rewardFrame >= 0;
            next = WaitForNextScreen(scenario, "photo");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    // Freed only after Run has returned, since the watch callback reads these pixels through
    // sourceAt during the run.
    FreePngPixels(source);
    EXPECT_EQ(code, 0) << game.Log();
    // Six pieces, one reading each. A piece that had to be taken twice would add a reading and
    // could push the count past 6, so this also expects each piece to stay at its first drop.
    EXPECT_EQ(greyBefore, 6) << "scattered pieces are grey";
    EXPECT_EQ(colourAfter, 6) << "placed pieces show their full colour";
    // Leaves room for a few pixels that differ, such as those at the seams. The limit is rounded
    // down: 1001 samples give 950, so 951 must match. With no samples the check is 0 > 0 and
    // fails, so a run that never reached the grid cannot pass.
    EXPECT_GT(matching, samples * 95 / 100) << matching << " of " << samples;
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(next, "lamproom");
}

} // namespace
} // namespace HV50

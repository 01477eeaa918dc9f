// The lamp room, the last level, from the menu to the end of the game: the framed lens carried
// in from the workshop waits on the bar, the dark lamp names what it needs, the lens goes in with
// its animation and the lamp lights, and then its beam shows over the sea; the watch cupboard's
// list, the outro, the end screen, and a menu that offers a new game only.
#include "core/ui/TText.h"
#include "core/ui/TWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LamproomPlay.h"
#include "tests/game/e2e/LevelScenario.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The lens's centre in the room: dark while the frame is empty, warm and bright once lit.
constexpr int kLensX = 730;
constexpr int kLensY = 310;

// A point on the lit lamp's beam out over the sea, on its middle line from the lens to the ferry.
constexpr int kBeamX = 500;
constexpr int kBeamY = 353;

std::uint32_t PixelAt(int x, int y)
{
    const GameRun::Picture screen = GameRun::ReadScreen();
    return screen.pixels.empty() ? 0 : screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
}

std::uint32_t LensPixel()
{
    return PixelAt(kLensX, kLensY);
}

std::uint32_t BeamPixel()
{
    return PixelAt(kBeamX, kBeamY);
}

int Brightness(std::uint32_t colour)
{
    return static_cast<int>((colour & 0xff) + ((colour >> 8) & 0xff) + ((colour >> 16) & 0xff)) / 3;
}

std::string TextOnTop(const char* name)
{
    TWindow* window = FindOnTop(name);
    return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window)->GetText().c_str() : "";
}

bool Shown(const char* name)
{
    TWindow* window = FindOnTop(name);
    return window && (window->GetFlags() & TWindow::FlagVisible) != 0;
}

bool LampFound()
{
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
            if (object->GetName() == "pre-frame-lamp")
                return object->IsFound();
    return false;
}

// From the main menu, a new player carries up what `carry` gives and opens the lamp room; true
// once its title shows.
bool OpenTheLampRoomCarrying(GameRun::Scenario& run, void (*carry)())
{
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 30, "the main menu"))
        return false;
    run.Do(
        [carry]
        {
            GameRun::RunLua("CreateNewUser('Ada')");
            carry();
            GameRun::RunLua("StartGame('scripts/levels/lamproom.lua')");
        });
    return run.WaitUntil([] { return Shown("title"); }, 200, "the level's title");
}

TEST(LamproomLevel, TheCarriedLensLightsTheLampAndTheGameEndsAtAMenuOfferingNewGameOnly)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/lamproom");
    ASSERT_FALSE(layers.empty()) << "no lamp room manifest";
    GameRun game;
    std::string title, hint, next;
    std::vector<std::string> bar, outro;
    std::uint32_t darkLens = 0, litLens = 0, finaleLens = 0;
    std::uint32_t darkBeam = 0, beamAsTheLensGoesIn = 0, litBeam = 0, finaleBeam = 0;
    bool litAtOnce = true;
    bool lockerDone = false;
    bool newGameShown = false, continueShown = true;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            // The title shows as the level opens.
            if (!OpenTheLampRoomCarrying(run, &CarryTheFramedLens))
                return;
            run.Do([&] { title = TextOnTop("title"); });
            if (!PageIntoTheLevel(run))
                return;
            run.Do([&] { bar = BarItemNames(); });
            // The lamp without the lens: what it needs.
            run.Do(
                [&]
                {
                    darkLens = LensPixel();
                    darkBeam = BeamPixel();
                });
            ClickLayer(run, layers, "pre-frame-lamp");
            if (!run.WaitUntil([] { return FindOnTop("hintDialogue") != nullptr; }, 30, "the lamp's hint"))
                return;
            run.Wait(10);
            run.Do([&] { hint = TextOnTop("description"); });
            run.Do([] { GameRun::ClickOn("hintClose"); });
            if (!run.WaitUntil([] { return FindOnTop("hintDialogue") == nullptr; }, 60, "the hint closed"))
                return;
            if (!HoldBarItem(run, bar.empty() ? "" : bar.front()) ||
                !ClickLayer(run, layers, "pre-frame-lamp"))
                return;
            run.Wait(2);
            run.Do(
                [&]
                {
                    litAtOnce = LampFound();
                    beamAsTheLensGoesIn = BeamPixel();
                });
            if (!run.WaitUntil(LampFound, 200, "the lamp alight"))
                return;
            run.Wait(5);
            run.Do(
                [&]
                {
                    litLens = LensPixel();
                    litBeam = BeamPixel();
                });
            lockerDone = SearchTheStormLocker(run);
            if (run.WaitUntil([] { return FindOnTop("convNext") != nullptr; }, 200, "the finale"))
                run.Do(
                    [&]
                    {
                        finaleLens = LensPixel();
                        finaleBeam = BeamPixel();
                    });
            outro = ReadTheOutro(run, next);
            run.Do([] { GameRun::ClickOn("backtomenu"); });
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 200, "the main menu"))
                return;
            run.Wait(5);
            run.Do(
                [&]
                {
                    newGameShown = Shown("newGame");
                    continueShown = Shown("continue");
                });
            run.Do([] { TPlatform::Exit(0); });
        },
        4000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(title, "The Lamp Room");
    EXPECT_EQ(bar, std::vector<std::string>{"inv-lens-glass-frame"});
    EXPECT_EQ(hint, "The lamp's lens frame is empty. Click the framed lens on your bar, then the lamp.");
    EXPECT_FALSE(litAtOnce) << "the lamp is done before its animation has played";
    EXPECT_LT(Brightness(darkLens), 40) << std::hex << darkLens;
    EXPECT_GT(Brightness(litLens), 180) << std::hex << litLens;
    EXPECT_TRUE(lockerDone);
    EXPECT_GT(Brightness(finaleLens), 180) << "the finale plays over the lit lamp: " << std::hex << finaleLens;
    // The beam over the sea shows once the lamp burns, not before, and the skipper sees it.
    EXPECT_EQ(beamAsTheLensGoesIn, darkBeam) << std::hex << beamAsTheLensGoesIn << " " << darkBeam;
    EXPECT_GT(Brightness(litBeam), Brightness(darkBeam) + 60) << std::hex << litBeam << " " << darkBeam;
    EXPECT_GT(Brightness(finaleBeam), Brightness(darkBeam) + 60) << std::hex << finaleBeam << " " << darkBeam;
    EXPECT_EQ(outro,
              (std::vector<std::string>{"I see your light! Bringing her in now. Thank you, lighthouse.",
                                        "The lamp burns again and the ferry is safe. You have earned your "
                                        "place up here.",
                                        "Then I will keep the watch tonight."}));
    EXPECT_EQ(next, "outro");
    EXPECT_TRUE(newGameShown);
    EXPECT_FALSE(continueShown);
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

// Carried up in two pieces, the lens's tip tells how to set the glass in its frame first.
TEST(LamproomLevel, TheLampsTipSpeaksOfTheLensInTwoPieces)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/lamproom");
    ASSERT_FALSE(layers.empty()) << "no lamp room manifest";
    GameRun game;
    std::vector<std::string> bar;
    std::string hint;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!OpenTheLampRoomCarrying(run, &CarryTheLensInTwoPieces) || !PageIntoTheLevel(run))
                return;
            run.Do([&] { bar = BarItemNames(); });
            ClickLayer(run, layers, "pre-frame-lamp");
            if (run.WaitUntil([] { return FindOnTop("hintDialogue") != nullptr; }, 30, "the lamp's hint"))
            {
                run.Wait(10);
                run.Do([&] { hint = TextOnTop("description"); });
            }
            run.Do([] { TPlatform::Exit(0); });
        },
        1000);
    EXPECT_EQ(code, 0) << game.Log();
    std::sort(bar.begin(), bar.end());
    EXPECT_EQ(bar, (std::vector<std::string>{"inv-lens-glass", "inv-lens-glass-frame"}));
    EXPECT_EQ(hint,
              "The lamp's lens frame is empty, and the lens on your bar is still in two pieces. Click the "
              "glass, then the frame, and bring the framed lens to the lamp.");
}

} // namespace
} // namespace HV50

// The levels with inventory items, from the menu to their end: the hall's act 1 (the new-item
// show, holding items, wrong tries, masks with their animation, the list mask opening the shelf)
// and a new engine on the same player folder showing what was carried and used.
#include "core/render/TTexture.h"
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "game/adventure/CInventoryRollover.h"
#include "game/adventure/CarriedItems.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/framework/qlIWindow.h"
#include "game/framework/qlCWindowKV.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/app/CGameApplication.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/HallPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/WorkshopPlay.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Reads the screen afresh on each call and picks the pixel at the layer's manifest point, row
// times width plus column: in a picture 1024 wide, point (10, 2) is pixel 2 * 1024 + 10 = 2058. A
// point past the right or bottom edge gives 0, so a before and after pair taken there compares
// equal and the "still shows" expectations fail instead of passing by accident.
std::uint32_t PixelAt(const ManifestLayer& layer)
{
    const GameRun::Picture screen = GameRun::ReadScreen();
    return layer.x < screen.width && layer.y < screen.height
               ? screen.pixels[static_cast<std::size_t>(layer.y) * screen.width + layer.x]
               : 0;
}

// The kind is checked before the cast because another sort of window may carry the same name. A
// window that is absent or no TText gives an empty string, which then fails the comparison with
// the expected sentence.
std::string TextOnTop(const char* name)
{
    TWindow* window = FindOnTop(name);
    return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window)->GetText().c_str() : "";
}

// "found", "open" or "missing" for the running scene's object of that name.
std::string FoundState(const char* name)
{
    qlCPickableObject* object = FindSceneObject(name);
    return !object ? "missing" : object->IsFound() ? "found" : "open";
}

// Tells what the cabinet's list mask still waits for. An absent object, or one of another type,
// gives "missing" rather than an empty string, because empty is the result the hall test expects
// once the last trigger is gone.
std::string CabinetTriggers()
{
    auto* mask = dynamic_cast<qlCPrerequisteListMaskObject*>(FindSceneObject("mmask-cabinet"));
    return mask ? mask->GetTriggers().c_str() : "missing";
}

// The player has to exist before the level is opened, so the two steps keep this order. The result
// is that of OpenLevel; callers stop the scenario when it is false.
bool StartHall(GameRun::Scenario& run)
{
    run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
    return OpenLevel(run, "scripts/levels/hall.lua");
}

// The scene's inventory and mask objects with their found flags, one line each.
std::string ItemStates()
{
    std::string states;
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
        {
            const std::string name = object->GetName().c_str();
            // With a start position of 0, rfind can match at the very beginning alone, so this is
            // a prefix test: "pre-oilcan-hinge" passes and "mmask-cabinet" does not. A used hinge
            // gives the line "pre-oilcan-hinge 1", the text the restart test searches for.
            if (name.rfind("inv-", 0) == 0 || name.rfind("pre-", 0) == 0)
                states += name + " " + std::to_string(object->IsFound()) + "\n";
        }
    return states;
}

// The scenario only gathers readings into the locals below, and the expectations compare them
// after the game has ended. A step that fails leaves the lambda early, so the readings after it
// keep their starting values.
TEST(InventoryLevels, HallActOneShowsTheNewItemUsesMasksAndOpensTheShelf)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    ASSERT_FALSE(layers.empty()) << "no hall manifest";
    // Layers are named here as in the manifest, with the "act1-" prefix; the running scene knows
    // the same objects without it, as "pre-oilcan-hinge" and "mmask-cabinet". Clicks and pixel
    // reads need the first form, FoundState and the bar the second.
    const ManifestLayer& hinge = *FindLayer(layers, "act1-pre-oilcan-hinge");
    const ManifestLayer& cabinet = *FindLayer(layers, "act1-mmask-cabinet");
    GameRun game;
    std::string popUpText, wrongTry, progress, nextScreen;
    int popUpInk = 0, popUpPictureWidth = 0, shownFrames = 0;
    std::size_t soundsBefore = 0, soundsAfter = 0;
    std::string ropeDuringShow, latchAfterWrongTry, hingeAtOnce;
    std::vector<std::string> barAfterOilCan, barInCupboard, barAfterHinge;
    int oilCanX = 0, oilCanY = 0;
    std::uint32_t hingeBefore = 0, hingeAfter = 0, cabinetBefore = 0, cabinetAfter = 0;
    // Starts as "unread" because an empty string is the expected final value of the second one; a
    // reading that never took place must not look like a cabinet with no triggers left.
    std::string triggersAfterHinge = "unread", triggersAfterLatch = "unread";
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!StartHall(run))
                return;
            // The oil can: the show presents it and ignores presses meanwhile.
            ClickLayer(run, layers, "act1-inv-oilcan");
            if (!run.WaitUntil([] { return FindOnTop("inventoryPopUp") != nullptr; }, 30, "the new-item show"))
                return;
            const int opened = run.Frame();
            // The show's text and picture are read 20 frames in, about 320 ms, well inside the
            // 2500 ms for which it stays up.
            run.Wait(20);
            run.Do(
                [&]
                {
                    popUpText = TextOnTop("description");
                    popUpInk = GameRun::InkWithin("image");
                    TWindow* image = FindOnTop("image");
                    if (image && image->IsKindOf(TImage::ClassId()) && static_cast<TImage*>(image)->GetTexture())
                        popUpPictureWidth = static_cast<int>(static_cast<TImage*>(image)->GetTexture()->GetWidth());
                });
            // This press falls while the show is open. The rope's state is read after the show has
            // closed, so a press that was merely delayed would be noticed too.
            ClickLayer(run, layers, "act1-inv-rope");
            if (!run.WaitUntil([] { return FindOnTop("inventoryPopUp") == nullptr; }, 200, "the show to close"))
                return;
            // At 16 ms a frame, 2500 ms is a little over 156 frames. The tolerance of 100 ms below
            // accepts 150 to 162 of them, which also covers the frame or so lost in noticing the
            // window open and close.
            shownFrames = run.Frame() - opened;
            run.Wait(5);
            run.Do(
                [&]
                {
                    ropeDuringShow = FoundState("inv-rope");
                    barAfterOilCan = BarItemNames();
                    if (SBarItem* item = FindBarItem("inv-oilcan"))
                    {
                        oilCanX = static_cast<int>(item->GetPosition().x);
                        oilCanY = static_cast<int>(item->GetPosition().y);
                    }
                });
            if (!EnterSubScene(run, layers, "act1-subH1-cupboard", 1))
                return;
            // Read before anything in the close-up is found, so the bar should still hold just
            // what was carried in.
            run.Do([&] { barInCupboard = BarItemNames(); });
            if (!FindTheListedObjects(run) || !BackInTheMainScene(run))
                return;
            // The oil can on the latch: the latch's own refusal.
            HoldBarItem(run, "inv-oilcan");
            ClickLayer(run, layers, "act1-pre-screwdriver-latch");
            run.Wait(10);
            // The refusal is read before its window is closed, since the text is gone with the
            // window. The try must not use up the oil can: it is taken from the bar again for the
            // hinge below.
            run.Do(
                [&]
                {
                    wrongTry = TextOnTop("description");
                    latchAfterWrongTry = FoundState("pre-screwdriver-latch");
                    GameRun::ClickOn("hintClose");
                });
            run.Wait(10);
            // The oil can on the hinge: it swings open before the mask counts as done.
            run.Do(
                [&]
                {
                    hingeBefore = PixelAt(hinge);
                    // Counted right before the oil can is used, so that the difference of one
                    // afterwards belongs to the hinge and not to sounds loaded earlier in the
                    // level.
                    soundsBefore = qlCAudioManagerKV::GetInstance()->GetNumLoaded();
                });
            HoldBarItem(run, "inv-oilcan");
            ClickLayer(run, layers, "act1-pre-oilcan-hinge");
            // Two frames are enough for the click to be handled but far too few for the animation
            // to end, so the hinge must still read "open" here. A longer wait could let it finish
            // and spoil that check.
            run.Wait(2);
            run.Do(
                [&]
                {
                    hingeAtOnce = FoundState("pre-oilcan-hinge");
                    soundsAfter = qlCAudioManagerKV::GetInstance()->GetNumLoaded();
                });
            if (!run.WaitUntil([] { return FoundState("pre-oilcan-hinge") == "found"; }, 120, "the hinge done"))
                return;
            // The pointer leaves the hinge, so that no cursor covers what is read there.
            run.Do([] { GameRun::Mouse(SDL_MOUSEMOTION, 5, 5); });
            run.Wait(5);
            run.Do(
                [&]
                {
                    hingeAfter = PixelAt(hinge);
                    barAfterHinge = BarItemNames();
                    // The cabinet's first reading is taken after the hinge and before the latch.
                    // Its picture should change with the second trigger, so the pair of readings
                    // brackets the latch alone.
                    cabinetBefore = PixelAt(cabinet);
                    triggersAfterHinge = CabinetTriggers();
                });
            // The latch is the last trigger on the cabinet's list: "latch" is left after the
            // hinge, nothing after this.
            if (!UseItemOnMask(run, layers, "inv-screwdriver", "act1-pre-screwdriver-latch"))
                return;
            run.Wait(5);
            run.Do(
                [&]
                {
                    cabinetAfter = PixelAt(cabinet);
                    triggersAfterLatch = CabinetTriggers();
                });
            // The rope, left open by the ignored press, is now really taken. The shelf comes after
            // both masks because the cabinet has to be out of the way first. The chain stops at
            // the first step that fails.
            if (!TakeItem(run, layers, "act1-inv-rope") || !EnterSubScene(run, layers, "act1-subH2-shelf", 2) ||
                !FindTheListedObjects(run) || !LeaveThroughTheOutro(run) ||
                !run.WaitUntil([] { return FindOnTop("flags") != nullptr; }, 200, "the flags"))
                return;
            run.Do(
                [&]
                {
                    // Progress and the next screen are copied out before the exit, while the
                    // application and its windows can still be asked.
                    progress = GetGameApplication()->GetProgress().levels["hall"].c_str();
                    nextScreen = GameRun::TopModalTree();
                    TPlatform::Exit(0);
                });
        },
        6000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(popUpText, "The keeper's oil can, still half full. Good for anything that squeaks or sticks.");
    EXPECT_GT(popUpInk, 200) << "the show's picture";
    EXPECT_EQ(popUpPictureWidth, 64) << "the oil can's picture from beside the hall's scene";
    EXPECT_EQ(ropeDuringShow, "open") << "a press went through the show";
    // One item shows for 2500 ms of game time (16 ms frames).
    EXPECT_NEAR(shownFrames * 16, 2500, 100);
    EXPECT_EQ(barAfterOilCan, std::vector<std::string>{"inv-oilcan"});
    EXPECT_EQ(barInCupboard, std::vector<std::string>{"inv-oilcan"}) << "the bar inside a close-up";
    EXPECT_EQ(oilCanX, 512);
    EXPECT_EQ(oilCanY, 713);
    EXPECT_EQ(wrongTry, "Oil will not turn a screw.");
    EXPECT_EQ(latchAfterWrongTry, "open");
    EXPECT_EQ(hingeAtOnce, "open") << "the hinge's animation did not hold the mask";
    EXPECT_NE(hingeAfter, hingeBefore) << "the hinge still shows";
    EXPECT_EQ(soundsAfter, soundsBefore + 1) << "the hinge's own sound, new to the level";
    EXPECT_EQ(barAfterHinge, std::vector<std::string>{"inv-screwdriver"});
    EXPECT_EQ(triggersAfterHinge, "latch");
    EXPECT_EQ(triggersAfterLatch, "");
    EXPECT_NE(cabinetAfter, cabinetBefore) << "the cabinet still shows";
    // Nothing left to do, the act finished in the shelf's close-up: the act token that reopens the
    // hall in act 2. Then the flags.
    EXPECT_EQ(progress.substr(0, 3), "c1 ") << progress;
    EXPECT_NE(nextScreen.find("flags"), std::string::npos) << nextScreen;
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

// The rollover's label, as the HUD last set it.
std::string RolloverText()
{
    // Each link from the HUD to the label's engine window may be absent, for instance while no
    // item is pointed at; each such case gives an empty string. The label is a framework window,
    // so its text is reached through the engine window behind it.
    CHiddenObjectGameGUI* hud = RunningHud();
    CInventoryRollover* rollover = hud ? hud->GetRollover() : nullptr;
    if (!rollover || !rollover->IsShown() || !rollover->GetWindow())
        return "";
    const auto label = rollover->GetWindow()->GetChild("rolloverTxt");
    TWindow* engine = label ? label->GetEngineWindow() : nullptr;
    return engine && engine->IsKindOf(TText::ClassId()) ? static_cast<TText*>(engine)->GetText().c_str() : "";
}

// Plays the hall first so that the rope arrives the way a player would bring it, through the flags
// and the menu, and then follows the items as they are used up, combined and carried on.
TEST(InventoryLevels, WorkshopRigsThePulleyWithTheCarriedRopeAndFramesTheLens)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/workshop");
    ASSERT_FALSE(layers.empty()) << "no workshop manifest";
    const ManifestLayer& crate = *FindLayer(layers, "mmask-crate");
    GameRun game;
    std::vector<std::string> barAtStart, barCombined;
    // The rope's entry starts as "unread" since the expected result is an empty string, meaning
    // that it is no longer carried.
    std::string picture, baseKey, rollover, nextScreen, carriedLens, carriedRope = "unread";
    std::uint32_t crateBefore = 0, crateAfter = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            // The hall's act 1 leaves the rope carried.
            if (!StartHall(run) || !PlayHallActOne(run) ||
                !run.WaitUntil([] { return FindOnTop("flags") != nullptr; }, 200, "the flags") ||
                !run.Wait(40) || !QuitToTheMenu(run) || !StartLevelFromTheMenu(run, "scripts/levels/workshop.lua"))
                return;
            run.Do(
                [&]
                {
                    barAtStart = BarItemNames();
                    crateBefore = PixelAt(crate);
                });
            if (!PlayWorkshopToTheFramedLens(run))
                return;
            run.Wait(5);
            // Declared outside the step because the pointer is moved in a later one.
            int x = 0;
            int y = 0;
            run.Do(
                [&]
                {
                    crateAfter = PixelAt(crate);
                    barCombined = BarItemNames();
                    CHiddenObjectGameGUI* hud = RunningHud();
                    // The lens and frame should have become a single item. With any other number
                    // the picture and key stay empty and the expectations on them fail.
                    if (hud && hud->GetBarItems().size() == 1)
                    {
                        const SBarItem& item = *hud->GetBarItems().front();
                        TString path, key;
                        item.object->GetInventoryImage(path, key);
                        picture = path.c_str();
                        baseKey = item.GetBaseKey().c_str();
                        x = static_cast<int>(item.GetPosition().x);
                        y = static_cast<int>(item.GetPosition().y);
                    }
                });
            run.Do([&] { GameRun::Mouse(SDL_MOUSEMOTION, x, y); });
            // The move and the reading are separate steps with frames between them, giving the HUD
            // time to set the rollover.
            run.Wait(3);
            run.Do([&] { rollover = RolloverText(); });
            run.Do([] { GameRun::Mouse(SDL_MOUSEMOTION, 500, 300); });
            if (!PlayWorkshopAfterTheFramedLens(run) || !run.WaitUntil([] { return FindOnTop("chart") != nullptr; }, 200, "the chart"))
                return;
            run.Do(
                [&]
                {
                    // Carried items are looked up by a key that differs from the bar's name: the
                    // bar shows "inv-lens-glass-frame", the key adds "combinedName", and the value
                    // found is "inv-lens-frame". An empty result, as expected for the rope, means
                    // nothing is carried under that key.
                    carriedLens = FindCarriedItem("inv-lens-glass-framecombinedName").c_str();
                    carriedRope = FindCarriedItem("find/hall/rope").c_str();
                    nextScreen = GameRun::TopModalTree();
                    TPlatform::Exit(0);
                });
        },
        9000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(barAtStart, std::vector<std::string>{"inv-rope"});
    EXPECT_NE(crateAfter, crateBefore) << "the crate still shows";
    // The clicked item stays, as the combined one.
    EXPECT_EQ(barCombined, std::vector<std::string>{"inv-lens-glass-frame"});
    EXPECT_EQ(picture, "find/workshop/frame");
    EXPECT_EQ(baseKey, "frame");
    EXPECT_EQ(rollover, "framed lens");
    // The framed lens goes on to the lamp room; the rope stays in the workshop.
    EXPECT_EQ(carriedLens, "inv-lens-frame");
    EXPECT_EQ(carriedRope, "");
    EXPECT_NE(nextScreen.find("chart"), std::string::npos) << nextScreen;
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

// Both runs use the same GameRun, so the second starts from the player folder the first left. The
// first stops in the middle of the act, to have a used mask, a carried item and an unfound one to
// compare.
TEST(InventoryLevels, ANewEngineOnThePlayerFolderShowsTheSameItemsAndUsedMasks)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    ASSERT_FALSE(layers.empty()) << "no hall manifest";
    GameRun game;
    std::string statesBefore, statesAfter;
    std::vector<std::string> barBefore, barAfter;
    const int first = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!StartHall(run) || !PlayHallToTheCupboard(run) ||
                !UseItemOnMask(run, layers, "inv-oilcan", "act1-pre-oilcan-hinge"))
                return;
            run.Do(
                [&]
                {
                    // Taken before leaving for the menu, because ItemStates needs a running scene
                    // and gives an empty string without one.
                    statesBefore = ItemStates();
                    barBefore = BarItemNames();
                });
            if (QuitToTheMenu(run))
                run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    // An assertion rather than an expectation: without a first run that ended properly there is no
    // saved state worth comparing.
    ASSERT_EQ(first, 0) << game.Log();
    const int second = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
                return;
            // No player is created this time; continuing has to bring back the one from the
            // folder.
            run.Do([] { GameRun::ClickOn("continue"); });
            // Either the scene or the how-to-play dialog may be on top first. If it is the dialog,
            // the next step closes it, so that the scene can be read.
            if (!run.WaitUntil([] { return RunningScene() != nullptr || FindOnTop("tutorialOk"); }, 200, "the hall"))
                return;
            run.Do(
                []
                {
                    if (FindOnTop("tutorialOk"))
                        GameRun::ClickOn("tutorialOk");
                });
            run.Wait(40);
            run.Do(
                [&]
                {
                    statesAfter = ItemStates();
                    barAfter = BarItemNames();
                    TPlatform::Exit(0);
                });
        },
        1500);
    EXPECT_EQ(second, 0) << game.Log();
    // The oil can used on the hinge, the screwdriver carried, the rope still to find.
    EXPECT_EQ(barBefore, std::vector<std::string>{"inv-screwdriver"});
    // Guards the comparison after it: two empty strings would be equal as well, so the first
    // reading must be shown to hold the used hinge.
    EXPECT_NE(statesBefore.find("pre-oilcan-hinge 1"), std::string::npos) << statesBefore;
    EXPECT_EQ(statesAfter, statesBefore);
    EXPECT_EQ(barAfter, barBefore);
}

} // namespace
} // namespace HV50

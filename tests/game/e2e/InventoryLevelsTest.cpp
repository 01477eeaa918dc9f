// The levels with inventory items, from the menu to their end: the hall's act 1 (the new-item
// show, holding items, wrong tries, masks with their animation, the list mask opening the shelf)
// and a new engine on the same player folder showing what was carried and used.
#include "core/ui/TText.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/HallPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::uint32_t PixelAt(const ManifestLayer& layer)
{
    const GameRun::Picture screen = GameRun::ReadScreen();
    return layer.x < screen.width && layer.y < screen.height
               ? screen.pixels[static_cast<std::size_t>(layer.y) * screen.width + layer.x]
               : 0;
}

std::string TextOnTop(const char* name)
{
    TWindow* window = FindOnTop(name);
    return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window)->GetText().c_str() : "";
}

bool StartHall(GameRun::Scenario& run)
{
    run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
    return OpenLevel(run, "scripts/levels/hall.lua");
}

// Escape, the pause dialog's Main menu, and the menu: the level window closes and saves.
bool QuitToTheMenu(GameRun::Scenario& run)
{
    run.Do([] { GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "pauseDialog"; }, 30, "the pause dialog"))
        return false;
    run.Do([] { GameRun::ClickOn("mainmenu"); });
    return run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 200, "the main menu");
}

// The scene's inventory and mask objects with their found flags, one line each.
std::string ItemStates()
{
    std::string states;
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
        {
            const std::string name = object->GetName().c_str();
            if (name.rfind("inv-", 0) == 0 || name.rfind("pre-", 0) == 0)
                states += name + " " + std::to_string(object->IsFound()) + "\n";
        }
    return states;
}

TEST(InventoryLevels, HallActOneShowsTheNewItemUsesMasksAndOpensTheShelf)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    ASSERT_FALSE(layers.empty()) << "no hall manifest";
    const ManifestLayer& hinge = *FindLayer(layers, "act1-pre-oilcan-hinge");
    const ManifestLayer& cabinet = *FindLayer(layers, "act1-mmask-cabinet");
    GameRun game;
    std::string popUpText, wrongTry, progress, nextScreen;
    int popUpInk = 0, shownFrames = 0;
    bool ropeTakenDuringShow = true, latchAfterWrongTry = true, hingeDoneAtOnce = true;
    std::vector<std::string> barAfterOilCan, barAfterHinge;
    int oilCanX = 0, oilCanY = 0;
    std::uint32_t hingeBefore = 0, hingeAfter = 0, cabinetBefore = 0, cabinetAfter = 0;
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
            run.Wait(20);
            run.Do(
                [&]
                {
                    popUpText = TextOnTop("description");
                    popUpInk = GameRun::InkWithin("image");
                });
            ClickLayer(run, layers, "act1-inv-rope");
            if (!run.WaitUntil([] { return FindOnTop("inventoryPopUp") == nullptr; }, 200, "the show to close"))
                return;
            shownFrames = run.Frame() - opened;
            run.Wait(5);
            run.Do(
                [&]
                {
                    ropeTakenDuringShow = FindSceneObject("inv-rope")->IsFound();
                    barAfterOilCan = BarItemNames();
                    if (SBarItem* item = FindBarItem("inv-oilcan"))
                    {
                        oilCanX = static_cast<int>(item->GetPosition().x);
                        oilCanY = static_cast<int>(item->GetPosition().y);
                    }
                });
            if (!EnterSubScene(run, layers, "act1-sub1-cupboard", 1) ||
                !TakeItem(run, layers, "act1-inv-screwdriver") ||
                !run.WaitUntil([] { return RunningScene()->GetSubScene() == 0; }, 60, "back from the cupboard"))
                return;
            // The oil can on the latch: the latch's own refusal.
            HoldBarItem(run, "inv-oilcan");
            ClickLayer(run, layers, "act1-pre-screwdriver-latch");
            run.Wait(10);
            run.Do(
                [&]
                {
                    wrongTry = TextOnTop("description");
                    latchAfterWrongTry = FindSceneObject("pre-screwdriver-latch")->IsFound();
                    GameRun::ClickOn("hintClose");
                });
            run.Wait(10);
            // The oil can on the hinge: it swings open before the mask counts as done.
            run.Do([&] { hingeBefore = PixelAt(hinge); });
            HoldBarItem(run, "inv-oilcan");
            ClickLayer(run, layers, "act1-pre-oilcan-hinge");
            run.Wait(2);
            run.Do([&] { hingeDoneAtOnce = FindSceneObject("pre-oilcan-hinge")->IsFound(); });
            if (!run.WaitUntil([] { return FindSceneObject("pre-oilcan-hinge")->IsFound(); }, 120, "the hinge done"))
                return;
            run.Wait(5);
            run.Do(
                [&]
                {
                    hingeAfter = PixelAt(hinge);
                    barAfterHinge = BarItemNames();
                    cabinetBefore = PixelAt(cabinet);
                    triggersAfterHinge =
                        static_cast<qlCPrerequisteListMaskObject*>(FindSceneObject("mmask-cabinet"))->GetTriggers().c_str();
                });
            if (!UseItemOnMask(run, "inv-screwdriver", "act1-pre-screwdriver-latch"))
                return;
            run.Wait(5);
            run.Do(
                [&]
                {
                    cabinetAfter = PixelAt(cabinet);
                    triggersAfterLatch =
                        static_cast<qlCPrerequisteListMaskObject*>(FindSceneObject("mmask-cabinet"))->GetTriggers().c_str();
                });
            if (!TakeItem(run, layers, "act1-inv-rope") || !EnterSubScene(run, layers, "act1-subH2-shelf", 2) ||
                !FindTheListedObjects(run, layers) || !LeaveThroughTheOutro(run))
                return;
            run.Do(
                [&]
                {
                    progress = GetGameApplication()->GetProgress().levels["hall"].c_str();
                    nextScreen = GameRun::TopModalTree();
                    TPlatform::Exit(0);
                });
        },
        6000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(popUpText, "The keeper's oil can, still half full. Good for anything that squeaks or sticks.");
    EXPECT_GT(popUpInk, 200) << "the show's picture";
    EXPECT_FALSE(ropeTakenDuringShow) << "a press went through the show";
    // One item shows for 2500 ms of game time (16 ms frames).
    EXPECT_NEAR(shownFrames * 16, 2500, 100);
    EXPECT_EQ(barAfterOilCan, std::vector<std::string>{"inv-oilcan"});
    EXPECT_EQ(oilCanX, 512);
    EXPECT_EQ(oilCanY, 713);
    EXPECT_EQ(wrongTry, "Oil will not turn a screw.");
    EXPECT_FALSE(latchAfterWrongTry);
    EXPECT_FALSE(hingeDoneAtOnce) << "the hinge's animation did not hold the mask";
    EXPECT_NE(hingeAfter, hingeBefore) << "the hinge still shows";
    EXPECT_EQ(barAfterHinge, std::vector<std::string>{"inv-screwdriver"});
    EXPECT_EQ(triggersAfterHinge, "latch");
    EXPECT_EQ(triggersAfterLatch, "");
    EXPECT_NE(cabinetAfter, cabinetBefore) << "the cabinet still shows";
    // Nothing left to do: the act token that reopens the hall in act 2, then the flags.
    EXPECT_EQ(progress.substr(0, 3), "h1 ") << progress;
    EXPECT_NE(nextScreen.find("flags"), std::string::npos) << nextScreen;
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

// The lighthouse hall in its second act, opened after act 1 is done (the player's saved progress
// holds act 1's end): the act's own intro plays; the brass key's card opens with the key's picture
// and text and closes again; the moth taken while the lamp recharges shortens the recharge; the
// lit doorway takes the player to the gallery without an outro and the hall's progress is saved.
// The storm locker is the act's hidden-object close-up.
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/CPlayerProgress.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/HallActTwoPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>
#include <set>

namespace HV50
{
namespace
{

// What the hall's act 1 leaves in the progress when it ends in its shelf's close-up.
constexpr char kActOneDone[] = "c1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd ";

// A player whose hall act 1 is done, then the hall opened as the level chain opens it: the intro's
// name read before it is paged, the how-to-play dialog closed, the fade-in waited out.
bool OpenTheHallInActTwo(GameRun::Scenario& run, std::string& intro)
{
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    run.Do(
        []
        {
            GameRun::RunLua("CreateNewUser('Ada')");
            CGameApplication* game = GetGameApplication();
            game->GetProgress().levels["hall"] = kActOneDone;
            game->SaveProgress();
            GameRun::RunLua("StartGame('scripts/levels/hall.lua')");
        });
    if (!run.WaitUntil([] { return FindOnTop("convNext") != nullptr; }, 200, "the act's intro"))
        return false;
    run.Do(
        [&]
        {
            TWindow* dialogue = FindOnTop("Dialogue");
            if (dialogue && dialogue->IsKindOf(CConversationWindow::ClassId()))
                intro = static_cast<CConversationWindow*>(dialogue)->GetConversationName().c_str();
        });
    if (!PageConversation(run))
        return false;
    if (run.WaitUntil([] { return FindOnTop("tutorialOk") != nullptr; }, 60, "the how-to-play dialog"))
        run.Do([] { GameRun::ClickOn("tutorialOk"); });
    return run.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && RunningScene(); }, 60, "the hall") &&
           run.Wait(40);
}

std::string TheHallsProgress()
{
    return GetGameApplication()->GetProgress().levels["hall"].c_str();
}

TEST(HallActTwo, TheIntroTheKeyCardTheMothAndTheExitToTheGallery)
{
    GameRun game;
    std::string intro;
    std::string act;
    bool stormPlaced = false;
    HallActTwoSeen seen;
    std::string progress;
    bool played = false;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!OpenTheHallInActTwo(run, intro))
                return;
            run.Do(
                [&]
                {
                    act = RunningScene()->GetActName().c_str();
                    const qlCPickableObject* storm = FindSceneObject("storm");
                    stormPlaced = storm && storm->IsActive() && storm->GetSprite();
                });
            played = PlayHallActTwo(run, &seen);
            run.Do(
                [&]
                {
                    progress = TheHallsProgress();
                    TPlatform::Exit(0);
                });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(played);
    EXPECT_EQ(intro, "hall-act2-pre");
    EXPECT_EQ(act, "act2");
    EXPECT_TRUE(stormPlaced) << "the storm's layer is not in the act";
    EXPECT_NE(seen.keyCardText.find("brass key"), std::string::npos) << seen.keyCardText;
    EXPECT_EQ(seen.keyCardImageWidth, 100);
    EXPECT_EQ(seen.keyCardImageHeight, 200);
    EXPECT_TRUE(seen.keyFoundAfterCard);
    EXPECT_TRUE(seen.bonusFound);
    EXPECT_EQ(seen.rechargeAfterBonus, 20000);
    EXPECT_EQ(seen.nextLevel, "scripts/levels/paintings.lua");
    EXPECT_FALSE(seen.outroShown);
    // Saved as the hall closed: act 2 under way, the key and the moth found.
    EXPECT_EQ(progress.rfind("2 ", 0), 0u) << progress;
    EXPECT_NE(progress.find("key-brass_key 1 1End"), std::string::npos) << progress;
    EXPECT_NE(progress.find("BNS-moth 1 1End"), std::string::npos) << progress;
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

TEST(HallActTwo, TheStormLockerIsAHiddenObjectCloseUpWithItsOwnDialogue)
{
    static const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    GameRun game;
    std::string intro;
    std::string dialogue;
    std::set<std::string> listed;
    bool back = false;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!OpenTheHallInActTwo(run, intro) || !ClickLayer(run, layers, "act2-subH3-locker") ||
                !run.WaitUntil([] { return RunningScene() && RunningScene()->GetSubScene() == 3; }, 30,
                               "the storm locker"))
                return;
            run.WaitUntil([] { return FindOnTop("Dialogue") != nullptr; }, 30, "the locker's dialogue");
            run.Do(
                [&]
                {
                    TWindow* window = FindOnTop("Dialogue");
                    if (window && window->IsKindOf(CConversationWindow::ClassId()))
                        dialogue = static_cast<CConversationWindow*>(window)->GetConversationName().c_str();
                    for (const auto& object : RunningScene()->GetObjects())
                        if (object->GetSubScene() == 3 && object->IsActive() && object->IsListItem())
                            listed.insert(object->GetListName().c_str());
                });
            if (!PageConversation(run) || !FindTheListedObjects(run, layers))
                return;
            // The key still lies on the stair: the act goes on in the main scene.
            back = BackInTheMainScene(run) && RunningScene()->GetActName() == "act2";
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(dialogue, "hall-sub3");
    // Five entries to find, chosen from the locker's nine kinds of thing.
    EXPECT_EQ(listed.size(), 5u);
    EXPECT_TRUE(back);
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

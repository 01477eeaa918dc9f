// The lighthouse hall in its second act, opened after act 1 is done (the player's saved progress
// holds act 1's end): the act's own intro plays; the ferry's telegram opens its card with its
// picture and text and closes again; the brass key goes onto the bar and unlocks the gallery door;
// the moth taken while the lamp recharges shortens the recharge; the lit doorway behind the door
// takes the player to the gallery without an outro and the hall's progress is saved.
// The storm locker is the act's hidden-object close-up; emptied, it ends the act with its closing
// line, also after act 1 has saved the whole hall as it left it.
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

// The hall opened as the level chain opens it, its progress as given (none: the hall is new): the
// intro's name read before it is paged, a new player's how-to-play dialog closed, the fade-in
// waited out.
bool OpenTheHallWith(GameRun::Scenario& run, const std::string& progress, std::string& intro)
{
    run.Do(
        [&]
        {
            CGameApplication* game = GetGameApplication();
            if (progress.empty())
                game->GetProgress().levels.erase("hall");
            else
                game->GetProgress().levels["hall"] = progress.c_str();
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
    return EnterTheLevel(run) &&
           run.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && RunningScene(); }, 60, "the hall") &&
           run.Wait(40);
}

// A new player whose hall act 1 is done, then the hall.
bool OpenTheHallInActTwo(GameRun::Scenario& run, std::string& intro)
{
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
    return OpenTheHallWith(run, kHallActOneDone, intro);
}

std::string TheHallsProgress()
{
    return GetGameApplication()->GetProgress().levels["hall"].c_str();
}

TEST(HallActTwo, TheIntroTheTelegramTheKeyTheMothAndTheExitToTheGallery)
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
            played = TakeTheKeyAndTheMoth(run, seen) && TakeTheStair(run, seen);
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
    EXPECT_NE(seen.keyCardText.find("ferry"), std::string::npos) << seen.keyCardText;
    EXPECT_EQ(seen.keyCardImageWidth, 172);
    EXPECT_EQ(seen.keyCardImageHeight, 200);
    EXPECT_TRUE(seen.keyFoundAfterCard);
    EXPECT_TRUE(seen.keyOnTheBar) << "the key's card promised a door it opens";
    EXPECT_NE(seen.doorTipWithTheKeyCarried.find("brass key on your bar"), std::string::npos)
        << "the door's tip with the key carried: " << seen.doorTipWithTheKeyCarried;
    EXPECT_TRUE(seen.doorOpened);
    EXPECT_TRUE(seen.bonusFound);
    EXPECT_EQ(seen.rechargeAfterBonus, 20000);
    EXPECT_EQ(seen.nextLevel, "scripts/levels/paintings.lua");
    EXPECT_FALSE(seen.outroShown);
    // Saved as the hall closed: act 2 under way, the telegram, the key's door and the moth found.
    EXPECT_EQ(progress.rfind("2 ", 0), 0u) << progress;
    EXPECT_NE(progress.find("key-telegram 1 1End"), std::string::npos) << progress;
    EXPECT_NE(progress.find("pre-brass_key 1 1End"), std::string::npos) << progress;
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
            if (!PageConversation(run) || !FindTheListedObjects(run))
                return;
            // The key still lies on the stair and the door is locked: the act goes on in the main scene.
            back = BackInTheMainScene(run) && RunningScene()->GetActName() == "act2";
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(dialogue, "hall-sub3");
    // Eight entries to find, every one of the locker's own kinds of thing.
    EXPECT_EQ(listed, (std::set<std::string>{"oilskin hat", "boots", "bottle", "gloves", "foghorn", "flare", "axe",
                                             "mallet"}));
    EXPECT_TRUE(back);
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

// Act 1 saved the hall with every object of act 2 in its records, left out of the play; the act
// that follows finds its locker's objects all the same and ends with its closing line.
TEST(HallActTwo, AfterActOnesSavesTheLockerIsEmptiedAndTheActEndsWithItsClosingLine)
{
    GameRun game;
    std::string intro;
    std::string actOneSaved;
    HallActTwoSeen seen;
    bool played = false;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
                return;
            run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
            if (!OpenTheHallWith(run, "", intro) || !QuitToTheMenu(run))
                return;
            run.Do([&] { actOneSaved = TheHallsProgress(); });
            // Act 1 finished in its shelf's close-up: the act token its end writes.
            const std::string actOneDone = "c1" + actOneSaved.substr(actOneSaved.find(' '));
            if (!OpenTheHallWith(run, actOneDone, intro))
                return;
            played = PlayHallActTwo(run, &seen);
            run.Do([] { TPlatform::Exit(0); });
        },
        4000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_NE(actOneSaved.find("pick-foghorn 0 0End"), std::string::npos) << actOneSaved;
    EXPECT_EQ(intro, "hall-act2-pre");
    EXPECT_TRUE(played);
    EXPECT_EQ(seen.nextLevel, "scripts/levels/paintings.lua");
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

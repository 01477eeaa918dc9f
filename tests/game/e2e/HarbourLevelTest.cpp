// The harbour from the main menu to its end: New Game opens it; after the intro the tutorial
// points at the crate and refuses other clicks; each close-up's find list is read from the window
// tree and every listed object clicked at the point its scene manifest gives; the close-ups return
// by themselves and the level ends with one outro and the fade.
#include "compat/DeviceFramework.h"
#include "compat/Window.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/HarbourPlay.h"
#include "tests/game/e2e/LevelScenario.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace HV50
{
namespace
{

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

// The running scene, looked up afresh at each call in the top modal window alone. Null when there
// is no modal window or the top one holds no scene, so pollers and callbacks test the result
// first.
CHiddenObjectGame* Game()
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild("hiddenObjectGame", -1) : nullptr;
    return window && window->IsKindOf(CHiddenObjectGame::ClassId()) ? static_cast<CHiddenObjectGame*>(window)
                                                                    : nullptr;
}

// Whether a window of that name is in the top modal window.
bool Shows(const char* windowName)
{
    TModalWindow* top = Windows().GetTopModal();
    return top && top->FindChild(windowName, -1);
}

// The label's box on the screen, from the window tree.
bool LabelRect(const std::string& text, int& left, int& top, int& right, int& bottom)
{
    // A line of the tree holds "(left,top,right,bottom) [text]". Parentheses in the text are
    // escaped so that they match literally: "boots (2)" is searched for as "boots \(2\)".
    const std::regex line(R"(\((\d+),(\d+),(\d+),(\d+)\) \[)" +
                          std::regex_replace(text, std::regex(R"([()])"), R"(\$&)") + R"(\])");
    std::smatch match;
    const std::string tree = GameRun::TopModalTree();
    // The four outputs are left unset on this path, so a caller may read them only after true.
    if (!std::regex_search(tree, match, line))
        return false;
    left = std::stoi(match[1]);
    top = std::stoi(match[2]);
    right = std::stoi(match[3]);
    bottom = std::stoi(match[4]);
    return true;
}

// Counts the pixels of the box near the colour.
int PixelsNear(const GameRun::Picture& screen, int left, int top, int right, int bottom, std::uint32_t colour)
{
    int count = 0;
    // The box is clipped to the screen, and its right and bottom edges are exclusive, so a box
    // partly or wholly outside never indexes past the pixels.
    for (int y = std::max(0, top); y < std::min(screen.height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(screen.width, right); ++x)
        {
            const std::uint32_t p = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
            bool near = true;
            // Compares the three low bytes one by one and leaves out the top byte. Each must
            // differ by less than 24: for 0x80, which is 128, the values 105 to 151 pass.
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(static_cast<int>((p >> shift) & 0xff) -
                                        static_cast<int>((colour >> shift) & 0xff)) < 24;
            count += near ? 1 : 0;
        }
    return count;
}

// Reads the whole screen for one pixel. A point past the right or bottom edge gives 0; the
// coordinates must not be negative, as the lower bounds are not tested.
std::uint32_t PixelAt(int x, int y)
{
    const GameRun::Picture screen = GameRun::ReadScreen();
    return x < screen.width && y < screen.height
               ? screen.pixels[static_cast<std::size_t>(y) * screen.width + x]
               : 0;
}

// From the menu into the harbour and through its intro and its how-to-play dialog, then into the
// crate, with its dialogue read. False when the way is blocked.
bool ReachTheCrate(GameRun::Scenario& run, HarbourWatch& watch, std::string& failure)
{
    run.Wait(3);
    run.Do(
        []
        {
            GameRun::RunLua("CreateNewUser('Ada')");
            GameRun::ClickOn("newGame");
        });
    if (!run.WaitUntil([] { return Game() != nullptr; }, 200, "the harbour"))
        return false;
    run.Wait(30);
    ReadConversation(run, watch.conversations);
    // The dialog is clicked away if it comes up in time; if it does not, the way goes on and the
    // function can still return true.
    if (run.WaitUntil([] { return Shows("tutorialOk"); }, 60, "the how-to-play dialog"))
        run.Do([] { GameRun::ClickOn("tutorialOk"); });
    // Only stored here; HarbourToTheCrate calls it after its wait for the tutorial, right before
    // it clicks the crate. It runs after this function has returned, so it may use what the
    // parameters refer to but no local of this function, and the caller's run and failure must
    // outlive the watch.
    watch.beforeCrate = [&](bool tutorialStep)
    {
        // The notice board's tip is refused while the step points at the crate.
        const std::vector<SceneLayer> layers = ReadSceneLayers("harbour");
        const SceneLayer* board = FindSceneLayer(layers, "msg-noticeboard");
        run.Do(
            [&]
            {
                if (!tutorialStep)
                    failure += "no tutorial step points at the crate\n";
                GameRun::ClickAt(board->clickX, board->clickY);
            });
        // Gives a tip that was let through the time to open; looking at once could miss it and
        // pass wrongly.
        run.Wait(10);
        run.Do(
            [&]
            {
                if (Shows("hintDialogue"))
                    failure += "the tutorial let a click elsewhere through\n";
            });
    };
    // At this point the harbour's intro is read and the callback is set, with the main scene still
    // showing. The crate itself is entered by HarbourToTheCrate, which both tests reach next.
    return true;
}

// Plays the whole level through PlayHarbour and hangs its checks on the watch's callbacks. What
// goes wrong on the way is appended to one failure text, so a single run can report several
// faults; the expectations follow once the game has ended.
TEST(HarbourLevel, NewGamePlaysTheHarbourToItsOutro)
{
    ASSERT_FALSE(ReadSceneLayers("harbour").empty()) << "no harbour manifest";
    GameRun game;
    std::vector<std::string> conversations;
    std::string failure;
    std::string progress;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            HarbourWatch watch;
            watch.conversations = &conversations;
            if (!ReachTheCrate(run, watch, failure))
                return;
            watch.listed = [&](int subScene, const std::vector<std::string>& labels)
            {
                if (labels.size() != 8)
                    failure += "close-up " + std::to_string(subScene) + " lists " + std::to_string(labels.size()) +
                               " labels\n";
            };
            // Shared by the next two callbacks: the pixel under the click point and the close-up
            // it was in, noted before each click and compared after it. PlayHarbour must therefore
            // call them in pairs, one layer at a time.
            std::uint32_t before = 0;
            int subScene = 0;
            watch.beforeClick = [&](const SceneLayer& layer)
            {
                run.Do(
                    [&]
                    {
                        before = PixelAt(layer.clickX, layer.clickY);
                        subScene = Game() ? Game()->GetSubScene() : -1;
                    });
            };
            watch.afterClick = [&](const SceneLayer& layer)
            {
                run.Do(
                    [&]
                    {
                        // An unchanged pixel means the object is still drawn. The last find closes
                        // the close-up and brings another picture, so the pixel counts only while
                        // the sub-scene is the one noted before the click.
                        if (Game() && Game()->GetSubScene() == subScene && PixelAt(layer.clickX, layer.clickY) == before)
                            failure += layer.name + " is still there\n";
                    });
            };
            watch.afterLabel = [&](const std::string& label, bool last)
            {
                // After the last label the close-up is on its way out, so its list may no longer
                // be there to look at.
                if (last)
                    return;
                // Found: the label turns grey (while the close-up lasts), the objects are gone.
                run.Do(
                    [&]
                    {
                        int left, top, right, bottom;
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        if (!LabelRect(label, left, top, right, bottom))
                            failure += "no label " + label + "\n";
                        else if (PixelsNear(screen, left, top, right, bottom, 0xff808080) == 0 ||
                                 PixelsNear(screen, left, top, right, bottom, 0xffffe600) != 0)
                            failure += "label " + label + " is not grey\n";
                    });
            };
            // Saved on the way in: the crate's seeded choice, its finds and its dialogue.
            watch.intoTheBoat = [&]
            { run.Do([&] { progress = GetGameApplication()->GetProgress().levels["harbour"].c_str(); }); };
            // The conversations met while leaving are collected apart from the watch's and
            // appended after them, which keeps the whole list in the order of play.
            LevelEnding ending;
            if (!PlayHarbour(run, watch, &ending))
                failure += "the harbour was not played to its end\n";
            conversations.insert(conversations.end(), ending.conversations.begin(), ending.conversations.end());
            next = WaitForNextScreen(run, "harbour");
            // Reached also when PlayHarbour has failed, so the game still closes with code 0 and
            // the failure text tells what went wrong.
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(failure, "");
    // The crate kept all eight of its own things for its list, and its opened picture waits under
    // it; the straw, the rest of the clutter and the decoys are kept as they are.
    EXPECT_EQ(
        progress,
        "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd Background 1 0End opened 1 0End "
        "moored 1 0End subH1-crate 0 1End subH2-boat 1 0End msg-noticeboard 1 0End tut-subH-crate 0 1End "
        "tutS-hint-button 1 0End BNS-gull 1 0End Background 1 0End lantern 1 0End compass 1 0End "
        "plumbbob 1 0End setsquare 1 0End ruler 1 0End watch 1 0End flask 1 0End inkwell 1 0End "
        "candle 1 0End hook 1 0End bottle 1 0End flare 1 0End dividers 1 0End bell 1 0End whistle 1 0End "
        "mallet 1 0End pick-wick 1 1End pick-scissors 1 1End pick-chimney 1 1End pick-matchbox 1 1End "
        "pick-spanner 1 1End pick-funnel 1 1End pick-pliers 1 1End pick-brush 1 1End shadow 1 0End "
        "straw 1 0End straw 1 0End straw 1 0End straw 1 0End straw 1 0End straw 1 0End straw 1 0End "
        "boards 1 0End sack 1 0End sub0-back 1 0End Background 1 0End glove 1 0End boots 1 0End "
        "souwester 1 0End lantern 1 0End compass 1 0End pipe 1 0End flask 1 0End mallet 1 0End axe 1 0End "
        "foghorn 1 0End flare 1 0End mug 1 0End scissors 1 0End whistle 1 0End bottle 1 0End ruler 1 0End "
        "pick-anchor 1 0End pick-spyglass 1 0End pick-life_ring 1 0End pick-bucket 1 0End pick-hook 1 0End "
        "pick-fish 1 0End pick-float 1 0End pick-oar 1 0End shadow 1 0End net 1 0End net 1 0End "
        "rope 1 0End sack 1 0End drape 1 0End boxes 1 0End rope 1 0End sub0-back 1 0End "
        "subSceneDialogue 1 End ")
        << "the progress text on the way into the boat";
    // The comparison covers order and number as well as names, so an outro shown twice or a
    // close-up's dialogue left out fails here.
    EXPECT_EQ(conversations,
              (std::vector<std::string>{"harbour-pre", "harbour-sub1", "harbour-sub2", "harbour"}));
    EXPECT_EQ(next, "shells");
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

// The objects of the scene with their state, one line each.
std::string ObjectStates()
{
    // A line reads name, active, found: "straw 1 0" is an active object not yet found. The text
    // stays empty when no scene is on top.
    std::string states;
    if (CHiddenObjectGame* game = Game())
        for (const auto& object : game->GetObjects())
            states += std::string(object->GetName().c_str()) + " " + std::to_string(object->IsActive()) +
                      " " + std::to_string(object->IsFound()) + "\n";
    return states;
}

// Enters the crate without clicking any of its objects, records its state, simulates a lost device
// and records the state again. The two records must agree although the scene's objects have been
// rebuilt.
TEST(HarbourLevel, ALostDeviceInsideTheCrateKeepsItsObjectsListAndPicture)
{
    ASSERT_FALSE(ReadSceneLayers("harbour").empty()) << "no harbour manifest";
    GameRun game;
    std::vector<std::string> conversations;
    std::string failure;
    std::string statesBefore, statesAfter;
    std::vector<std::string> labelsBefore, labelsAfter;
    GameRun::Picture before, after;
    // Addresses kept for comparison alone. The first object may be gone after the device loss, so
    // neither pointer may be dereferenced.
    const void* firstBefore = nullptr;
    const void* rebuiltFirst = nullptr;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            HarbourWatch watch;
            watch.conversations = &conversations;
            // HarbourToTheCrate also runs the callback set by ReachTheCrate, so the tutorial's
            // checks land in this test's failure text too.
            if (!ReachTheCrate(run, watch, failure) || !HarbourToTheCrate(run, watch))
                return;
            run.Wait(30);
            run.Do(
                [&]
                {
                    statesBefore = ObjectStates();
                    firstBefore = Game()->GetObjects().front().get();
                    labelsBefore = HarbourListLabels();
                    before = GameRun::ReadScreen();
                    // Comes last in this step, so the states, labels and picture above all belong
                    // to the scene before the loss.
                    DeviceFramework::Instance().SimulateDeviceLoss();
                });
            // Leaves the game frames in which to handle the loss and draw again before the second
            // record is taken.
            run.Wait(30);
            run.Do(
                [&]
                {
                    statesAfter = ObjectStates();
                    rebuiltFirst = Game()->GetObjects().front().get();
                    labelsAfter = HarbourListLabels();
                    after = GameRun::ReadScreen();
                    TPlatform::Exit(0);
                });
        },
        1500);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(failure, "");
    // Without this, two empty lists would count as equal and the next check would prove nothing.
    EXPECT_FALSE(labelsBefore.empty());
    EXPECT_EQ(labelsAfter, labelsBefore);
    EXPECT_EQ(statesAfter, statesBefore);
    // The loop below indexes both pictures with one offset worked out from the first, so their
    // sizes must match before it starts.
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    ASSERT_FALSE(before.pixels.empty());
    // The back button's marker twinkles; everything else is as it was.
    int differing = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * before.width + x;
            // The corner left out is x below 200 together with y above 520: the pixel at (199,521)
            // is skipped, while (200,521) and (199,520) are compared.
            if (!(x < 200 && y > 520) && before.pixels[at] != after.pixels[at])
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Shows that the loss really took place; had nothing happened, the unchanged picture, list and
    // states would pass just as well.
    EXPECT_NE(game.Log().find("DEVICELOST"), std::string::npos) << game.Log();
    EXPECT_NE(rebuiltFirst, firstBefore) << "the scene's objects were made anew";
}

} // namespace
} // namespace HV50

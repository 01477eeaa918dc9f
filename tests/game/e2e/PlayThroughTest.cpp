// The whole game on a fresh player folder, as a player meets it: the first start makes a player
// through the menu's own windows, New game opens the first level, and every level of the story is
// played in its order through its play routine, every act to its closing line, across the
// hand-overs, to the game's end screen and the menu after it. On the way: a save and a resume on a
// new engine, a lost device, the progress text at save points and the hint lamp in every
// hidden-object scene. The mixed sound is recorded all the way: it never clips, and the end screen
// and the menu after it are heard. Every page of every conversation is watched as it shows: each
// conversation a level names shows all its lines, in order, and none asks for what the bar shows
// done. The gallery door's tip, with its key carried, says to use it.
#include "compat/DeviceFramework.h"
#include "core/ui/TText.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/ChartPlay.h"
#include "tests/game/e2e/ChestPlay.h"
#include "tests/game/e2e/ConversationLines.h"
#include "tests/game/e2e/DoorPuzzlePlay.h"
#include "tests/game/e2e/FlagsPlay.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/GearsPlay.h"
#include "tests/game/e2e/HallActTwoPlay.h"
#include "tests/game/e2e/HallPlay.h"
#include "tests/game/e2e/HarbourPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LamproomPlay.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/MixRecording.h"
#include "tests/game/e2e/MosaicPlay.h"
#include "tests/game/e2e/PaintingsPlay.h"
#include "tests/game/e2e/PhotoPlay.h"
#include "tests/game/e2e/ShellsPlay.h"
#include "tests/game/e2e/WorkshopPlay.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace HV50
{
namespace
{

// The hint lamp recharges in 25 s of the run's clock.
constexpr std::uint32_t kHintRechargeMilliseconds = 25000;

// What the whole run notices on its way, said once at the end.
struct Findings
{
    std::string failures;
    std::vector<std::string> levelsPlayed;

    void Fail(const std::string& what) { failures += what + "\n"; }
};

// No window on the screen may show the string table's mark of a missing text.
void CheckTheScreen(GameRun::Scenario& scenario, Findings& findings, const std::string& where)
{
    std::string tree;
    scenario.Do([&] { tree = GameRun::TopModalTree(); });
    if (tree.find("#####") != std::string::npos)
        findings.Fail(where + " shows a missing text:\n" + tree);
}

// The first start: New game asks a first name in the chooser, whose OK starts the game with it.
bool MakeAPlayerAndStart(GameRun::Scenario& scenario, Findings& findings)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    scenario.Do([] { GameRun::ClickOn("newGame"); });
    if (!scenario.WaitUntil([] { return FindOnTop("newname") != nullptr; }, 30, "the name question"))
        return false;
    CheckTheScreen(scenario, findings, "the name question");
    scenario.Do([] { GameRun::TypeText("Ada"); });
    scenario.Wait(2);
    scenario.Do([] { GameRun::ClickOn("newok"); });
    scenario.Wait(3);
    bool stillAsking = false;
    scenario.Do([&] { stillAsking = FindOnTop("newname") != nullptr; });
    if (stillAsking)
        findings.Fail("the chooser stayed open after OK");
    std::string player;
    scenario.Do([&] { player = GetGameApplication()->GetCurrentUserName().c_str(); });
    if (player != "Ada")
        findings.Fail("the chooser started the game for \"" + player + "\"");
    return true;
}

// The hint lamp, lit (the clock is moved on past its recharge if need be), shows something still
// to find in the scene.
void HintFindsSomething(GameRun::Scenario& scenario, Findings& findings, const std::string& where)
{
    const auto lit = []
    {
        TWindow* lamp = FindOnTop("hintButton");
        return lamp && (lamp->GetFlags() & TWindow::FlagEnabled) != 0;
    };
    bool ready = false;
    scenario.Do(
        [&]
        {
            ready = lit();
            if (!ready)
                GameRun::AdvanceClock(kHintRechargeMilliseconds);
        });
    if (!ready && !scenario.WaitUntil(lit, 10, "the hint lamp lit in " + where))
        return;
    scenario.Do([] { GameRun::ClickOn("hintButton"); });
    scenario.Wait(2);
    scenario.Do(
        [&]
        {
            CHiddenObjectGame* scene = RunningScene();
            const CHintState* hints = scene ? scene->GetHintState() : nullptr;
            if (!hints || hints->GetHinted().empty())
                return findings.Fail("the hint lamp shows nothing in " + where);
            const qlCPickableObject* target = hints->GetHinted().back();
            if (target->IsFound() || !target->IsEnabled())
                findings.Fail("the hint lamp shows " + std::string(target->GetName().c_str()) +
                              ", which is not to find, in " + where);
        });
}

// Each conversation page as it shows: one that asks for the glass to be set in its frame while the
// bar holds no glass apart asks for what the player has done already.
struct StillToDo
{
    std::string pageOnShow;

    void Watch(Findings& findings)
    {
        CConversationWindow* conversation = OpenConversation();
        TWindow* text = conversation ? conversation->FindChild("convTxt", -1) : nullptr;
        const std::string page =
            text && text->IsKindOf(TText::ClassId()) ? static_cast<TText*>(text)->GetText().c_str() : "";
        if (page == pageOnShow)
            return;
        pageOnShow = page;
        const std::vector<std::string> bar = BarItemNames();
        if (page.find("glass on your bar") != std::string::npos &&
            std::find(bar.begin(), bar.end(), "inv-lens-glass") == bar.end())
            findings.Fail("a page asks for the framing done already: " + page);
    }
};

std::string Progress(const std::string& level)
{
    return GetGameApplication()->GetProgress().levels[level.c_str()].c_str();
}

// The harbour, with the hint lamp tried in its boat.
bool PlayTheHarbour(GameRun::Scenario& scenario, Findings& findings)
{
    HarbourWatch watch;
    watch.listed = [&](int subScene, const std::vector<std::string>&)
    {
        if (subScene == 2)
            HintFindsSomething(scenario, findings, "the harbour's boat");
    };
    return PlayHarbour(scenario, watch);
}

// A level of the story: its level name as the game window knows it, and how it is played from its
// faded-in start to its hand-over.
struct StoryLevel
{
    std::string name;
    std::function<bool(GameRun::Scenario&, Findings&)> play;
};

// A puzzle played by its routine: it ends as every puzzle does, "Well done!" on the screen first
// and its closing lines after it.
std::function<bool(GameRun::Scenario&, Findings&)>
Puzzle(const std::string& name, const std::function<bool(GameRun::Scenario&, LevelEnding*)>& play)
{
    return [=](GameRun::Scenario& scenario, Findings& findings)
    {
        LevelEnding ending;
        if (!play(scenario, &ending))
            return false;
        if (ending.rewardFrame < 0 || ending.firstPageFrame < ending.rewardFrame)
            findings.Fail(name + " ended without \"Well done!\" before its closing lines");
        return true;
    };
}

// Plays the levels in turn, each entered from the hand-over of the one before. A level already open
// (a resumed one) is finished first by its own routine.
bool PlayLevels(GameRun::Scenario& scenario, Findings& findings, const std::vector<StoryLevel>& levels,
                const std::function<bool(GameRun::Scenario&)>& finishTheOpenLevel = {})
{
    if (finishTheOpenLevel)
    {
        std::string playing;
        scenario.Do([&] { playing = PlayingLevel(); });
        if (!finishTheOpenLevel(scenario))
        {
            findings.Fail("the resumed " + playing + " was not played to its end");
            return false;
        }
        findings.levelsPlayed.push_back(playing);
    }
    for (const StoryLevel& level : levels)
    {
        if (!EnterTheLevel(scenario))
            return false;
        std::string playing;
        scenario.Do([&] { playing = PlayingLevel(); });
        if (playing != level.name)
        {
            findings.Fail("the story opened " + playing + " where " + level.name + " comes");
            return false;
        }
        CheckTheScreen(scenario, findings, level.name);
        if (!level.play(scenario, findings))
        {
            findings.Fail(level.name + " was not played to its end");
            return false;
        }
        findings.levelsPlayed.push_back(level.name);
    }
    return true;
}

// Waits until the screen on show is heard: its music, from a moment after it showed.
bool Heard(GameRun::Scenario& scenario, const MixRecording& sound, const std::string& what)
{
    std::size_t shown = 0;
    scenario.Do([&] { shown = sound.Frames(); });
    return scenario.WaitUntil([&] { return sound.HeardFrom(shown + MixRecording::kSettleFrames); }, 3000,
                              "the sound of " + what);
}

// The game's end screen after the last level, its button, and the menu after it, each heard: a
// finished game offers New game only.
void EndScreenThenMenu(GameRun::Scenario& scenario, Findings& findings, const MixRecording& sound)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "outro"; }, 300, "the game's end screen"))
        return;
    CheckTheScreen(scenario, findings, "the end screen");
    if (!Heard(scenario, sound, "the end screen"))
        findings.Fail("the end screen is silent");
    scenario.Wait(30);
    scenario.Do([] { GameRun::ClickOn("backtomenu"); });
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the menu after the end"))
        return;
    if (!Heard(scenario, sound, "the menu after the end"))
        findings.Fail("the menu after the end is silent");
    scenario.Wait(3);
    scenario.Do(
        [&]
        {
            const auto shown = [](const char* name)
            {
                TWindow* button = FindOnTop(name);
                return button && (button->GetFlags() & TWindow::FlagVisible) != 0;
            };
            if (!shown("newGame") || shown("continue"))
                findings.Fail("the menu after the end offers:\n" + GameRun::TopModalTree());
            if (GetGameApplication()->GetCompletedLevelName() != "")
                findings.Fail("the finished game left its progress behind");
        });
    CheckTheScreen(scenario, findings, "the menu after the end");
}

// What a resumed level must show as it was left: its act, its objects, the bar and the
// dialogues already played.
struct SceneState
{
    std::string act;
    std::string objects;
    std::vector<std::string> bar;
    std::vector<int> dialogues;

    bool operator==(const SceneState&) const = default;
};

SceneState ReadSceneState()
{
    SceneState state;
    CHiddenObjectGame* scene = RunningScene();
    if (!scene)
        return state;
    state.act = scene->GetActName().c_str();
    for (const auto& object : scene->GetObjects())
        state.objects += std::string(object->GetName().c_str()) + " " + std::to_string(object->IsActive()) + " " +
                         std::to_string(object->IsFound()) + "\n";
    state.bar = BarItemNames();
    state.dialogues = scene->GetPlayedDialogues();
    return state;
}

std::ostream& operator<<(std::ostream& out, const SceneState& state)
{
    out << "act " << state.act << ", bar";
    for (const std::string& item : state.bar)
        out << " " << item;
    out << ", dialogues";
    for (const int dialogue : state.dialogues)
        out << " " << dialogue;
    return out << ", objects:\n" << state.objects;
}

// Escape, the pause dialog's Main menu (the level window closes and saves), then the menu's Quit
// and its question answered yes: the game ends.
bool QuitTheGameFromTheLevel(GameRun::Scenario& scenario, std::string& saved)
{
    std::string level;
    scenario.Do([&] { level = PlayingLevel(); });
    if (!QuitToTheMenu(scenario))
        return false;
    scenario.Do([&] { saved = Progress(level); });
    scenario.Wait(3);
    scenario.Do([] { GameRun::ClickOn("quit"); });
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "quitverify"; }, 30, "the quit question"))
        return false;
    scenario.Do([] { GameRun::ClickOn("yes"); });
    // The game ends at the answer: every later command answers false.
    return !scenario.Wait(120);
}

// Continue on the menu of a new engine: the level saved last opens again, faded in.
bool ContinueTheGame(GameRun::Scenario& scenario)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    scenario.Wait(3);
    scenario.Do([] { GameRun::ClickOn("continue"); });
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && RunningScene(); }, 300,
                            "the level again"))
        return false;
    return scenario.Wait(40);
}

// A lost device in the running scene: its layered picture is read again and the screen shows the
// scene as before, with its objects as they were.
void LoseTheDevice(GameRun::Scenario& scenario, Findings& findings, const std::string& where)
{
    GameRun::Picture before, after;
    SceneState stateBefore, stateAfter;
    // The opening conversation's fade and the title have gone.
    scenario.Wait(120);
    scenario.Do(
        [&]
        {
            stateBefore = ReadSceneState();
            before = GameRun::ReadScreen();
            DeviceFramework::Instance().SimulateDeviceLoss();
        });
    scenario.Wait(30);
    scenario.Do(
        [&]
        {
            stateAfter = ReadSceneState();
            after = GameRun::ReadScreen();
        });
    if (!(stateAfter == stateBefore))
    {
        std::ostringstream text;
        text << "a lost device in " << where << " changed the scene from " << stateBefore << "to " << stateAfter;
        findings.Fail(text.str());
    }
    if (before.pixels.empty() || after.pixels.size() != before.pixels.size())
        return findings.Fail("no picture of " + where + " around the lost device");
    // A sparkle and the hint lamp's shrinking veil move on meanwhile; the scene's picture does not.
    std::size_t differing = 0;
    for (std::size_t at = 0; at < before.pixels.size(); ++at)
        differing += before.pixels[at] != after.pixels[at] ? 1 : 0;
    if (differing > before.pixels.size() / 100)
        findings.Fail("a lost device in " + where + " left " + std::to_string(differing) + " pixels changed");
}

TEST(PlayThrough, FromTheFirstStartToTheEndScreen)
{
    const auto started = std::chrono::steady_clock::now();
    GameRun game;
    Findings findings;
    ConversationLines lines;
    StillToDo stillToDo;
    game.WatchFrames(
        [&]
        {
            lines.Watch();
            stillToDo.Watch(findings);
        });
    SceneState left, resumed, hallAgain, lampRoom;
    HallActTwoSeen storm;
    std::string savedHall, savedWorkshop;
    const auto untilTheHall = [&](GameRun::Scenario& scenario)
    {
        if (!MakeAPlayerAndStart(scenario, findings) ||
            !PlayLevels(scenario, findings,
                        {
                            {"harbour", PlayTheHarbour},
                            {"shells", Puzzle("shells", [](GameRun::Scenario& s, LevelEnding* e)
                                              { return PlayShells(s, e); })},
                            {"doorpuzzle", Puzzle("doorpuzzle", [](GameRun::Scenario& s, LevelEnding* e)
                                                  { return PlayDoorPuzzle(s, e); })},
                            {"hall",
                             [&](GameRun::Scenario& s, Findings& f)
                             {
                                 if (!PlayHallToTheCupboard(s))
                                     return false;
                                 s.Do([&] { left = ReadSceneState(); });
                                 if (!QuitTheGameFromTheLevel(s, savedHall))
                                     f.Fail("the game did not end from the hall through the menu's Quit");
                                 return true;
                             }},
                        }))
            scenario.Do([] { TPlatform::Exit(0); });
    };
    // Each run records a sound of its own: the device starts the file over.
    const MixRecording soundToTheHall;
    const int first = game.Run(untilTheHall, 20000);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(soundToTheHall.ClippedSamples(), 0u) << "samples at full scale up to the hall";
    const MixRecording sound;
    const auto fromTheHall = [&](GameRun::Scenario& scenario)
    {
        if (!ContinueTheGame(scenario))
            return;
        scenario.Do([&] { resumed = ReadSceneState(); });
        HintFindsSomething(scenario, findings, "the hall");
        PlayLevels(
            scenario, findings,
            {
                {"flags",
                 Puzzle("flags", [](GameRun::Scenario& s, LevelEnding* e) { return PlayFlags(s, e); })},
                {"mosaic",
                 Puzzle("mosaic", [](GameRun::Scenario& s, LevelEnding* e) { return PlayMosaic(s, e); })},
                {"chest",
                 Puzzle("chest", [](GameRun::Scenario& s, LevelEnding* e) { return PlayChest(s, e); })},
                {"workshop",
                 [](GameRun::Scenario& s, Findings& f)
                 {
                     LoseTheDevice(s, f, "the workshop");
                     HintFindsSomething(s, f, "the workshop");
                     return PlayWorkshop(s);
                 }},
                {"chart", Puzzle("chart",
                                 [&](GameRun::Scenario& s, LevelEnding* e)
                                 {
                                     s.Do([&] { savedWorkshop = Progress("workshop"); });
                                     return PlayChart(s, e);
                                 })},
                {"gears",
                 Puzzle("gears", [](GameRun::Scenario& s, LevelEnding* e) { return PlayGears(s, e); })},
                {"hall",
                 [&](GameRun::Scenario& s, Findings& f)
                 {
                     s.Do([&] { hallAgain = ReadSceneState(); });
                     HintFindsSomething(s, f, "the hall in the storm");
                     return PlayHallActTwo(s, &storm);
                 }},
                {"paintings", [](GameRun::Scenario& s, Findings&) { return PlayPaintings(s); }},
                {"photo",
                 Puzzle("photo", [](GameRun::Scenario& s, LevelEnding* e) { return PlayPhoto(s, e); })},
                {"lamproom",
                 [&](GameRun::Scenario& s, Findings& f)
                 {
                     s.Do([&] { lampRoom = ReadSceneState(); });
                     HintFindsSomething(s, f, "the lamp room");
                     return PlayLamproom(s);
                 }},
            },
            PlayHallAfterTheCupboard);
        EndScreenThenMenu(scenario, findings, sound);
        scenario.Do([] { TPlatform::Exit(0); });
    };
    const int second = game.Run(fromTheHall, 40000);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(sound.ClippedSamples(), 0u) << "samples at full scale from the hall to the end";
    EXPECT_EQ(findings.failures, "");
    EXPECT_EQ(resumed, left) << "the hall left:\n" << left << "\nthe hall resumed:\n" << resumed;
    EXPECT_FALSE(left.bar.empty());
    EXPECT_EQ(hallAgain.act, "act2") << "the hall opens in act 2 after act 1 was done:\n" << hallAgain;
    EXPECT_EQ(storm.nextLevel, "scripts/levels/paintings.lua");
    EXPECT_NE(storm.doorTipWithTheKeyCarried.find("brass key on your bar"), std::string::npos)
        << "the gallery door's tip with the key carried: " << storm.doorTipWithTheKeyCarried;
    // The framed lens made in the workshop (the frame the glass went into) waits on the bar of the
    // lamp room, and nothing else.
    EXPECT_EQ(lampRoom.bar, std::vector<std::string>{"inv-lens-glass-frame"}) << lampRoom;
    // Saved as the pause dialog's Main menu closed the hall: act 1 begun, the oil can taken and the
    // cupboard searched (its pantry list found, the screwdriver with it, the cupboard standing open),
    // the rope and both masks still to do, the storm act's objects (the pantry standing open in it
    // too) and the locker's list asleep, the shelf's list waiting whole, the cupboard's dialogue
    // played; the decoys among each close-up's list shown with it.
    EXPECT_EQ(savedHall,
              "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd Background 1 0End opened 1 0End "
              "emptied 1 0End subH1-cupboard 0 1End subH2-shelf 1 0End mmask-cabinet 1 0 trig hingelatchEnd "
              "pre-oilcan-hinge 1 0End pre-screwdriver-latch 1 0End inv-rope 1 0 0 0End "
              "inv-oilcan 0 1 0 1End drape 1 0End sack 1 0End storm 0 0End rain 0 0End pantry 0 0End "
              "opened 0 0End subH3-locker 0 0End inv-brass_key 0 0 0 0End sack 0 0End key-telegram 0 0End "
              "sack 0 0End BNS-moth 0 0End navN-gallery 0 0 targ scripts/levels/paintings.luaEnd "
              "pre-brass_key 0 0End Background 1 0End flask 1 0End lantern 1 0End inkwell 1 0End pipe 1 0End "
              "watch 1 0End clock 1 0End scissors 1 0End teacup 1 0End apple 1 0End bottle 1 0End "
              "candle 1 0End biscuittin 1 0End feather 1 0End bell 1 0End whistle 1 0End "
              "inv-screwdriver 0 1 0 1End pick-teapot 1 1End pick-jar 1 1End pick-mug 1 1End "
              "pick-plate 1 1End pick-bread 1 1End pick-egg 1 1End pick-cheese 1 1End shadow 1 0End "
              "drape 1 0End books 1 0End boxes 1 0End books 1 0End sack 1 0End boxes 1 0End boxes 1 0End "
              "sack 1 0End sub0-back 1 0End Background 1 0End inkwell 1 0End mug 1 0End hourglass 1 0End "
              "magnifier 1 0End feather 1 0End matchbox 1 0End funnel 1 0End wick 1 0End candle 1 0End "
              "clock 1 0End teacup 1 0End brush 1 0End spyglass 1 0End scissors 1 0End bottle 1 0End "
              "logbook 1 0End pick-lantern 1 0End pick-bell 1 0End pick-compass 1 0End pick-pipe 1 0End "
              "pick-watch 1 0End pick-whistle 1 0End pick-flask 1 0End pick-barometer 1 0End shadow 1 0End "
              "books 1 0End boxes 1 0End sack 1 0End books 1 0End tools 1 0End books 1 0End drape 1 0End "
              "boxes 1 0End sub0-back 1 0End Background 1 0End lifering 0 0End hook 0 0End bucket 0 0End "
              "oar 0 0End float 0 0End pliers 0 0End lantern 0 0End anchor 0 0End inkwell 0 0End "
              "brush 0 0End funnel 0 0End matchbox 0 0End spanner 0 0End pipe 0 0End pick-oilskin_hat 0 0End "
              "pick-boots 0 0End pick-bottle 0 0End pick-gloves 0 0End pick-foghorn 0 0End pick-flare 0 0End "
              "pick-axe 0 0End pick-mallet 0 0End drape 0 0End boxes 0 0End books 0 0End net 0 0End "
              "sack 0 0End boxes 0 0End net 0 0End shadow 0 0End boxes 0 0End sack 0 0End sub0-back 0 0End "
              "subSceneDialogue 1 End ");
    // Saved as the workshop closed: its act token "c1" first (act 1 ended with nothing left), the
    // pulley rigged (the rigged wheel, the hoisted crate and its rope shown under the cleared
    // masks), the lens parts taken, the rack searched (its whole list found, the emptied rack under
    // it), and the clutter and decoys among them kept.
    EXPECT_EQ(savedWorkshop,
              "c1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd Background 1 0End opened 1 0End "
              "subH1-rack 1 1End wheel 1 0End aloft 1 0End hoist 1 0End inv-lens-glass-frame 0 1 0 1End "
              "mmask-crate 1 0 trig emptyEnd pre-rope-pulley 0 1End inv-lens-glass 0 1 1 1End boards 1 0End "
              "tools 1 0End straw 1 0End Background 1 0End spanner 1 0End funnel 1 0End brush 1 0End "
              "inkwell 1 0End spyglass 1 0End clock 1 0End mallet 1 0End hook 1 0End compass 1 0End "
              "scissors 1 0End candle 1 0End pliers 1 0End feather 1 0End watch 1 0End bell 1 0End "
              "matchbox 1 0End pick-sextant 1 1End pick-dividers 1 1End pick-hourglass 1 1End "
              "pick-thermometer 1 1End pick-ruler 1 1End pick-magnifying_glass 1 1End pick-plumb_bob 1 1End "
              "pick-set_square 1 1End shadow 1 0End rope 1 0End tools 1 0End boxes 1 0End boxes 1 0End "
              "shadow 1 0End net 1 0End straw 1 0End sack 1 0End boxes 1 0End books 1 0End sub0-back 1 0End "
              "End subSceneDialogue 1 End ");
    EXPECT_EQ(findings.levelsPlayed,
              (std::vector<std::string>{"harbour", "shells", "doorpuzzle", "hall", "hall", "flags", "mosaic", "chest",
                                        "workshop", "chart", "gears", "hall", "paintings", "photo", "lamproom"}));
    EXPECT_EQ(lines.Check(findings.levelsPlayed), "");
    const std::string log = game.Log();
    for (const char* problem : {"Lua", "Failed to find", "not found", "Error loading", "Missing string"})
        EXPECT_EQ(log.find(problem), std::string::npos) << problem << " in the log:\n" << log;
    std::cout << "the play-through took "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}

} // namespace
} // namespace HV50

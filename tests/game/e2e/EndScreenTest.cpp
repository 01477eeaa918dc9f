// The game's end screen: it says what the story scored, plays its own music out of the fade's
// silence, and its button goes back to a menu that plays the menu's music again.
#include "core/sound/TSoundManager.h"
#include "core/state/TKvHiscores.h"
#include "core/ui/TText.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/StoryScore.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/MixRecording.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

bool TopIs(const char* name)
{
    return GameRun::TopModalName() == name;
}

// What plays: the number of sounds playing and the master volume.
struct Sound
{
    std::size_t playing = 0;
    // Neither default matches the expected one sound at 1.0, so a step that did not run fails the
    // comparison.
    float master = -1.0f;

    bool operator==(const Sound&) const = default;
};

Sound Heard()
{
    return {qlCAudioManagerKV::GetInstance()->GetPlayingInstances().size(),
            TSoundManager::GetInstance()->GetGroupVolume(-1)};
}

// GoogleTest prints a Sound through this operator when EXPECT_EQ fails; it is found because it
// shares the struct's namespace.
std::ostream& operator<<(std::ostream& out, const Sound& sound)
{
    return out << sound.playing << " playing at master " << sound.master;
}

TEST(EndScreen, SaysTheScoreAndIsHeardAndSoIsTheMenuAfterIt)
{
    // Declared before the game, so it is destroyed after it and can still be asked for clipped
    // samples once the run is over.
    const MixRecording recording;
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string score;
    // No real score is -1, so a lookup that leaves this alone shows up as a failure.
    int recorded = -1;
    Sound atTheEnd;
    Sound inTheMenu;
    bool endHeard = false;
    bool menuHeard = false;
    // A frame position in the recording, set afresh for the end screen and then for the menu.
    std::size_t mark = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            // A failed ASSERT_TRUE leaves only this lambda; the scenario's later steps still run.
            scenario.Do([] { ASSERT_TRUE(GameRun::RunLua("CreateNewUser('Ada') SetCurrentUser(0)")); });
            scenario.Wait(2);
            scenario.Do([] { GameRun::ClickOn("newGame"); });
            scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
            // Two minutes and five seconds played, two hints: 10000 - 125 - 200.
            scenario.Do(
                [&]
                {
                    qlIPrefsDB& prefs = *GetGameApplication()->GetPrefsDB();
                    // Milliseconds: 125000 is 125 seconds at a point each, and the two hints cost
                    // 100 each, which leaves 9675. All of it is entered before the click on
                    // finish.
                    StoryScore::AddPlayTime(prefs, 125000);
                    StoryScore::CountHint(prefs);
                    StoryScore::CountHint(prefs);
                    GameRun::ClickOn("finish");
                });
            scenario.WaitUntil([] { return TopIs("outro"); }, 60, "the end screen");
            scenario.Do(
                [&]
                {
                    TWindow* text = FindOnTop("outroscore");
                    // The kind is checked before the cast. If the window is missing or is no text,
                    // score stays empty and the comparison after the run reports it.
                    if (text && text->IsKindOf(TText::ClassId()))
                        score = static_cast<TText*>(text)->GetText().c_str();
                    GetGameApplication()->GetHiscores().GetPlayerScore(TKvHiscores::Best, &recorded, nullptr, nullptr);
                    atTheEnd = Heard();
                    // Taken in the same step as the reading above, so the wait that follows looks
                    // only at sound mixed after this point.
                    mark = recording.Frames();
                });
            // Listening starts kSettleFrames past the mark, so what was mixed earlier cannot pass
            // for this screen's music. The result is kept and checked after the run, which lets
            // the scenario go on to the menu even when nothing is heard.
            endHeard = scenario.WaitUntil([&] { return recording.HeardFrom(mark + MixRecording::kSettleFrames); },
                                          3000, "the end screen's music");
            scenario.Do([] { GameRun::ClickOn("backtomenu"); });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu after the end");
            scenario.Wait(3);
            scenario.Do(
                [&]
                {
                    inTheMenu = Heard();
                    // Moved forward, or the end screen's music would satisfy the menu's check as
                    // well.
                    mark = recording.Frames();
                });
            menuHeard = scenario.WaitUntil([&] { return recording.HeardFrom(mark + MixRecording::kSettleFrames); },
                                           3000, "the menu's music");
            scenario.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(score, "You scored 9675 points");
    EXPECT_EQ(recorded, 9675);
    // A count of exactly one also shows that no earlier tune is still playing beside this one.
    EXPECT_EQ(atTheEnd, (Sound{1, 1.0f})) << "the end screen's tune, out of the fade's silence";
    EXPECT_EQ(inTheMenu, (Sound{1, 1.0f})) << "the menu's tune";
    EXPECT_TRUE(endHeard);
    EXPECT_TRUE(menuHeard);
    EXPECT_EQ(recording.ClippedSamples(), 0u);
    // Any mention of Lua in the log fails the test, whatever the rest of the line says.
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

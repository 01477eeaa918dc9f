// Start-up on the real engine, in this process: what the game writes into the settings, what the
// framework answers before and after GameInit, and the metrics the engine's store hears first.
#include "core/base/Settings.h"
#include "core/state/TGameState.h"
#include "core/state/TGameStateHandler.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

struct HeardState
{
    std::string pair;
    bool stubMode;
    // What the framework's platform answered (its random value) while the pair arrived.
    std::uint32_t platformRandom;
    bool applicationExists;
};

// Notes each pair the engine's store hears with what the framework answered at that moment.
class StartupRecorder : public TGameStateHandler
{
public:
    explicit StartupRecorder(std::vector<HeardState>& heard) : m_heard(heard) {}
    bool OnSetState(const char* key, const char* value) override
    {
        const bool stub = IsFrameworkStubMode();
        // The engine's generator is only asked while the stub answers, so the run stays repeatable.
        m_heard.push_back({std::string(key) + "=" + value, stub, stub ? GetPlatform()->Random() : 0,
                           GetGameApplication() != nullptr});
        return false;
    }

private:
    std::vector<HeardState>& m_heard;
};

TEST(Startup, TheGamesIdentityWinsOverSettingsXmlButItsKeyIsKept)
{
    GameRun game;
    game.Replace("settings.xml", "<settings><gamename>another</gamename><publisher>someone</publisher>"
                                 "<encryptionkey>abcdefghIJKL</encryptionkey></settings>");
    std::map<std::string, std::string> seen;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.Do(
                [&]
                {
                    for (const char* name :
                         {"gamename", "publisher", "encryptionkey", "kvgamemodename1", "windowtitle"})
                        seen[name] = GetSetting(name).c_str();
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(seen["gamename"], "vellumar");
    EXPECT_EQ(seen["publisher"], "brask");
    EXPECT_EQ(seen["encryptionkey"], "abcdefghIJKL");
    EXPECT_EQ(seen["kvgamemodename1"], "quorrel_easy");
    EXPECT_EQ(seen["windowtitle"], "The Keeper's Lamp") << "GameInit takes the game's name from the string table";
    // The log lies in the player folder named by the game's identity, not by the file's.
    EXPECT_NE(game.Log().find("Game: shutdown"), std::string::npos);
}

TEST(Startup, TheStubAnswersUntilGameInitAndTheMetricsComeBeforeTheApplicationObject)
{
    GameRun game;
    std::vector<HeardState> heard;
    TGameState::AddHandler(new StartupRecorder(heard));
    bool stubAfterInit = true;
    std::string version;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.Do(
                [&]
                {
                    stubAfterInit = IsFrameworkStubMode();
                    version = GetSetting("version").c_str();
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_FALSE(stubAfterInit);

    // The engine's own pairs come before GameInit, while the framework still answers its stubs.
    const auto commandLine =
        std::find_if(heard.begin(), heard.end(),
                     [](const HeardState& state) { return state.pair.rfind("cmdline=", 0) == 0; });
    ASSERT_NE(commandLine, heard.end());
    EXPECT_TRUE(commandLine->stubMode);
    EXPECT_EQ(commandLine->platformRandom, 37u);

    std::vector<std::string> metrics;
    for (const HeardState& state : heard)
    {
        if (state.stubMode)
            continue;
        EXPECT_FALSE(state.applicationExists) << state.pair;
        metrics.push_back(state.pair);
        if (state.pair == "end-elapsed(59)=Progress-59")
            break;
    }
    const std::vector<std::string> expected = {
        "SessionTime=1",
        "begin-session=SessionData",
        "add-value=" + version,
        "add-timer=SessionTime",
        "add-state=LastGameHiScore",
        "end-session=SessionData",
        "begin-elapsed(15)=Progress-15",
        "add-state=PlayedEasyGame",
        "add-state=PlayedMediumGame",
        "add-state=PlayedDifficultGame",
        "end-elapsed(15)=Progress-15",
    };
    ASSERT_GE(metrics.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(metrics.begin(), metrics.begin() + expected.size()), expected);
    EXPECT_EQ(metrics.back(), "end-elapsed(59)=Progress-59");
    EXPECT_EQ(metrics.size(), 6u + 4u * 5u);
}

} // namespace
} // namespace HV50

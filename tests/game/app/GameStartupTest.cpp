/*
 * Covers what the game sets up at start: its identity settings, the metrics session it declares
 * and the lifetime of the application object. The settings tests fill the store first, call
 * SetGameIdentitySettings and compare the result and the log. The metrics test puts a recording
 * handler in the state store and compares the whole sequence it was offered, so order counts as
 * much as content.
 */
#include "game/app/GameStartup.h"

#include "core/base/Settings.h"
#include "core/state/TGameStateHandler.h"
#include "game/app/CGameApplication.h"
#include "tests/core/files/FileLayerTest.h"
#include "tests/core/state/RecordingGameStateHost.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using GameStartupTest = FileLayerTest;

TEST_F(GameStartupTest, IdentityOverridesSettingsButTheEncryptionKeyComesFromThem)
{
    SetSetting("gamename", "another");
    SetSetting("publisher", "someone");
    SetSetting("encryptionkey", "abcdefghIJKL");
    SetGameIdentitySettings();
    // The game name and publisher replace the values set above, while the key set there must come
    // through unchanged.
    const char* const expected[][2] = {
        {"gamename", "vellumar"},
        {"publisher", "brask"},
        {"encryptionkey", "abcdefghIJKL"},
        {"kvgamehandle", "Halvern Skeleton Application"},
        {"kvgamemodename1", "quorrel_easy"},
        {"kvgamemodename2", "quorrel_medium"},
        {"kvgamemodename3", "quorrel_difficult"},
        {"kvgamemedalname1", "halvern_medal1"},
        {"kvgamemedalname2", "halvern_medal2"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(GetSetting(name), TString(value)) << name;
    // A key that was supplied leaves no mention of the setting in the log; the next test expects
    // one only for the fallback.
    EXPECT_EQ(LogText().find("encryptionkey"), std::string::npos);
}

TEST_F(GameStartupTest, WithoutAKeyTheEnginesDefaultKeyServesAndTheLogSaysSo)
{
    SetSetting("defaultencryptionkey", "Jq7LwX2pRt5N");
    SetGameIdentitySettings();
    EXPECT_EQ(GetSetting("encryptionkey"), TString("Jq7LwX2pRt5N"));
    EXPECT_NE(LogText().find("gives no encryptionkey"), std::string::npos) << LogText();
}

// Records every key and value the store offers it.
class MetricsRecorder : public TGameStateHandler
{
public:
    explicit MetricsRecorder(std::vector<std::string>& seen) : m_seen(seen) {}
    bool OnSetState(const char* key, const char* value) override
    {
        // Key and value are joined into one string, so both have to be non-null here.
        m_seen.push_back(std::string(key) + "=" + value);
        return false;
    }

private:
    std::vector<std::string>& m_seen;
};

TEST_F(GameStartupTest, MetricsSessionIsDeclaredInOrder)
{
    // Declared before the host so that it is destroyed after it; the recorder holds a reference to
    // this vector.
    std::vector<std::string> seen;
    ScopedGameStateHost host;
    TGameState::AddHandler(new MetricsRecorder(seen));
    SetSetting("version", "1.2.3");
    DeclareMetricsSchema();

    std::vector<std::string> expected = {
        "SessionTime=1",         "begin-session=SessionData", "add-value=1.2.3",
        "add-timer=SessionTime", "add-state=LastGameHiScore", "end-session=SessionData",
    };
    // Each mark adds five entries in a fixed order. For 15 they run from
    // "begin-elapsed(15)=Progress-15" through the three modes to "end-elapsed(15)=Progress-15", so
    // the full list has 6 + 4 * 5 = 26 entries.
    for (const int minutes : {15, 30, 45, 59})
    {
        const std::string progress = "Progress-" + std::to_string(minutes);
        expected.push_back("begin-elapsed(" + std::to_string(minutes) + ")=" + progress);
        expected.push_back("add-state=PlayedEasyGame");
        expected.push_back("add-state=PlayedMediumGame");
        expected.push_back("add-state=PlayedDifficultGame");
        expected.push_back("end-elapsed(" + std::to_string(minutes) + ")=" + progress);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(GameStartupTest, ApplicationObjectIsReplacedAndGoneAfterDestruction)
{
    // The fakes come first and go last: the application is created after them and destroyed
    // explicitly before they leave scope.
    ScopedFrameworkFakes fakes;
    EXPECT_EQ(GetGameApplication(), nullptr);
    CreateGameApplication();
    CGameApplication* first = GetGameApplication();
    ASSERT_NE(first, nullptr);
    // Marks the first object. The second creation must give an empty start scene, which shows a
    // replacement without comparing addresses, since an address could be reused.
    first->SetStartScene("officeHall");
    CreateGameApplication();
    ASSERT_NE(GetGameApplication(), nullptr);
    EXPECT_EQ(GetGameApplication()->GetStartScene(), TString()) << "a new object";
    DestroyGameApplication();
    EXPECT_EQ(GetGameApplication(), nullptr);
}

} // namespace
} // namespace HV50

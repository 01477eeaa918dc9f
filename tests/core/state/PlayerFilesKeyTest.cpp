// The data key comes from "settings.xml": a copy started with a broken one has no usable key, and
// every player file would read as damaged or be written as nothing. It leaves them as they are.

#include "core/base/Settings.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TPrefsDB.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

class PlayerFilesKeyTest : public PlayerRecordsTest
{
};

TEST_F(PlayerFilesKeyTest, WithoutAUsableKeyThePlayerFilesAreLeftAsTheyAre)
{
    {
        TPrefsDB prefs(true);
        prefs.SetString("name", "ann", 0, false);
        prefs.SetCurrentUser(0);
        prefs.Commit();
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        hiscores.AddScore(10, false, "");
    }
    const std::optional<std::string> scores = FileBytes(UserFile("hiscore.dat"));
    const std::optional<std::string> prefsFile = FileBytes(UserFile("prefsdb.dat"));
    ASSERT_TRUE(scores && prefsFile);

    SetSetting("encryptionkey", "");
    SetSetting("defaultencryptionkey", "");
    {
        TPrefsDB prefs(true);
        prefs.SetString("name", "bob", prefs.GetNumUsers(), true);
        prefs.SetCurrentUser(prefs.GetNumUsers() - 1);
        prefs.Commit();
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        hiscores.AddScore(20, false, "");
        hiscores.DeleteUser("ann");
    }
    EXPECT_TRUE(LogHas("no usable encryption key: hiscore.dat is neither read nor written")) << LogText();
    EXPECT_TRUE(LogHas("no usable encryption key: prefsdb.dat is not written")) << LogText();
    EXPECT_FALSE(LogHas("Checksum did not match")) << LogText();
    EXPECT_EQ(FileBytes(UserFile("hiscore.dat")), scores);
    EXPECT_EQ(FileBytes(UserFile("prefsdb.dat")), prefsFile);
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "user"))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos) << entry.path();

    SetSetting("encryptionkey", kKey);
    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    EXPECT_TRUE(hiscores.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
    TPrefsDB prefs(false);
    EXPECT_EQ(prefs.GetNumUsers(), 1);
    EXPECT_EQ(prefs.GetString("name", "", 0), "ann");
}

} // namespace
} // namespace HV50

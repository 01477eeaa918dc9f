// The data key comes from "settings.xml": a copy started with a broken one has no usable key, and
// every player file would read as damaged or be written as nothing. It leaves them as they are.

#include "core/base/Settings.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TPrefsDB.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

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

// A store that may not write, and so every store without a usable key, changes nothing in the
// folder: no data folder made, no file, and no log files beside a file in write-ahead-log mode.
TEST_F(PlayerFilesKeyTest, WithoutAUsableKeyNothingIsCreated)
{
    enum class TBefore
    {
        NoFolder,
        PlainFile,
        WalModeFile,
    };
    const TBefore cases[] = {TBefore::NoFolder, TBefore::PlainFile, TBefore::WalModeFile};
    auto listing = [this]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const TBefore before : cases)
    {
        SCOPED_TRACE(static_cast<int>(before));
        SetSetting("encryptionkey", kKey);
        std::filesystem::remove_all(m_folder / "user");
        if (before != TBefore::NoFolder)
        {
            TPrefsDB prefs(true);
            prefs.SetString("name", "ann", 0, true);
        }
        if (before == TBefore::WalModeFile)
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(UserFile("prefsdb.dat").c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const std::vector<std::string> files = listing();
        const std::optional<std::string> prefsFile = FileBytes(UserFile("prefsdb.dat"));

        {
            // A store that may not write reads the file all the same.
            TPrefsDB reader(false);
            EXPECT_EQ(reader.GetString("name", "", 0), before == TBefore::NoFolder ? "" : "ann");
        }
        SetSetting("encryptionkey", "");
        SetSetting("defaultencryptionkey", "");
        {
            TPrefsDB prefs(true);
            prefs.SetString("name", "bob", 1, true);
            prefs.Commit();
            TKvHiscores hiscores(true);
            hiscores.AddScore(20, false, "");
        }
        EXPECT_EQ(listing(), files);
        EXPECT_EQ(FileBytes(UserFile("prefsdb.dat")), prefsFile);
    }
}

} // namespace
} // namespace HV50

/*
 * Checks where a game's per-player, shared and desktop folders end up, and how start-up publishes
 * them as settings. The inputs are process-wide: environment variables, the settings store, the
 * command line and the current folder. The fixture therefore points the environment into a
 * temporary folder, and clears the settings and restores the current folder around each test.
 * Results are checked both as returned strings and as folders on disk.
 */
#include "core/files/DataFolders.h"

#include "core/base/Settings.h"
#include "tests/core/files/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// Every test runs with HOME and the XDG folders inside a temporary folder.
class DataFoldersTest : public ::testing::Test
{
protected:
    // Only the home folder is created. The data root is left missing, so a test can tell whether a
    // call created it.
    void SetUp() override
    {
        ClearSettings();
        fs::create_directories(m_temp.Path() / "home");
        m_environment.Set("HOME", Home().c_str());
        m_environment.Set("XDG_DATA_HOME", DataRoot().c_str());
        // Without this variable the desktop lookup reads .config under HOME, where the desktop
        // test writes its file.
        m_environment.Set("XDG_CONFIG_HOME", nullptr);
        m_startFolder = fs::current_path();
    }

    void TearDown() override
    {
        // The working folder switch moves the whole process, so the old folder is restored while
        // the temporary one still exists.
        fs::current_path(m_startFolder);
        ClearSettings();
    }

    std::string Home() const { return m_temp / "home"; }
    std::string DataRoot() const { return m_temp / "data"; }

    TemporaryFolder m_temp;
    ScopedEnvironment m_environment;
    fs::path m_startFolder;
};

TEST_F(DataFoldersTest, PublisherSettingPicksThePublisherFolder)
{
    // A missing setting and an empty one differ: the first falls back to a built-in publisher
    // name, the second leaves the publisher level out, so the game folder lies directly in the
    // data root.
    const struct
    {
        const char* publisher; // null: no such setting
        const char* part;
    } cases[] = {{nullptr, "Korvane/"}, {"", ""}, {"Acme Games", "Acme Games/"}};
    for (const auto& c : cases)
    {
        ClearSettings();
        if (c.publisher)
            SetSetting("publisher", c.publisher);
        const std::string base = DataRoot() + "/" + c.part;
        EXPECT_EQ(std::string(GetPublisherDataFolder(false, "Mystery Manor").c_str()),
                  base + "Mystery Manor/");
        // With true the result is the shared folder beside the game folders, and the game's name
        // does not appear in it.
        EXPECT_EQ(std::string(GetPublisherDataFolder(true, "Mystery Manor").c_str()), base + "common/");
        EXPECT_TRUE(fs::is_directory(base + "Mystery Manor"));
        EXPECT_TRUE(fs::is_directory(base + "common"));
    }
}

TEST_F(DataFoldersTest, WithoutAnAbsoluteXdgDataHomeTheRootIsInHome)
{
    // The cast gives the list elements one common type; a bare nullptr beside string literals
    // would not compile here.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/data"})
    {
        m_environment.Set("XDG_DATA_HOME", value);
        EXPECT_EQ(std::string(GetPublisherDataFolder(false, "Game").c_str()),
                  Home() + "/.local/share/Korvane/Game/");
    }
    // XDG_DATA_HOME still holds the relative value from the loop's last round, so without HOME no
    // root is left and the answer is empty.
    m_environment.Set("HOME", nullptr);
    EXPECT_EQ(GetPublisherDataFolder(false, "Game"), "");
}

TEST_F(DataFoldersTest, NamesThatAreNotOneFolderAreRefused)
{
    for (const char* game : {"", ".", "..", "a/b", "../../escape"})
        EXPECT_EQ(GetPublisherDataFolder(false, game), "") << game;
    // The publisher name must pass the same check, even where the game's name is acceptable.
    SetSetting("publisher", "..");
    EXPECT_EQ(GetPublisherDataFolder(true, "Game"), "");
    EXPECT_FALSE(fs::exists(DataRoot())) << "nothing is created for a refused name";
}

// The steps build on each other: no folder, then a plain Desktop folder, then a configuration
// naming another one.
TEST_F(DataFoldersTest, DesktopComesFromUserDirsOrHomeAndIsNeverCreated)
{
    EXPECT_EQ(GetDesktopFolder(), "") << "no desktop folder at all";
    EXPECT_FALSE(fs::exists(Home() + "/Desktop"));

    fs::create_directories(Home() + "/Desktop");
    EXPECT_EQ(std::string(GetDesktopFolder().c_str()), Home() + "/Desktop/");

    m_temp.Write("home/.config/user-dirs.dirs",
                 "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                 "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // A configured desktop wins even while it is missing; the existing Desktop folder is not used
    // instead.
    EXPECT_EQ(GetDesktopFolder(), "") << "the configured folder does not exist";
    fs::create_directories(Home() + "/Schreibtisch");
    EXPECT_EQ(std::string(GetDesktopFolder().c_str()), Home() + "/Schreibtisch/");
}

TEST_F(DataFoldersTest, StartUpSetsTheFoldersAndTheirSettings)
{
    SetSetting("publisher", "Acme");
    SetSetting("programdir", "/opt/game/");
    const TDataFolders folders = SetWorkingDirectories("Manor", "game.exe", false);
    // These folders carry no slash at the end, unlike the results of GetPublisherDataFolder and
    // the "workingdir" setting.
    EXPECT_EQ(std::string(folders.playerFolder.c_str()), DataRoot() + "/Acme/Manor");
    EXPECT_EQ(std::string(folders.sharedFolder.c_str()), DataRoot() + "/Acme/common");
    EXPECT_EQ(folders.desktopFolder, folders.playerFolder) << "no desktop: the player folder serves";
    EXPECT_EQ(GetSetting("userdata"), folders.playerFolder);
    EXPECT_EQ(GetSetting("commondata"), folders.sharedFolder);
    EXPECT_EQ(GetSetting("workingdir"), "/opt/game/assets/");
}

TEST_F(DataFoldersTest, HostedGameKeepsItsFoldersInTheProgramFolderUnlessAskedToLog)
{
    SetSetting("programdir", "/opt/game/");
    // The last argument marks the game as hosted. All three folders are then the program folder
    // without its final slash, and the data root is not created.
    const TDataFolders hosted = SetWorkingDirectories("Manor", "game.exe -wnd=1f2e", true);
    EXPECT_EQ(hosted.playerFolder, "/opt/game");
    EXPECT_EQ(hosted.sharedFolder, "/opt/game");
    EXPECT_EQ(hosted.desktopFolder, "/opt/game");
    EXPECT_FALSE(fs::exists(DataRoot()));

    // Still hosted, but -pq=1 on the command line brings back the normal player folder.
    const TDataFolders logging = SetWorkingDirectories("Manor", "game.exe -wnd=1f2e -pq=1", true);
    EXPECT_EQ(std::string(logging.playerFolder.c_str()), DataRoot() + "/Korvane/Manor");
}

TEST_F(DataFoldersTest, WorkingFolderSwitchTakesAQuotedOrABlankEndedFolder)
{
    fs::create_directories(m_temp / "with blank");
    fs::create_directories(m_temp / "plain");
    // The quotes let the folder contain a blank; without them the name ends at the first blank.
    // The switch that follows shows that the rest of the line is not taken in.
    const struct
    {
        std::string commandLine;
        std::string folder;
    } cases[] = {
        {"game.exe -wd=\"" + (m_temp / "with blank") + "\" -msn", m_temp / "with blank"},
        {"game.exe -wd=" + (m_temp / "plain") + " -msn", m_temp / "plain"},
    };
    for (const auto& c : cases)
    {
        // Going back first keeps a row from passing on the folder that the row before it set.
        fs::current_path(m_startFolder);
        SetWorkingDirectories("Manor", c.commandLine.c_str(), false);
        EXPECT_EQ(fs::current_path(), fs::path(c.folder)) << c.commandLine;
    }
}

} // namespace
} // namespace HV50

#include "core/files/ProgramPaths.h"

#include "core/base/Settings.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

TEST(ProgramPathsTest, SetupRecordsTheProgramAndMovesIntoItsFolder)
{
    ClearSettings();
    const fs::path startFolder = fs::current_path();
    const fs::path executable = fs::read_symlink("/proc/self/exe");

    ASSERT_TRUE(SetupProgramPaths());
    const fs::path movedTo = fs::current_path();
    fs::current_path(startFolder);

    EXPECT_EQ(std::string(GetSetting("exepath").c_str()), executable.string());
    EXPECT_EQ(std::string(GetSetting("programdir").c_str()), executable.parent_path().string() + "/");
    EXPECT_EQ(std::string(GetSetting("startupdir").c_str()), startFolder.string());
    EXPECT_EQ(movedTo, executable.parent_path());
    ClearSettings();
}

TEST(ProgramPathsTest, VersionHasFourNumbers)
{
    EXPECT_TRUE(std::regex_match(GetProgramVersion().c_str(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << GetProgramVersion().c_str();
}

TEST(ProgramPathsTest, FullPathFoldsStepsAndStartsRelativePathsAtTheCurrentFolder)
{
    const std::string current = fs::current_path().string();
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/opt//game/./assets/../logo.png", "/opt/game/logo.png"},
        {"/opt/game/", "/opt/game/"},
        {"images/x/../logo.png", current + "/images/logo.png"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetFullPath(c.path.c_str()).c_str()), c.expected) << c.path;
}

} // namespace
} // namespace HV50

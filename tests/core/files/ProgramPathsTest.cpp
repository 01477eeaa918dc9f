/*
 * Checks the paths recorded at program start, the form of the version string and the folding of
 * paths. SetupProgramPaths changes both the settings and the current folder of the process, so its
 * test puts both back. The expected paths come from /proc/self/exe and the current folder, which
 * lets the tests run from anywhere.
 */
#include "core/files/ProgramPaths.h"

#include "core/base/Settings.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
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
    // Goes back before the first check, so a failed expectation cannot leave later tests in
    // another folder.
    fs::current_path(startFolder);

    EXPECT_EQ(std::string(GetSetting("exepath").c_str()), executable.string());
    EXPECT_EQ(std::string(GetSetting("programdir").c_str()), executable.parent_path().string() + "/");
    EXPECT_EQ(std::string(GetSetting("startupdir").c_str()), startFolder.string());
    EXPECT_EQ(movedTo, executable.parent_path());
    ClearSettings();
}

TEST(ProgramPathsTest, VersionHasFourNumbers)
{
    // Four runs of digits joined by dots.
    const std::string version = GetProgramVersion().c_str();
    int numbers = 0;
    bool inNumber = false;
    bool wellFormed = !version.empty();
    for (const char c : version)
    {
        if (std::isdigit(static_cast<unsigned char>(c)))
        {
            numbers += inNumber ? 0 : 1;
            inNumber = true;
        }
        else
        {
            // A dot needs a digit right before it, which rules out ".1" and "1..2"; a dot at the
            // very end is caught below, where inNumber is false.
            wellFormed = wellFormed && c == '.' && inNumber;
            inNumber = false;
        }
    }
    EXPECT_TRUE(wellFormed && inNumber && numbers == 4) << version;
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

/*
 * Checks the platform binding on real folders and files, and then with and without an engine
 * platform behind it. The binding is never handed a platform: it finds the running one by itself,
 * so a test starts one just by creating a TPlatform. With none running, calls answer neutral
 * values and write a line to the log, which Logged searches.
 */
#include "core/base/TRandom.h"
#include "core/files/TStringTable.h"
#include "game/framework/qlCPlatformKV.h"
#include "game/framework/qlIStringTable.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"
#include "tests/core/files/FileLayerTest.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class PlatformBindingTest : public FileLayerTest
{
protected:
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    qlCPlatformKV m_platform;
};

TEST_F(PlatformBindingTest, CreateDirectoryMakesEveryMissingLevel)
{
    const std::string base = m_folder.Path().string();
    m_platform.CreateDirectory((base + "/one/two/three").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(base + "/one/two/three"));
    // The trailing slash must neither stop the last level from being made nor count as a further,
    // empty level.
    m_platform.CreateDirectory((base + "/four/five/").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(base + "/four/five"));
    // Nothing to make, nothing goes wrong.
    m_platform.CreateDirectory((base + "/one").c_str());
    m_platform.CreateDirectory("");
    // Making an existing folder again leaves what is inside it in place.
    EXPECT_TRUE(std::filesystem::is_directory(base + "/one/two"));
}

TEST_F(PlatformBindingTest, FileExistsCountsFoldersAndIsDirectoryDoesNotCountFiles)
{
    const std::string file = m_folder.Write("plain.txt", "x");
    const std::string folder = m_folder.Path().string();
    EXPECT_TRUE(m_platform.FileExists(file.c_str()));
    // FileExists asks whether the path exists at all, so a folder passes too; IsDirectory is the
    // call that tells the two apart.
    EXPECT_TRUE(m_platform.FileExists(folder.c_str()));
    EXPECT_FALSE(m_platform.IsDirectory(file.c_str()));
    EXPECT_TRUE(m_platform.IsDirectory(folder.c_str()));
    EXPECT_FALSE(m_platform.FileExists((folder + "/missing").c_str()));
    EXPECT_FALSE(m_platform.IsDirectory((folder + "/missing").c_str()));
}

TEST_F(PlatformBindingTest, WithoutTheEnginePlatformEachCallLogsAndAnswersNothing)
{
    EXPECT_EQ(m_platform.Random(), 0u);
    EXPECT_EQ(m_platform.GetTime(), 0u);
    // The 5 shows that the output is left untouched when there is nothing to report. Null is
    // passed for the outputs the caller does not want.
    int width = 5;
    m_platform.GetDisplayInfo(&width, nullptr, nullptr);
    EXPECT_EQ(width, 5);
    m_platform.ShowSystemCursor(false);
    // A table object comes back even now, and it answers with the text for a missing string, so
    // callers need no null check.
    EXPECT_EQ(m_platform.CreateStringTable()->GetString("ANY"), "#####");
    EXPECT_TRUE(Logged("qlCPlatformKV::Random: the engine platform is not running"));
    EXPECT_TRUE(Logged("qlCPlatformKV::ShowSystemCursor: the engine platform is not running"));
}

TEST_F(PlatformBindingTest, TheEnginePlatformGivesItsRandomNumbersTimeAndStrings)
{
    TPlatform platform;
    platform.AttachPlatformData(std::make_unique<TPlatformData>("game.bin", true));
    // This is a separate copy of the generator. Drawing two numbers from it predicts the binding's
    // next two without using up the platform's own.
    TRandom sequence = platform.GetPlatformData()->GetRandom();
    const std::uint32_t first = sequence.Next();
    const std::uint32_t second = sequence.Next();
    EXPECT_EQ(m_platform.Random(), first);
    EXPECT_EQ(m_platform.Random(), second);

    // The clock may move between calls, so the binding's time is bracketed by two engine readings
    // instead of being compared for equality.
    const std::uint32_t before = platform.GetTimer();
    const std::uint32_t time = m_platform.GetTime();
    EXPECT_GE(time, before);
    EXPECT_LE(time, platform.GetTimer());

    TStringTable* table = platform.GetStringTable();
    ASSERT_NE(table, nullptr);
    // The table must be read before the binding touches it, as the binding call below leaves it
    // quiet.
    EXPECT_FALSE(table->IsQuiet());
    EXPECT_EQ(m_platform.CreateStringTable()->GetString("NOT_THERE"), "#####");
    EXPECT_TRUE(table->IsQuiet());
    EXPECT_FALSE(Logged("the engine platform is not running"));
}

} // namespace
} // namespace HV50

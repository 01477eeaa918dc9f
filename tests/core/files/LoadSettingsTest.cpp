/*
 * Checks that LoadSettingsFile turns the children of an XML root into settings, for plain and
 * packed files, and that a failed load changes none of those checked. Each test writes its input
 * through Put into a temporary folder, loads it and reads the result back with GetSetting.
 * Settings are shared by the whole process, so the fixture clears them before and after each test.
 */
#include "core/files/LoadSettings.h"

#include "core/base/Settings.h"
#include "core/files/ZxmlContainer.h"
#include "tests/core/files/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

class LoadSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearSettings(); }
    void TearDown() override { ClearSettings(); }

    // Returns the file's disk path behind the "::" prefix that marks it as such. Every call writes
    // the same settings.xml, so a second Put in one test replaces the first input.
    TString Put(const std::string& bytes) { return ("::" + m_temp.Write("settings.xml", bytes)).c_str(); }

    TemporaryFolder m_temp;
};

TEST_F(LoadSettingsTest, EveryChildOfTheRootBecomesASetting)
{
    const TString file = Put("<?xml version=\"1.0\"?>\n"
                             "<settings>\n"
                             "  <!-- before the first setting -->\n"
                             "  <windowtitle id=\"ignored\">Mystery Manor</windowtitle>\n"
                             "  stray text\n"
                             "  <glimmark></glimmark>\n"
                             "  <nojit/>\n"
                             "  <Publisher>Upper</Publisher>\n"
                             "  <publisher>lower</publisher>\n"
                             "</settings>\n");
    ASSERT_TRUE(LoadSettingsFile(file));
    EXPECT_EQ(GetSetting("windowtitle"), "Mystery Manor");
    // The default tells an empty setting from a missing one: an element without text stores "",
    // and only a name that was not set gives "absent".
    EXPECT_EQ(GetSetting("glimmark", "absent"), "");
    EXPECT_EQ(GetSetting("nojit", "absent"), "");
    EXPECT_FALSE(GetSettingBool("glimmark"));
    EXPECT_EQ(GetSetting("Publisher"), "Upper");
    EXPECT_EQ(GetSetting("publisher"), "lower");
    EXPECT_EQ(GetSetting("id", "absent"), "absent") << "attributes are not settings";
    // The input has no cheatmode element, so the load itself must have stored this value.
    EXPECT_EQ(GetSetting("cheatmode"), "0") << "the cheat flag was evaluated";
}

TEST_F(LoadSettingsTest, LaterSettingsReplaceEarlierOnes)
{
    SetSetting("windowtitle", "from the game");
    ASSERT_TRUE(
        LoadSettingsFile(Put("<s><windowtitle>first</windowtitle><windowtitle>second</windowtitle></s>")));
    EXPECT_EQ(GetSetting("windowtitle"), "second");
}

TEST_F(LoadSettingsTest, PackedSettingsFileLoadsToo)
{
    std::string packed;
    ASSERT_TRUE(PackZxml("<s><language>de</language></s>", packed));
    ASSERT_TRUE(LoadSettingsFile(Put(packed)));
    EXPECT_EQ(GetSetting("language"), "de");
}

TEST_F(LoadSettingsTest, MissingOrMalformedFileLeavesTheSettingsAsTheyWere)
{
    SetSetting("windowtitle", "kept");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadSettingsFile(("::" + (m_temp / "none.xml")).c_str()));
    EXPECT_FALSE(LoadSettingsFile(Put("<s>\n<windowtitle>half</windowtitle>\n<broken></s>")));
    const std::string errors = testing::internal::GetCapturedStderr();
    // Each failure says which file and why, on stderr (and in the log).
    EXPECT_NE(errors.find("Settings: cannot read " + (m_temp / "none.xml") + ": the file cannot be opened\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Settings: cannot read " + (m_temp / "settings.xml") + ": line 3: "),
              std::string::npos)
        << errors;
    EXPECT_EQ(GetSetting("windowtitle"), "kept");
    // A successful load sets the cheat flag, so its absence shows that neither failed load got
    // that far.
    EXPECT_EQ(GetSetting("cheatmode", "absent"), "absent");
}

} // namespace
} // namespace HV50

/*
 * Exercises a process-wide table of named text settings through its free functions. Values go in
 * with SetSetting and come back as text or as a boolean, a hook reports stores, and cheatmode is
 * worked out from cheatcode, encryptionkey and computerid. Table and hook outlive a single test,
 * so the fixture empties the table before and after each one and also removes the hook.
 */
#include "core/base/Settings.h"

#include "core/base/TCrypt.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearSettings(); }
    void TearDown() override
    {
        // A hook left installed would be called for the stores of later tests.
        SetSettingHook(nullptr);
        ClearSettings();
    }
};

TEST_F(SettingsTest, MissingNameGivesTheDefaultButAStoredEmptyValueStaysEmpty)
{
    EXPECT_EQ(GetSetting("windowtitle", "Halvern Application"), "Halvern Application");
    SetSetting("windowtitle", "");
    EXPECT_EQ(GetSetting("windowtitle", "Halvern Application"), "");
    SetSetting("windowtitle", "Mystery Manor");
    EXPECT_EQ(GetSetting("windowtitle", "Halvern Application"), "Mystery Manor");
}

TEST_F(SettingsTest, NamesAreCaseSensitive)
{
    SetSetting("Publisher", "upper");
    SetSetting("publisher", "lower");
    EXPECT_EQ(GetSetting("Publisher"), "upper");
    EXPECT_EQ(GetSetting("publisher"), "lower");
    EXPECT_EQ(GetSetting("PUBLISHER", "absent"), "absent");
}

// A locale collation that ranks names without regard to case and in reverse.
int CaselessReverseCollate(const char* a, const char* b)
{
    // The swapped arguments put "Beta" before "alpha", while "alpha" and "ALPHA" compare equal.
    return strcasecmp(b, a);
}

TEST_F(SettingsTest, InstallingACollationKeepsEveryNameFindableAndCaseSensitive)
{
    const char* names[] = {"alpha", "Beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    for (const char* name : names)
        SetSetting(name, name);
    // Eight names are stored before the collation is installed, two while it is active, and the
    // lookups follow its removal. A table ordered by the collation would be searched in an order
    // it was not built in, and "ALPHA" would replace "alpha".
    TString::SetCollateFunction(CaselessReverseCollate);
    SetSetting("ALPHA", "upper");
    SetSetting("iota", "iota");
    TString::SetCollateFunction(nullptr);
    for (const char* name : names)
        EXPECT_EQ(GetSetting(name, "lost"), name);
    EXPECT_EQ(GetSetting("ALPHA", "lost"), "upper");
    EXPECT_EQ(GetSetting("iota", "lost"), "iota");
}

TEST_F(SettingsTest, BooleanIsTrueOnlyForANonZeroLeadingNumber)
{
    // Only the number at the front counts: "12abc" reads as 12, while "yes" and "true" have none
    // and are false like an empty value.
    const struct
    {
        const char* value;
        bool expected;
    } cases[] = {{"1", true}, {"7", true},    {"12abc", true}, {"-1", true}, {"0", false},
                 {"", false}, {"yes", false}, {"true", false}, {" 0", false}};
    for (const auto& c : cases)
    {
        SetSetting("glimmark", c.value);
        EXPECT_EQ(GetSettingBool("glimmark"), c.expected) << '"' << c.value << '"';
    }
    EXPECT_FALSE(GetSettingBool("nosuchsetting"));
}

TEST_F(SettingsTest, HookSeesEachStoreAfterItHappened)
{
    // Being static, the list can be used by the lambda without a capture; it is cleared because a
    // repeated run in the same process would find the old entries.
    static std::vector<std::string> seen;
    seen.clear();
    SetSettingHook(
        [](const TString& name, const TString& value)
        {
            // The value is already stored, and reading it from the hook must not deadlock.
            seen.push_back(std::string(name.c_str()) + "=" + value.c_str() + "/" + GetSetting(name).c_str());
        });
    SetSetting("viewportscale", "1.5");
    SetSettingHook(nullptr);
    SetSetting("viewportscale", "2");
    // The part after the slash is what GetSetting returned inside the hook. The store of "2" came
    // after the hook was removed and leaves no entry.
    EXPECT_EQ(seen, std::vector<std::string>{"viewportscale=1.5/1.5"});
}

TEST_F(SettingsTest, CheatModeNeedsTheCodeMadeForThisComputerUnderTheGameKey)
{
    const TString key = "Ab3dEf7hIjk9";
    // A valid code is the computer id encrypted under the game's key, so changing any of the three
    // settings can turn cheatmode off again.
    const TString cheatCode = TCrypt(key).EncryptString("pc-1234");
    ASSERT_TRUE(cheatCode.NotEmpty());

    SetSetting("computerid", "pc-1234");
    SetSetting("cheatcode", cheatCode);
    EXPECT_EQ(GetSetting("cheatmode"), "0") << "no key yet";
    EXPECT_EQ(GetSetting("encryptionkey", "missing"), "") << "entered empty by the evaluation";

    SetSetting("encryptionkey", key);
    EXPECT_EQ(GetSetting("cheatmode"), "1");

    // The code still deciphers to "pc-1234", which no longer equals the id; the earlier "1" must
    // not stick.
    SetSetting("computerid", "pc-9999");
    EXPECT_EQ(GetSetting("cheatmode"), "0");

    SetSetting("computerid", "pc-1234");
    SetSetting("cheatcode", "");
    EXPECT_EQ(GetSetting("cheatmode"), "0");
}

TEST_F(SettingsTest, CodeThatDeciphersToNothingDoesNotMatchAMissingComputerId)
{
    // The code deciphers to an empty string and computerid is empty too, so a bare comparison
    // would find them equal and give "1".
    ASSERT_EQ(TCrypt("Ab3dEf7hIjk9").DecryptString("not a code"), "");
    SetSetting("encryptionkey", "Ab3dEf7hIjk9");
    SetSetting("cheatcode", "not a code");
    EXPECT_EQ(GetSetting("computerid", "missing"), "");
    EXPECT_EQ(GetSetting("cheatmode"), "0");
}

TEST_F(SettingsTest, ThreadsReadingAndWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kKeys; ++i)
                {
                    SetSetting(TString::Printf("t%d_%d", t, i), TString::Printf("%d", i));
                    // Each thread reads its neighbour's names, thread 3 those of thread 0, while
                    // they may still be being written. The result is ignored because the name may
                    // not be stored yet.
                    GetSetting(TString::Printf("t%d_%d", (t + 1) % kThreads, i));
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A step of 37 samples nine names per thread, from 0 to 296.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeys; i += 37)
            EXPECT_EQ(GetSetting(TString::Printf("t%d_%d", t, i)).ToInt(), i);
    ClearSettings();
    EXPECT_EQ(GetSetting("t0_0", "gone"), "gone");
}

} // namespace
} // namespace HV50

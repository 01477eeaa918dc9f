/*
 * Runs the same operations on the test kit's fakes and on the engine bindings and expects the same
 * answers, so that tests built on a fake hold for the engine too. Preferences go through one fixed
 * sequence whose answers are gathered as text; string tables and files are checked in a loop over
 * the two implementations, seen through their common interface. A change to the behaviour of one
 * side has to be made on the other as well.
 */
#include "core/files/TStringTable.h"
#include "game/framework/qlCFileKV.h"
#include "game/framework/qlCPrefsDBKV.h"
#include "game/framework/qlCStringTableKV.h"
#include "tests/core/state/PlayerRecordsTest.h"
#include "tests/game/framework/kit/FakeFile.h"
#include "tests/game/framework/kit/FakePrefsDB.h"
#include "tests/game/framework/kit/FakeStringTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// One sequence of preference operations; the answers, in order, as text.
std::vector<std::string> PreferenceAnswers(qlIPrefsDB& prefs)
{
    std::vector<std::string> answers;
    const auto note = [&answers](const auto& value) { answers.push_back(TString(value).c_str()); };
    const auto number = [&answers](int value) { answers.push_back(std::to_string(value)); };
    // No user exists yet: the default of 750 comes back, the current user is -1 and the count is
    // 0.
    number(prefs.GetInt("soundlevel", 750, -2));
    number(prefs.GetCurrentUser());
    number(prefs.GetNumUsers());
    prefs.SetInt("volume", 40, -1, false);
    number(prefs.GetInt("volume", 0, -1));
    prefs.SetString("name", "Ann", 0, true);
    // Writing for user 2 makes the count 3, although nothing was ever written for user 1.
    prefs.SetString("name", "Bob", 2, true);
    number(prefs.GetNumUsers());
    // There is no user 5, so the count stays at 3.
    prefs.DeleteUser(5);
    number(prefs.GetNumUsers());
    prefs.SetCurrentUser(2);
    number(prefs.GetCurrentUser());
    // Here -2 means the current user, which is 2: the name read is Bob, and the level written next
    // is found again under 2.
    note(prefs.GetString("name", "none", -2));
    prefs.SetInt("level", 3, -2, true);
    number(prefs.GetInt("level", 0, 2));
    // Deleting user 0 moves the later ones down by one. The count falls to 2, the current user
    // goes from 2 to 1, Bob now answers at 1, and the nameless former user 1 answers "none" at 0.
    prefs.DeleteUser(0);
    number(prefs.GetNumUsers());
    number(prefs.GetCurrentUser());
    note(prefs.GetString("name", "none", 1));
    note(prefs.GetString("name", "none", 0));
    prefs.Save();
    return answers;
}

class ContractTest : public PlayerRecordsTest
{
};

TEST_F(ContractTest, PreferencesAnswerAlikeInTheFakeAndTheEngineBinding)
{
    const std::vector<std::string> expected = {"750", "-1", "0", "40", "3",   "3",   "2",
                                               "Bob", "3",  "2", "1",  "Bob", "none"};
    FakePrefsDB fake;
    EXPECT_EQ(PreferenceAnswers(fake), expected);
    EXPECT_EQ(fake.saves, 1);
    // The sequence expects to start without users, so the engine's store has to be empty at this
    // point.
    qlCPrefsDBKV engine;
    EXPECT_EQ(PreferenceAnswers(engine), expected);
}

TEST_F(ContractTest, StringTablesAnswerAlikeAndTheEngineTableGoesQuiet)
{
    Asset("strings.xml",
          "<Workbook><Table><Row><Cell><Data>HELLO</Data></Cell><Cell><Data>Hello</Data></Cell></Row>"
          "</Table></Workbook>");
    BuildFileIndex();
    TStringTable table;
    ASSERT_TRUE(table.Reload("strings.xml"));
    // Shows that the table does log a missing label before a binding holds it; without this, the
    // silence checked at the end would prove nothing.
    table.GetString("BEFORE");
    EXPECT_TRUE(LogHas("Missing string for label 'BEFORE'"));

    FakeStringTable fake;
    fake.texts["HELLO"] = "Hello";
    // Making the binding quiets the table itself, so even the direct lookup of AFTER below leaves
    // no line in the log.
    qlCStringTableKV engine(&table);
    for (qlIStringTable* strings :
         {static_cast<qlIStringTable*>(&fake), static_cast<qlIStringTable*>(&engine)})
    {
        EXPECT_EQ(strings->GetString("HELLO"), "Hello");
        EXPECT_EQ(strings->GetString("MISSING"), "#####");
        EXPECT_EQ(strings->GetMissingText(), "#####");
    }
    table.GetString("AFTER");
    EXPECT_FALSE(LogHas("'MISSING'"));
    EXPECT_FALSE(LogHas("'AFTER'"));
}

TEST_F(ContractTest, FilesAnswerAlikeInTheFakeAndTheEngineBinding)
{
    Asset("data/level.txt", "abc");
    BuildFileIndex();
    auto contents = std::make_shared<FakeFileContents>();
    (*contents)["data/level.txt"] = "abc";
    FakeFile fake(contents);
    qlCFileKV engine;
    for (qlIFile* file : {static_cast<qlIFile*>(&fake), static_cast<qlIFile*>(&engine)})
    {
        // A file that was never opened has length 0 and reads nothing.
        EXPECT_EQ(file->GetLength(), 0);
        char bytes[8] = {};
        EXPECT_EQ(file->Read(bytes, 8), 0);
        ASSERT_TRUE(file->Open("data/level.txt", 0));
        EXPECT_EQ(file->GetLength(), 3);
        EXPECT_EQ(file->Read(bytes, 2), 2);
        // Two of the three bytes are already read, so a request for 8 gets the 1 that is left.
        EXPECT_EQ(file->Read(bytes + 2, 8), 1);
        EXPECT_STREQ(bytes, "abc");
        EXPECT_EQ(file->Read(nullptr, 8), 0);
        // A failed Open also lets go of the file opened before: its length and reads are back to
        // 0.
        EXPECT_FALSE(file->Open("data/missing.txt", 0));
        EXPECT_EQ(file->GetLength(), 0);
        EXPECT_EQ(file->Read(bytes, 8), 0);
    }
}

} // namespace
} // namespace HV50

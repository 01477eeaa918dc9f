/*
 * Runs a score store against files in the fixture's player folder and checks both its answers and
 * the bytes it leaves behind. A test commonly builds a THiscoreData, enciphers it into
 * user/hiscore.dat, lets a TKvHiscores load it, changes scores or players, then decodes the file
 * with a cipher of its own, so that the disk and not the store's memory is judged. Later tests
 * hold the file's lock themselves to play another program, or swap the file between loading and
 * saving. Order matters in these: the file must be in place before the store is built, and the
 * player name is set before the scores that are to carry it.
 */
#include "core/state/TKvHiscores.h"

#include "core/base/TCrypt.h"
#include "core/state/HiscoreFile.h"
#include "core/state/PlayerFiles.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace HV50
{
namespace
{

// Each helper that enciphers or deciphers makes a new TCrypt from kKey, so no cipher state passes
// from a write to the read that checks it.
class TKvHiscoresTest : public PlayerRecordsTest
{
protected:
    std::string FilePath() const { return UserFile("hiscore.dat"); }

    // Replaces the whole file. Tests call it before they build the store, because loading and its
    // log messages happen in the constructor.
    void WriteStore(const THiscoreData& data)
    {
        TCrypt cipher(kKey);
        m_folder.Write("user/hiscore.dat", EncodeHiscoreFile(data, cipher));
    }

    // Reads the disk, so a change still waiting in a store's memory does not show here. EXPECT_EQ
    // is used because the ASSERT macros return without a value, which a function with a result
    // cannot do; after a failure the caller gets whatever was decoded.
    THiscoreData ReadStore()
    {
        TCrypt cipher(kKey);
        THiscoreData data;
        EXPECT_EQ(DecodeHiscoreFile(FileBytes(FilePath()).value_or(""), cipher, data),
                  THiscoreFileState::Loaded);
        return data;
    }

    // The last 8 bytes are not part of the enciphered text and are cut off first. Going through
    // c_str() ends the result at the first NUL, which drops the padding of the last cipher block.
    std::string StoredText()
    {
        TCrypt cipher(kKey);
        const std::string bytes = FileBytes(FilePath()).value_or("");
        return DecipherBytes(cipher, bytes.substr(0, bytes.size() - 8)).c_str();
    }

    // Makes rows already in falling order: Rows(3, 100, "ann") gives 100, 99 and 98. The ranks
    // keep their default, so a test that expects real ranks shows that other code filled them in.
    static std::vector<THiscoreRow> Rows(int count, int topScore, const char* name)
    {
        std::vector<THiscoreRow> rows(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            rows[static_cast<std::size_t>(i)].score = topScore - i;
            rows[static_cast<std::size_t>(i)].name = name;
            // The index padded with zeros to 32 digits, the length of the guids the store makes.
            // Rows differ within one call, but two calls repeat the same guids.
            rows[static_cast<std::size_t>(i)].guid = TString::Printf("%032d", i);
        }
        return rows;
    }

    static std::vector<int> Scores(const std::vector<THiscoreRow>& rows)
    {
        std::vector<int> scores;
        for (const THiscoreRow& row : rows)
            scores.push_back(row.score);
        return scores;
    }
};

TEST_F(TKvHiscoresTest, EqualScoresShareARankAndTheOlderRowLeads)
{
    {
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        // The scores arrive out of order and with a tie, so both the sorting and the handling of
        // equals are put to work.
        for (int score : {50, 70, 70, 60})
            hiscores.AddScore(score, false, "level 3");
        int score = 0;
        int rank = 0;
        TString data;
        ASSERT_TRUE(hiscores.GetPlayerScore(TKvHiscores::Best, &score, &rank, &data));
        EXPECT_EQ(score, 70);
        EXPECT_EQ(rank, 1);
        EXPECT_EQ(data, "level 3");
        // Neither selector has a row behind it here: no server row was given, and 7 is not a row
        // the store knows. Both answer false, with null accepted for the results not wanted.
        EXPECT_FALSE(hiscores.GetPlayerScore(TKvHiscores::ServerRow, &score, nullptr, nullptr));
        EXPECT_FALSE(hiscores.GetPlayerScore(7, &score, nullptr, nullptr));
    }
    const std::vector<THiscoreRow> rows = ReadStore().tables[""];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Scores(rows), (std::vector<int>{70, 70, 60, 50}));
    std::vector<int> ranks;
    for (const THiscoreRow& row : rows)
        ranks.push_back(row.rank);
    // A rank is one more than the number of better rows: both 70s get 1, the 60 has two rows above
    // it and gets 3, and the 50 gets 4.
    EXPECT_EQ(ranks, (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(rows[0].guid.ByteLength(), 32);
    EXPECT_NE(rows[0].guid, rows[1].guid);

    // The older of the two 70s was added second overall: it keeps the lead when reloaded.
    TKvHiscores again(true);
    again.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    // This third 70 goes behind both older ones, to index 2. Its empty game data tells it from the
    // other two, which carry "level 3".
    again.AddScore(70, false, "");
    EXPECT_EQ(ReadStore().tables[""][0].guid, rows[0].guid);
    EXPECT_EQ(ReadStore().tables[""][2].gameData, "");
}

TEST_F(TKvHiscoresTest, AFullTableKeepsFiveHundredRows)
{
    THiscoreData data;
    // The table is full with the scores 1000 down to 501.
    data.tables[""] = Rows(TKvHiscores::kMaxRows, 1000, "bob"); // ranks left 0 in the fixture
    WriteStore(data);

    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    hiscores.AddScore(1, false, "");
    std::vector<THiscoreRow> rows = ReadStore().tables[""];
    ASSERT_EQ(rows.size(), 500u) << "a score lower than every row is not added";
    EXPECT_EQ(rows.back().score, 501);
    EXPECT_EQ(rows.back().rank, 500) << "the file was rewritten";

    // Equal to bob's 502 at index 498, so it goes behind that row to index 499. The 501 moves to
    // index 500, past the limit, and is dropped, which leaves ann's row as the last.
    hiscores.AddScore(502, false, "");
    rows = ReadStore().tables[""];
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.back().score, 502) << "the last row dropped out";
    EXPECT_EQ(rows.back().name, "ann");
}

TEST_F(TKvHiscoresTest, LoadingKeepsALongerTableUntilTheNextScore)
{
    THiscoreData data;
    // One hundred rows more than a table may keep after a score is added.
    data.tables["arcade"] = Rows(600, 1000, "bob");
    WriteStore(data);

    TKvHiscores hiscores(true);
    // The name matches no row, so there is nothing to save and the long table must stay on disk
    // uncut.
    hiscores.DeleteUser("nobody");
    EXPECT_EQ(ReadStore().tables["arcade"].size(), 600u);
    hiscores.SetPlayerValue(TKvHiscores::TableName, "arcade");
    // The new row leads and makes 601; cutting to 500 leaves it and bob's 1000 down to 502.
    hiscores.AddScore(2000, false, "");
    const std::vector<THiscoreRow> rows = ReadStore().tables["arcade"];
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().score, 2000);
}

TEST_F(TKvHiscoresTest, OneRowPerPlayerKeepsTheBestAndItsGuid)
{
    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    hiscores.AddScore(80, true, "first");
    // Noted before the other scores come, to show later that the row was improved in place and not
    // replaced by a new one.
    const TString guid = ReadStore().tables[""][0].guid;
    hiscores.AddScore(70, true, "lower");
    // An equal score counts as no improvement, so the game data of the first 80 must stay.
    hiscores.AddScore(80, true, "equal");
    std::vector<THiscoreRow> rows = ReadStore().tables[""];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].gameData, "first");

    // Only a strictly higher score changes the row. It takes the new score but keeps its guid.
    hiscores.AddScore(90, true, "higher");
    rows = ReadStore().tables[""];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 90);
    EXPECT_EQ(rows[0].guid, guid);
}

TEST_F(TKvHiscoresTest, DeleteUserRemovesRowsMedalsAndAccount)
{
    THiscoreData data;
    data.tables[""] = Rows(2, 100, "ann");
    data.tables["b"] = Rows(3, 100, "bob");
    // Puts ann between two of bob's rows. Taking her 99 out leaves 100 and 98, and the second of
    // these must move from rank 3 to rank 2.
    data.tables["b"][1].name = "ann";
    data.medals["ann"] = {{"gold", "game", "", "", false}};
    // The password is a word that occurs nowhere else in the data, so searching the deciphered
    // text for it is enough to prove it gone.
    data.accounts["ann"] = {"ann@web", "secret"};
    data.accounts["bob"] = {"bob@web", "hunter2"};
    WriteStore(data);
    {
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        // Shows that the account was loaded; without this the EXPECT_FALSE after the deletion
        // would also pass for a store that had read nothing.
        EXPECT_TRUE(hiscores.GetAccount(nullptr, nullptr));
        hiscores.DeleteUser("ann");
        EXPECT_FALSE(hiscores.GetAccount(nullptr, nullptr));
        EXPECT_EQ(hiscores.GetNumMedals(), 0);
    }
    const std::string text = StoredText();
    // The emptied table is still written, as an element without rows. The check needs the raw
    // text, since decoding drops such a table.
    EXPECT_NE(text.find("<score name=\"\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << "the password leaves with the player";

    THiscoreData stored = ReadStore();
    EXPECT_EQ(stored.tables.count(""), 0u) << "a table without rows is dropped on loading";
    ASSERT_EQ(stored.tables["b"].size(), 2u);
    EXPECT_EQ(stored.tables["b"][1].rank, 2);
    EXPECT_EQ(stored.accounts.count("ann"), 0u);
    EXPECT_EQ(stored.accounts["bob"].password, "hunter2");
}

TEST_F(TKvHiscoresTest, MedalListsAndAccountsRoundTrip)
{
    THiscoreData data;
    // The second field decides what GetMedal reports as modeMedal: "game" gives 0 and "type" gives
    // 1. The last field says whether the medal was submitted, so ann has one that still waits.
    data.medals["ann"] = {{"gold", "game", "", "g1", false}, {"speed", "type", "timed", "", true}};
    data.medals["bob"] = {{"silver", "type", "relaxed", "x", false}};
    data.accounts["ann"] = {"ann@web", "pw"};
    WriteStore(data);

    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    EXPECT_EQ(hiscores.GetNumMedals(), 2);
    EXPECT_EQ(hiscores.GetNumUnsubmittedMedals(), 1);
    TString name, mode, gameData;
    // Starts at a value GetMedal does not give in this test, so a result left unset would be
    // noticed.
    int modeMedal = -1;
    ASSERT_TRUE(hiscores.GetMedal(1, &name, &modeMedal, &mode, &gameData));
    EXPECT_EQ(name, "speed");
    EXPECT_EQ(modeMedal, 1);
    EXPECT_EQ(mode, "timed");
    // Null pointers are allowed for results the caller does not want.
    ASSERT_TRUE(hiscores.GetMedal(0, nullptr, &modeMedal, nullptr, &gameData));
    EXPECT_EQ(modeMedal, 0);
    EXPECT_EQ(gameData, "g1");
    // Two medals make 0 and 1 the valid indices. The index just past them and a negative one are
    // refused.
    EXPECT_FALSE(hiscores.GetMedal(2, &name, nullptr, nullptr, nullptr));
    EXPECT_FALSE(hiscores.GetMedal(-1, &name, nullptr, nullptr, nullptr));
    TString account, password;
    ASSERT_TRUE(hiscores.GetAccount(&account, &password));
    EXPECT_EQ(account, "ann@web");
    EXPECT_EQ(password, "pw");

    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "bob");
    EXPECT_EQ(hiscores.GetNumMedals(), 1);
    EXPECT_FALSE(hiscores.GetAccount(&account, &password));
    // Bob's score forces the whole file to be written anew, so ann's medals, which this save has
    // no business with, must be carried through unchanged.
    hiscores.AddScore(10, false, "");

    THiscoreData stored = ReadStore();
    ASSERT_EQ(stored.medals["ann"].size(), 2u);
    EXPECT_EQ(stored.medals["ann"][1].mode, "timed");
    EXPECT_TRUE(stored.medals["ann"][1].submitted);
    ASSERT_EQ(stored.medals["bob"].size(), 1u);
    EXPECT_EQ(stored.medals["bob"][0].gameData, "x");
}

TEST_F(TKvHiscoresTest, OneChangedByteIsReportedAndTheFileSetAside)
{
    THiscoreData data;
    data.tables[""] = Rows(3, 100, "ann");
    WriteStore(data);
    std::string bytes = *FileBytes(FilePath());
    // Flips one bit within the first eight bytes. The length stays right, so the checksum has to
    // notice it.
    bytes[5] = static_cast<char>(bytes[5] ^ 0x40);
    m_folder.Write("user/hiscore.dat", bytes);

    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    EXPECT_TRUE(LogHas("HiScores: Checksum did not match! Ignoring saved score data."));
    EXPECT_FALSE(hiscores.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
    // The damaged file is moved, not deleted: its bytes stay under the new name.
    EXPECT_EQ(FileBytes(UserFile("hiscore.dat.bad")), bytes);

    // The three old rows were ignored, so the next save starts a new file that holds this one row.
    hiscores.AddScore(5, false, "");
    EXPECT_EQ(ReadStore().tables[""].size(), 1u);
}

TEST_F(TKvHiscoresTest, AnOversizedFileIsSetAsideUnread)
{
    // One byte more than the limit. The log must name the limit itself, 16777216.
    const std::string big(kMaxHiscoreFileBytes + 1, 'x');
    m_folder.Write("user/hiscore.dat", big);
    TKvHiscores hiscores(true);
    EXPECT_TRUE(LogHas("is larger than 16777216 bytes: ignored"));
    EXPECT_EQ(FileBytes(UserFile("hiscore.dat.bad")).value_or("").size(), big.size());
    hiscores.AddScore(5, false, "");
    EXPECT_EQ(ReadStore().tables[""].size(), 1u);
}

TEST_F(TKvHiscoresTest, TheEmptyStoreIsThirtyTwoBytes)
{
    {
        TKvHiscores hiscores(false);
        // The score is accepted in memory; a store built with false just does not save it.
        hiscores.AddScore(5, false, "");
    }
    EXPECT_FALSE(FileBytes(FilePath())) << "without the save flag nothing is written";

    TCrypt cipher(kKey);
    m_folder.Write("user/hiscore.dat", EncodeHiscoreFile(THiscoreData(), cipher));
    // The text has 22 characters. With its closing NUL it is filled up to 24 bytes, three cipher
    // blocks, and the 8 bytes behind it make 32.
    EXPECT_EQ(FileBytes(FilePath()).value_or("").size(), 32u);
    EXPECT_EQ(StoredText(), "<?xml version=\"1.0\"?>\n");
    TKvHiscores hiscores(true);
    EXPECT_FALSE(LogHas("Checksum"));

    // Eight bytes or fewer read as an empty store, without a message.
    m_folder.Write("user/hiscore.dat", "12345678");
    TKvHiscores shortFile(true);
    EXPECT_FALSE(LogHas("Checksum"));
}

TEST_F(TKvHiscoresTest, AFileGoneOrDamagedAtSaveTimeDeletesNothing)
{
    const struct
    {
        const char* change;
        std::function<void(const std::string&)> apply;
        const char* keptAs; // where the file's bytes went, if anywhere
    } cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, nullptr},
        {"set aside by another copy",
         [](const std::string& path) { std::filesystem::rename(path, path + ".bad"); }, nullptr},
        {"one byte flipped",
         [](const std::string& path)
         {
             std::string bytes = *FileBytes(path);
             bytes[3] = static_cast<char>(bytes[3] ^ 0x01);
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "hiscore.dat.bad"},
        {"cut to eight bytes", [](const std::string& path) { std::filesystem::resize_file(path, 8); },
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Also removes the .bad file of the case before; with that one left, the next damaged file
        // would get another name than keptAs says.
        std::filesystem::remove_all(m_folder / "user");
        THiscoreData data;
        data.tables[""] = Rows(3, 100, "ann");
        data.tables[""][1].name = "bob";
        data.tables[""][2].name = "cy";
        WriteStore(data);

        TKvHiscores hiscores(true);
        // The change falls between loading and saving: the store already holds the three rows, and
        // the save must not take the missing or damaged file to mean that they were deleted.
        c.apply(FilePath());
        // Taken after the change, so it holds the damaged bytes. It is empty for the cases that
        // take the file away, and is compared only where keptAs is set.
        const std::optional<std::string> changed = FileBytes(FilePath());
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "dee");
        hiscores.AddScore(50, false, "");

        std::vector<std::string> names;
        const THiscoreData stored = ReadStore();
        for (const THiscoreRow& row : stored.tables.at(""))
            names.push_back(row.name.c_str());
        EXPECT_EQ(names, (std::vector<std::string>{"ann", "bob", "cy", "dee"}));
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        int rank = 0;
        EXPECT_TRUE(hiscores.GetPlayerScore(TKvHiscores::Best, nullptr, &rank, nullptr));
        // Bob's 99 stands behind ann's 100. This asks the store itself, so memory and file are
        // both checked.
        EXPECT_EQ(rank, 2);
        if (c.keptAs)
        {
            EXPECT_EQ(FileBytes(UserFile(c.keptAs)), changed) << "the damaged file is kept";
        }
    }
}

TEST_F(TKvHiscoresTest, ASaveThatCannotLockKeepsItsChangesForTheNext)
{
    FileLock::SetWaitCap(0); // the wait runs out at once
    // Held by pointer so that the test can end this store at a chosen moment and watch its last
    // try to save.
    auto first = std::make_unique<TKvHiscores>(true);
    first->SetPlayerValue(TKvHiscores::PlayerName, "ann");
    first->AddScore(10, false, "");
    const std::string before = *FileBytes(FilePath());
    {
        const TPlayerFileLock other(FilePath(), 0);
        ASSERT_TRUE(other.IsHeld());
        // The 11 is now in the memory of this store alone.
        first->AddScore(11, false, "");
        EXPECT_EQ(FileBytes(FilePath()), before) << "nothing is written without the lock";
        EXPECT_TRUE(LogHas("Cannot lock " + FilePath() + ": another program holds it")) << LogText();
        EXPECT_TRUE(LogHas("the changes wait for the next save")) << LogText();
    }
    {
        // Loads a file that knows only the 10 and adds its 5, so the file moves on while the first
        // store still has an unsaved change.
        TKvHiscores second(true);
        second.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        second.AddScore(5, false, "");
    }
    // The save has to join both sides: 10 and 5 from the file, the waiting 11 and the new 12 from
    // memory. Writing memory alone would lose bob's 5, and reading the file alone would lose the
    // 11.
    first->AddScore(12, false, "");
    EXPECT_EQ(Scores(ReadStore().tables[""]), (std::vector<int>{12, 11, 10, 5}));

    // A change that no save could write is tried once more when the store goes.
    {
        const TPlayerFileLock other(FilePath(), 0);
        first->AddScore(13, false, "");
    }
    EXPECT_EQ(ReadStore().tables[""].size(), 4u);
    // The lock is free again by now, so the try made on destruction writes the 13.
    first.reset();
    EXPECT_EQ(Scores(ReadStore().tables[""]), (std::vector<int>{13, 12, 11, 10, 5}));

    // Held past that try too, the loss is told.
    {
        const TPlayerFileLock other(FilePath(), 0);
        // Declared after the lock and so destroyed before it: its last try still finds the file
        // held and fails.
        TKvHiscores third(true);
        third.AddScore(1, false, "");
    }
    EXPECT_TRUE(LogHas("HiScores: gave up saving hiscore.dat")) << LogText();
    EXPECT_EQ(ReadStore().tables[""].size(), 5u);
}

// While another program holds the file, a save that changes nothing (a lower score of a player who
// keeps one row) leaves the file to it: nothing is kept back for later, and the store goes without
// another try or a word of lost changes.
TEST_F(TKvHiscoresTest, ASaveThatChangesNothingLeavesNothingWaiting)
{
    FileLock::SetWaitCap(0);
    {
        TKvHiscores first(true);
        first.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        // The true keeps one row per player, which is what makes the later 10 a change of nothing.
        first.AddScore(50, true, "");
    }
    const std::string before = *FileBytes(FilePath());
    {
        const TPlayerFileLock other(FilePath(), 0);
        ASSERT_TRUE(other.IsHeld());
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        hiscores.AddScore(10, true, "");
        hiscores.DeleteUser("nobody");
    }
    EXPECT_EQ(FileBytes(FilePath()), before);
    EXPECT_FALSE(LogHas("the changes wait")) << LogText();
    EXPECT_FALSE(LogHas("gave up saving")) << LogText();
}

// Something other than a plain file at the lock file's name (a pipe, a folder, a link) would
// keep every save out, and a second name of another player file (a hard link) would take the
// save's note in its place: it is set aside as a damaged hiscore file is, never over what was set
// aside before, and the save goes on. The other file keeps its bytes.
TEST_F(TKvHiscoresTest, ALockFileThatIsNoFileIsSetAsideAndTheSaveGoesOn)
{
    FileLock::SetWaitCap(0);
    const std::string lockPath = FilePath() + ".lock";
    // Its folder is not made either, so the link leads nowhere, and the test can see whether a
    // save creates something through it.
    const std::string target = m_folder / "elsewhere/target";
    const std::string preferences = m_folder / "user/prefsdb.dat";
    struct TCase
    {
        const char* kind;
        std::function<void(const std::string&)> make;
        std::filesystem::file_type type;
        const char* why;
    } const cases[] = {
        {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo, " is not a plain file"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory, " is not a plain file"},
        {"link", [&](const std::string& path) { std::filesystem::create_symlink(target, path); },
         std::filesystem::file_type::symlink, " is not a plain file"},
        {"hard link",
         [&](const std::string& path) { ASSERT_EQ(::link(preferences.c_str(), path.c_str()), 0); },
         std::filesystem::file_type::regular, " has other names too"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.kind);
        std::filesystem::remove_all(m_folder / "user");
        // Takes the first name for set-aside files, so the odd lock file has to go to .bad1 and
        // this one must keep its text.
        m_folder.Write("user/hiscore.dat.lock.bad", "set aside before");
        m_folder.Write("user/prefsdb.dat", "the player's preferences");
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        hiscores.AddScore(10, false, "");
        // Frees the name, in case the first save left a lock file there, for the odd one to be
        // made.
        std::filesystem::remove(lockPath);
        test.make(lockPath);

        hiscores.AddScore(11, false, "");
        EXPECT_EQ(Scores(ReadStore().tables[""]), (std::vector<int>{11, 10}));
        // symlink_status looks at the name itself. A check that followed links would judge a link
        // by its target.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lockPath)));
        EXPECT_EQ(std::filesystem::symlink_status(lockPath + ".bad1").type(), test.type);
        EXPECT_EQ(FileBytes(lockPath + ".bad"), "set aside before");
        EXPECT_FALSE(std::filesystem::exists(target)) << "a link's target is never made";
        EXPECT_EQ(FileBytes(preferences), "the player's preferences");
        EXPECT_TRUE(LogHas(lockPath + test.why + ": kept as " + lockPath + ".bad1")) << LogText();
        EXPECT_FALSE(LogHas("wait for the next save")) << LogText();
    }
}

// A save that changes nothing on disk neither rewrites nor syncs the file, nor makes one.
TEST_F(TKvHiscoresTest, ASaveThatChangesNothingLeavesTheFileAsItIs)
{
    struct TCase
    {
        bool fileBefore; // ann's 50 is stored
        int score;       // ann's score, kept once per player; 0: none
        const char* deleted;
    } const cases[] = {
        {true, 10, nullptr},
        {true, 50, nullptr},
        {true, 0, "nobody"},
        {false, 0, "nobody"},
    };
    // The inode number tells a file rewritten with the same bytes from one left alone, which
    // comparing contents could not. No value means that there is no file.
    auto fileId = [this]() -> std::optional<ino_t>
    {
        struct stat status
        {
        };
        return ::stat(FilePath().c_str(), &status) == 0 ? std::optional<ino_t>(status.st_ino) : std::nullopt;
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.score);
        std::filesystem::remove_all(m_folder / "user");
        if (test.fileBefore)
        {
            TKvHiscores first(true);
            first.SetPlayerValue(TKvHiscores::PlayerName, "ann");
            first.AddScore(50, true, "");
        }
        const std::optional<ino_t> before = fileId();
        ASSERT_EQ(before.has_value(), test.fileBefore);
        {
            // The inner block ends this store before the file is looked at, so a save made on
            // destruction would be caught too.
            TKvHiscores hiscores(true);
            hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
            if (test.score)
                hiscores.AddScore(test.score, true, "");
            if (test.deleted)
                hiscores.DeleteUser(test.deleted);
        }
        EXPECT_EQ(fileId(), before) << "a rewrite puts a new file in place";
    }
}

TEST_F(TKvHiscoresTest, AFileIsSetAsideOnlyUnderTheLock)
{
    FileLock::SetWaitCap(0);
    // Forty bytes are more than the eight that pass as an empty store, so the checksum is tested
    // and fails.
    m_folder.Write("user/hiscore.dat", std::string(40, 'x'));
    {
        const TPlayerFileLock other(FilePath(), 0);
        TKvHiscores hiscores(true);
        EXPECT_TRUE(LogHas("Checksum did not match")) << LogText();
    }
    EXPECT_FALSE(std::filesystem::exists(UserFile("hiscore.dat.bad"))) << "another copy may be replacing it";
    EXPECT_TRUE(std::filesystem::exists(FilePath()));
    // With the lock free, a new start finds the same file still in place and moves it.
    TKvHiscores hiscores(true);
    EXPECT_EQ(FileBytes(UserFile("hiscore.dat.bad")), std::string(40, 'x'));
}

TEST_F(TKvHiscoresTest, AKilledSavesTemporaryFilesGoAtTheNextStart)
{
    // A leftover is known by the store's own file name, ".tmp" and an ending of six letters and
    // digits. The next two files each miss one part: "notes.txt" is another kind of ending, and
    // the last belongs to another file.
    m_folder.Write("user/hiscore.dat.tmpAb3xZ9", "half a save");
    m_folder.Write("user/hiscore.dat.tmpnotes.txt", "not a save's");
    m_folder.Write("user/prefsdb.dat.tmpAb3xZ9", "another file's");
    {
        // A store built without the save flag reports nothing to clean up by deleting: the
        // leftover must still be there.
        TKvHiscores reader(false);
        EXPECT_TRUE(std::filesystem::exists(UserFile("hiscore.dat.tmpAb3xZ9"))) << "a reader changes nothing";
    }
    TKvHiscores hiscores(true);
    EXPECT_FALSE(std::filesystem::exists(UserFile("hiscore.dat.tmpAb3xZ9")));
    EXPECT_TRUE(std::filesystem::exists(UserFile("hiscore.dat.tmpnotes.txt")));
    EXPECT_TRUE(std::filesystem::exists(UserFile("prefsdb.dat.tmpAb3xZ9")));
    EXPECT_TRUE(LogHas("hiscore.dat.tmpAb3xZ9, left by a write that did not end")) << LogText();
}

TEST_F(TKvHiscoresTest, MissingKeyIsLogged)
{
    // The setting has to be emptied before the store is built, as the constructor is what looks
    // for the key.
    SetSetting("encryptionkey", "");
    TKvHiscores hiscores(false);
    EXPECT_TRUE(LogHas("ERROR: No encryption key set before TKvHiscores construction!"));
}

} // namespace
} // namespace HV50

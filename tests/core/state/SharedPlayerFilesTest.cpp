// Two copies of the game on one player folder: two stores on one file in this process, changes
// interleaved, and two processes writing at once. Nothing either copy saved may be lost, and no
// change may land on another player's records.

#include "core/base/Log.h"
#include "core/base/TCrypt.h"
#include "core/state/HiscoreFile.h"
#include "core/state/MetricsFileStore.h"
#include "core/state/PlayerFiles.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TMetricsFile.h"
#include "core/state/TPrefsDB.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

class SharedPlayerFilesTest : public PlayerRecordsTest
{
protected:
    void SetUp() override
    {
        PlayerRecordsTest::SetUp();
        std::filesystem::create_directories(m_folder / "user");
    }

    // The players' names in user order; "" for a user without one.
    static std::vector<std::string> Names(TPrefsDB& db)
    {
        std::vector<std::string> names;
        for (int user = 0; user < db.GetNumUsers(); ++user)
            names.push_back(db.GetString("name", "", user).c_str());
        return names;
    }

    static std::vector<std::string> StoredNames()
    {
        TPrefsDB db(false);
        return Names(db);
    }

    // Runs each body in a child process at once and waits for all of them to exit cleanly.
    static void InChildren(const std::vector<std::function<void()>>& bodies)
    {
        std::vector<pid_t> children;
        for (const auto& body : bodies)
        {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                body();
                _exit(0);
            }
            children.push_back(child);
        }
        for (const pid_t child : children)
        {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }

    THiscoreData StoredScores()
    {
        TCrypt cipher(kKey);
        THiscoreData data;
        EXPECT_EQ(DecodeHiscoreFile(FileBytes(UserFile("hiscore.dat")).value_or(""), cipher, data),
                  THiscoreFileState::Loaded);
        return data;
    }

    static std::multiset<std::string> RowsOf(const THiscoreData& data)
    {
        std::multiset<std::string> rows;
        for (const auto& [table, entries] : data.tables)
        {
            for (const THiscoreRow& row : entries)
                rows.insert(table + ":" + row.name.c_str() + ":" + std::to_string(row.score));
        }
        return rows;
    }
};

TEST_F(SharedPlayerFilesTest, TwoPreferenceStoresAddSetAndRemoveUsersWithoutTouchingEachOthers)
{
    TPrefsDB first(true);
    TPrefsDB second(true);
    first.SetString("name", "ann", first.GetNumUsers(), false);
    second.SetString("name", "bob", second.GetNumUsers(), false);
    first.Commit();
    second.Commit();
    EXPECT_EQ(Names(second), (std::vector<std::string>{"bob", "ann"}))
        << "after a commit the memory holds the file's players; bob keeps his number";
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"ann", "bob"}));

    // The first copy removes ann while the second, not knowing, changes her and then bob.
    first.DeleteUser(0);
    second.SetString("soundoff", "1", 1, false);
    second.SetString("musiclevel", "30", 0, false);
    second.SetString("letterbox", "1", -1, false);
    second.Commit();
    TPrefsDB stored(false);
    ASSERT_EQ(Names(stored), std::vector<std::string>{"bob"});
    EXPECT_EQ(stored.GetString("soundoff", "none", 0), "none") << "ann's value does not move to bob";
    EXPECT_EQ(stored.GetString("musiclevel", "", 0), "30");
    EXPECT_EQ(stored.GetString("letterbox", "", -1), "1");
    EXPECT_EQ(Names(second), std::vector<std::string>{"bob"});

    // Both add a player again; neither name overwrites the other's.
    first.SetString("name", "cy", first.GetNumUsers(), true);
    second.SetString("name", "dee", second.GetNumUsers(), true);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"bob", "cy", "dee"}));
}

TEST_F(SharedPlayerFilesTest, ALockedFileKeepsChangesQueuedAndAddsThemBesideTheFilesPlayers)
{
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, false);
        db.SetString("name", "bob", 1, true);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(UserFile("prefsdb.dat").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The waits for the lock are left out: the holder lets go only when the test says so.
    const TPrefsWaits noWaits{0, 0, 0};
    {
        // Locked for good at open: this copy sees no players and makes its first one.
        TPrefsDB db(true, noWaits);
        ASSERT_EQ(db.GetNumUsers(), 0);
        db.SetString("name", "cy", 0, true);
        EXPECT_TRUE(LogHas("changes are not saved yet")) << LogText();
        db.SetString("soundoff", "1", 0, true);
        EXPECT_EQ(db.GetString("name", "", 0), "cy");

        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_EQ(Names(db), (std::vector<std::string>{"cy", "ann", "bob"}))
            << "read as soon as it can be; this copy's player keeps its number";
        db.Commit();
        EXPECT_EQ(Names(db), (std::vector<std::string>{"cy", "ann", "bob"}));
    }
    TPrefsDB stored(false);
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(stored.GetString("soundoff", "0", 0), "0");
    EXPECT_EQ(stored.GetString("soundoff", "0", 2), "1");

    // Held past the closing commit's wait, the changes are reported lost, not saved.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        TPrefsDB db(true, noWaits);
        db.SetString("name", "dee", 0, true);
    }
    EXPECT_TRUE(LogHas("gave up saving to " + UserFile("prefsdb.dat") + "; ")) << LogText();
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST_F(SharedPlayerFilesTest, TwoProcessesAddingPlayersAtOnceKeepEveryName)
{
    constexpr int kPlayers = 12;
    auto addPlayers = [](const char* prefix)
    {
        return [prefix]
        {
            TPrefsDB db(true);
            for (int i = 0; i < kPlayers; ++i)
                db.SetString("name", TString::Printf("%s%d", prefix, i), db.GetNumUsers(), true);
        };
    };
    InChildren({addPlayers("a"), addPlayers("b")});
    const std::vector<std::string> names = StoredNames();
    std::set<std::string> expected;
    for (const char* prefix : {"a", "b"})
    {
        for (int i = 0; i < kPlayers; ++i)
            expected.insert(prefix + std::to_string(i));
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size()) << "no nameless players";
}

// The game's way of making a player: it is named under the number of players, then its settings
// and the current player go under that same number, each committed.
void MakePlayer(TPrefsDB& db, const std::string& name)
{
    const int index = db.GetNumUsers();
    db.SetString("name", name.c_str(), index, true);
    db.SetString("soundlevel", ("sound-of-" + name).c_str(), index, true);
    db.SetCurrentUser(index);
    db.SetString("level", ("progress-of-" + name).c_str(), -2, true);
}

TEST_F(SharedPlayerFilesTest, APlayerMadeAfterAnotherCopyMadeOneKeepsItsOwnRecord)
{
    TPrefsDB menu(true); // waits in the menu, knowing no players
    {
        TPrefsDB other(true);
        MakePlayer(other, "alice");
    }
    MakePlayer(menu, "bob");
    EXPECT_EQ(menu.GetString("name", "", -2), "bob");
    EXPECT_EQ(menu.GetString("name", "", menu.GetCurrentUser()), "bob");
    {
        TPrefsDB stored(false);
        ASSERT_EQ(Names(stored), (std::vector<std::string>{"alice", "bob"}));
        for (const char* name : {"alice", "bob"})
        {
            const int user = std::string(name) == "alice" ? 0 : 1;
            EXPECT_EQ(stored.GetString("soundlevel", "", user), TString("sound-of-") + name);
            EXPECT_EQ(stored.GetString("level", "", user), TString("progress-of-") + name);
        }
        EXPECT_EQ(stored.GetCurrentUser(), 1) << "the current player is bob wherever he is listed";
    }

    // Another copy removes a player listed before the current one: the current one stays.
    TPrefsDB listing(true); // alice, bob; bob current
    {
        TPrefsDB other(true);
        other.DeleteUser(0);
    }
    listing.SetString("level", "later", -2, true);
    listing.SetString("level", "later still", -2, true);
    EXPECT_EQ(listing.GetString("name", "", -2), "bob");
    TPrefsDB stored(false);
    ASSERT_EQ(Names(stored), std::vector<std::string>{"bob"}) << "no nameless player";
    EXPECT_EQ(stored.GetString("level", "", 0), "later still");
}

TEST_F(SharedPlayerFilesTest, APlayerMadeInAnotherProcessMeanwhileKeepsItsOwnRecord)
{
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        TPrefsDB menu(true);
        char signal = 0;
        if (write(ready[1], "r", 1) != 1 || read(go[0], &signal, 1) != 1)
            _exit(2);
        MakePlayer(menu, "bob");
        _exit(menu.GetString("name", "", -2) == "bob" ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    {
        TPrefsDB other(true);
        MakePlayer(other, "alice");
    }
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's current player is bob";
    for (int descriptor : {ready[0], ready[1], go[0], go[1]})
        close(descriptor);

    TPrefsDB stored(false);
    ASSERT_EQ(Names(stored), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(stored.GetString("level", "", 0), "progress-of-alice");
    EXPECT_EQ(stored.GetString("level", "", 1), "progress-of-bob");
    EXPECT_EQ(stored.GetCurrentUser(), 1);
}

TEST_F(SharedPlayerFilesTest, AFileLockedAtOpenIsReadBeforeTheFirstChange)
{
    {
        TPrefsDB db(true);
        MakePlayer(db, "alice");
        db.SetString("level", "3", -2, true);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(UserFile("prefsdb.dat").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        TPrefsDB db(true, TPrefsWaits{0, 0, 0});
        EXPECT_EQ(db.GetNumUsers(), 0);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);

        // The session's player 0 is the file's alice, and she is current.
        EXPECT_EQ(db.GetCurrentUser(), 0);
        db.SetString("level", "10", 0, true);
        EXPECT_EQ(db.GetString("name", "", -2), "alice");
    }
    sqlite3_close(holder);
    TPrefsDB stored(false);
    ASSERT_EQ(Names(stored), std::vector<std::string>{"alice"}) << "no nameless player";
    EXPECT_EQ(stored.GetString("level", "", 0), "10");
}

TEST_F(SharedPlayerFilesTest, TwoHiscoreStoresKeepEachOthersScores)
{
    TKvHiscores first(true);
    TKvHiscores second(true);
    first.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    second.SetPlayerValue(TKvHiscores::PlayerName, "bob");
    first.AddScore(10, false, "");
    second.AddScore(20, false, "");
    first.AddScore(30, false, "");
    EXPECT_EQ(RowsOf(StoredScores()), (std::multiset<std::string>{":ann:10", ":bob:20", ":ann:30"}));
    const std::vector<THiscoreRow> rows = StoredScores().tables[""];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[2].score, 10);

    // A removal reaches only what that copy removed; the other's later rows stay.
    second.AddScore(5, false, "");
    first.DeleteUser("bob");
    EXPECT_EQ(RowsOf(StoredScores()), (std::multiset<std::string>{":ann:10", ":ann:30", ":bob:5"}))
        << "the first copy knew bob's 20 only";
    // The next save brings the other copy's removal into this copy's table.
    second.AddScore(1, false, "");
    int best = 0;
    ASSERT_TRUE(second.GetPlayerScore(TKvHiscores::Best, &best, nullptr, nullptr));
    EXPECT_EQ(best, 5);
    EXPECT_EQ(RowsOf(StoredScores()), (std::multiset<std::string>{":ann:10", ":ann:30", ":bob:5", ":bob:1"}));
}

// The second copy starts after the file the first copy saved was removed, set aside, or replaced
// by a file that no save of this game wrote (the lock file's note does not describe it). The
// file the second copy then writes does not descend from the first copy's: a row that the first
// copy holds and that file lacks was removed by nobody, and stays.
TEST_F(SharedPlayerFilesTest, ARowNoCopyRemovedStaysWhenTheFileBeganAnewBetweenSaves)
{
    const std::string path = UserFile("hiscore.dat");
    const struct
    {
        const char* what;
        std::function<void()> apply;
        std::multiset<std::string> others; // the rows of the file put in place
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(path); }, {}},
        {"set aside", [&] { std::filesystem::rename(path, path + ".bad"); }, {}},
        {"replaced by another program",
         [&]
         {
             THiscoreData other;
             THiscoreRow row;
             row.score = 7;
             row.name = "eve";
             row.guid = "e";
             other.tables[""] = {row};
             TCrypt cipher(kKey);
             m_folder.Write("user/hiscore.dat", EncodeHiscoreFile(other, cipher));
         },
         {":eve:7"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder / "user");
        std::filesystem::create_directories(m_folder / "user");
        TKvHiscores first(true);
        first.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        first.AddScore(20, false, "");
        c.apply();

        TKvHiscores late(true);
        late.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        late.AddScore(10, false, "");
        late.SetPlayerValue(TKvHiscores::PlayerName, "cy");
        late.AddScore(30, false, "");
        first.SetPlayerValue(TKvHiscores::PlayerName, "dee");
        first.AddScore(5, false, "");

        std::multiset<std::string> expected = {":bob:20", ":ann:10", ":cy:30", ":dee:5"};
        expected.insert(c.others.begin(), c.others.end());
        EXPECT_EQ(RowsOf(StoredScores()), expected);
        first.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        EXPECT_TRUE(first.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr))
            << "bob stays its own";

        // From now on both copies work on one lineage: a removal by one reaches the other.
        late.AddScore(1, false, "");
        late.DeleteUser("bob");
        first.SetPlayerValue(TKvHiscores::PlayerName, "dee");
        first.AddScore(6, false, "");
        expected.erase(":bob:20");
        expected.insert({":cy:1", ":dee:6"});
        EXPECT_EQ(RowsOf(StoredScores()), expected);
        first.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        EXPECT_FALSE(first.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
    }
}

// A file saved before the lock file kept notes: copies that read the same file share its lineage,
// so a removal by one still reaches the other.
TEST_F(SharedPlayerFilesTest, CopiesThatReadAFileWithoutANoteShareItsLineage)
{
    {
        TKvHiscores writer(true);
        writer.SetPlayerValue(TKvHiscores::PlayerName, "bob");
        writer.AddScore(20, false, "");
        writer.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        writer.AddScore(10, false, "");
    }
    std::filesystem::remove(UserFile("hiscore.dat.lock"));
    TKvHiscores first(true);
    TKvHiscores second(true);
    first.DeleteUser("bob");
    second.SetPlayerValue(TKvHiscores::PlayerName, "cy");
    second.AddScore(30, false, "");
    EXPECT_EQ(RowsOf(StoredScores()), (std::multiset<std::string>{":ann:10", ":cy:30"}));
}

TEST_F(SharedPlayerFilesTest, TwoProcessesSavingScoresAtOnceKeepEveryScore)
{
    constexpr int kScores = 15;
    auto addScores = [](const char* player, int base)
    {
        return [player, base]
        {
            TKvHiscores hiscores(true);
            hiscores.SetPlayerValue(TKvHiscores::PlayerName, player);
            for (int i = 0; i < kScores; ++i)
                hiscores.AddScore(base + i, false, "");
        };
    };
    InChildren({addScores("ann", 100), addScores("bob", 200)});
    std::multiset<std::string> expected;
    for (int i = 0; i < kScores; ++i)
    {
        expected.insert(":ann:" + std::to_string(100 + i));
        expected.insert(":bob:" + std::to_string(200 + i));
    }
    EXPECT_EQ(RowsOf(StoredScores()), expected);
}

TEST_F(SharedPlayerFilesTest, AFailedHiscoreWriteTakesNothingOverFromTheOtherCopy)
{
    InChildren({[this]
                {
                    TKvHiscores first(true);
                    TKvHiscores second(true);
                    first.SetPlayerValue(TKvHiscores::PlayerName, "ann");
                    second.SetPlayerValue(TKvHiscores::PlayerName, "bob");
                    first.AddScore(10, false, "");
                    second.AddScore(5, false, "");
                    // The disk is full for the next write: it fails with EFBIG instead of a signal.
                    std::signal(SIGXFSZ, SIG_IGN);
                    rlimit limit{};
                    getrlimit(RLIMIT_FSIZE, &limit);
                    const rlimit full{16, limit.rlim_max};
                    setrlimit(RLIMIT_FSIZE, &full);
                    const std::optional<std::string> before = FileBytes(UserFile("hiscore.dat"));
                    first.AddScore(11, false, "");
                    if (FileBytes(UserFile("hiscore.dat")) != before)
                        _exit(1); // the write was to fail
                    setrlimit(RLIMIT_FSIZE, &limit);
                    first.AddScore(12, false, "");
                }});
    EXPECT_EQ(RowsOf(StoredScores()),
              (std::multiset<std::string>{":ann:10", ":ann:11", ":ann:12", ":bob:5"}));
}

TEST_F(SharedPlayerFilesTest, CopiesSettingFilesAsideAtOnceKeepEveryOne)
{
    // Each copy puts files of its own in the way, one at a time, and sets aside whatever is there.
    constexpr int kCopies = 8;
    constexpr int kRounds = 50;
    const std::string path = UserFile("hiscore.dat");
    std::vector<std::function<void()>> copies;
    for (int copy = 0; copy < kCopies; ++copy)
    {
        copies.push_back(
            [this, copy, path]
            {
                const std::string own = path + ".own" + std::to_string(copy);
                for (int round = 0; round < kRounds; ++round)
                {
                    m_folder.Write("user/hiscore.dat.own" + std::to_string(copy),
                                   std::to_string(copy) + "-" + std::to_string(round));
                    while (::link(own.c_str(), path.c_str()) != 0)
                        SetAsideDamagedFile(path);
                    std::filesystem::remove(own);
                }
            });
    }
    InChildren(copies);
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "user"))
    {
        if (entry.path().filename().string().find(".bad") != std::string::npos)
            kept.insert(FileBytes(entry.path()).value_or(""));
    }
    if (const std::optional<std::string> last = FileBytes(path))
        kept.insert(*last);
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(kCopies * kRounds)) << "a file set aside was replaced";
}

TEST_F(SharedPlayerFilesTest, RemovingPostedMetricsKeepsWhatWasAppendedMeanwhile)
{
    const std::string path = UserFile("metrics.txt");
    ASSERT_TRUE(AppendMetricsLine(path, "one\r\n"));
    ASSERT_TRUE(AppendMetricsLine(path, "two\r\n"));
    const std::string head = ReadMetricsHead(path, 5).value_or("");
    ASSERT_EQ(head, "one\r\n");
    ASSERT_TRUE(AppendMetricsLine(path, "three\r\n")); // another copy, during the post
    EXPECT_TRUE(RemoveMetricsHead(path, head));
    EXPECT_EQ(FileBytes(path), "two\r\nthree\r\n");
    // A head another copy removed first is not removed again.
    EXPECT_FALSE(RemoveMetricsHead(path, head));
    EXPECT_EQ(FileBytes(path), "two\r\nthree\r\n");
}

TEST_F(SharedPlayerFilesTest, MetricsAppendedWhileAnotherProcessRemovesPostsAreAllKept)
{
    const std::string path = UserFile("metrics.txt");
    constexpr int kLines = 300;
    std::string removed;
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        for (int i = 0; i < kLines; ++i)
            AppendMetricsLine(path, "line " + std::to_string(i) + "\r\n");
        _exit(0);
    }
    int status = 0;
    for (bool running = true; running;)
    {
        running = waitpid(writer, &status, WNOHANG) == 0;
        std::string head = ReadMetricsHead(path, 200).value_or("");
        head.resize(head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1);
        if (!head.empty() && RemoveMetricsHead(path, head))
            removed += head;
    }
    ASSERT_TRUE(WIFEXITED(status));
    std::string expected;
    for (int i = 0; i < kLines; ++i)
        expected += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(removed + FileBytes(path).value_or(""), expected);
}

// The temporary files of a killed rewrite of the metrics file or of the play-time file go when the
// next copy takes the folder; the files themselves and other files' temporaries stay.
TEST_F(SharedPlayerFilesTest, AKilledMetricsRewriteLeavesNothingForTheNextStart)
{
    struct TCase
    {
        const char* outputFile; // nullptr: the default
        const char* leftover;
    } const cases[] = {
        {nullptr, "metrics.txt.tmpQ1w2E3"},
        {nullptr, "time.dat.tmpQ1w2E3"},
        {"stats.csv", "stats.csv.tmpA0b1C2"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.leftover);
        std::filesystem::remove_all(m_folder / "user");
        m_folder.Write(std::string("user/") + test.leftover, "half a rewrite");
        m_folder.Write("user/time.dat", "abcd");
        m_folder.Write("user/prefsdb.dat.tmpQ1w2E3", "another file's");
        TMetricsFile metrics;
        metrics.SetDataFolder((m_folder / "user").c_str());
        if (test.outputFile)
        {
            ASSERT_TRUE(metrics.SetOutputFile(test.outputFile));
        }
        EXPECT_FALSE(std::filesystem::exists(UserFile(test.leftover)));
        EXPECT_EQ(FileBytes(UserFile("time.dat")), "abcd");
        EXPECT_TRUE(std::filesystem::exists(UserFile("prefsdb.dat.tmpQ1w2E3")));
    }
}

TEST_F(SharedPlayerFilesTest, TheMetricsFileStopsGrowingAtItsCap)
{
    const std::string path = UserFile("metrics.txt");
    const std::string nearlyFull(kMaxMetricsFileBytes - 4, 'x');
    m_folder.Write("user/metrics.txt", nearlyFull);
    EXPECT_TRUE(AppendMetricsLine(path, "ab\r\n"));
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(AppendMetricsLine(path, "c\r\n"));
    EXPECT_EQ(FileBytes(path).value_or("").size(), kMaxMetricsFileBytes);
    auto dropLines = [this]
    {
        const std::string log = LogText();
        const std::string line = "records are dropped until it is posted";
        int count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(dropLines(), 1) << "one line for all the records dropped";
    // Once a post made room the file fills again, and that is told again.
    ASSERT_TRUE(RemoveMetricsHead(path, nearlyFull.substr(0, 10)));
    Log("posted"); // the log counts a line like the one before instead of writing it again
    EXPECT_TRUE(AppendMetricsLine(path, "d\r\n"));
    EXPECT_EQ(dropLines(), 1);
    std::filesystem::resize_file(path, kMaxMetricsFileBytes);
    EXPECT_FALSE(AppendMetricsLine(path, "e\r\n"));
    EXPECT_EQ(dropLines(), 2);

    // A file grown past the cap before there was one: a post leaves its newest whole records.
    std::string oversized = "posted\r\n";
    for (int i = 0; oversized.size() <= kMaxMetricsFileBytes + 1000; ++i)
        oversized += "record " + std::to_string(i) + "\r\n";
    m_folder.Write("user/metrics.txt", oversized);
    ASSERT_TRUE(RemoveMetricsHead(path, "posted\r\n"));
    const std::string kept = FileBytes(path).value_or("");
    EXPECT_LE(kept.size(), kMaxMetricsFileBytes);
    EXPECT_GT(kept.size(), kMaxMetricsFileBytes - 100);
    EXPECT_EQ(kept.compare(0, 7, "record "), 0);
    EXPECT_EQ(oversized.compare(oversized.size() - kept.size(), kept.size(), kept), 0) << "the newest records";
}

} // namespace
} // namespace HV50

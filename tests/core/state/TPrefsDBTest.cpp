/*
 * Checks a preference store that keeps enciphered values in an SQLite file, apart for each
 * installation, with one global scope and numbered users. A test writes through TPrefsDB, lets it
 * go so that its changes are committed, and then looks with a new TPrefsDB, a bare TPrefsStorage
 * or SQLite itself. User number -1 means the global scope and -2 the current user. Other programs
 * are played by raw connections and forked children, which lock, forge or abandon the file.
 * Damaged files must move aside with their bytes, while locked or unusable ones stay and values
 * wait in memory. Hooks put on new connections apply to the whole process, so they are kept to a
 * scope.
 */
#include "core/state/TPrefsDB.h"

#include "core/base/TCrypt.h"
#include "core/state/PlayerFiles.h"
#include "core/state/TPrefsStorage.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

// The helpers look at the file through other paths than the TPrefsDB under test, so its caches
// cannot hide what was really stored.
class TPrefsDBTest : public PlayerRecordsTest
{
protected:
    std::string DbPath() const { return UserFile("prefsdb.dat"); }

    // Gives the form in which an installation key is expected. A new cipher is made for each call,
    // so the same text gives the same result each time.
    std::string Enciphered(const char* text)
    {
        TCrypt cipher(kKey);
        return cipher.EncryptString(text).c_str();
    }

    // The stored bytes of a global value, read past TPrefsDB.
    std::optional<std::string> StoredGlobal(const std::string& installKey, const std::string& key) const
    {
        // Opened without the right to write, so looking cannot change the file. The installation
        // has to be chosen first, since global values are kept apart for each one.
        TPrefsStorage storage(DbPath(), false);
        storage.SelectInstall(installKey);
        return storage.FindGlobal(key);
    }

    std::optional<std::string> StoredMeta(const std::string& key) const
    {
        // File-wide values belong to no installation, so none is chosen here.
        TPrefsStorage storage(DbPath(), false);
        return storage.FindMeta(key);
    }
};

TEST_F(TPrefsDBTest, InstallKeyComesFromInstallFileOrSetting)
{
    // Nothing given: the enciphered "unknown", remembered as the last key with its NUL.
    std::string unknownKey;
    {
        TPrefsDB db(true);
        unknownKey = db.GetInstallKey();
    }
    EXPECT_EQ(unknownKey, Enciphered("unknown"));
    // Read after the block has ended the store. The stored form has one NUL more than the key that
    // GetInstallKey returns.
    EXPECT_EQ(StoredMeta("lastkey"), unknownKey + '\0');

    // The file's whole content counts, line breaks too; letter case does not.
    const struct
    {
        const char* content;
        // The order counts: the last entry becomes the key used last, which the empty file further
        // down must bring back.
        const char* keyedAs;
    } cases[] = {{"ABC\n", "abc\n"}, {"abc", "abc"}, {"abc\n", "abc\n"}};
    for (const auto& c : cases)
    {
        PlaceAsset("install.txt", c.content);
        TPrefsDB db(true);
        EXPECT_EQ(db.GetInstallKey(), Enciphered(c.keyedAs)) << c.content;
    }
    EXPECT_NE(Enciphered("abc"), Enciphered("abc\n"));

    // An empty file takes the key used last, as stored.
    PlaceAsset("install.txt", "");
    {
        TPrefsDB db(true);
        // The remembered key is already enciphered and is taken as it is; enciphering it a second
        // time would give another key and lose the installation's values.
        EXPECT_EQ(db.GetInstallKey(), Enciphered("abc\n"));
    }

    // Without the file, the setting is lower-cased and enciphered.
    std::filesystem::remove(m_folder / "assets/install.txt");
    // The file index is emptied and built again, so that the removed install.txt is no longer
    // found and the setting gets its turn.
    ClearFileIndex();
    BuildFileIndex();
    SetSetting("installkey", "HalvernGame");
    TPrefsDB db(true);
    EXPECT_EQ(db.GetInstallKey(), Enciphered("halverngame"));
}

TEST_F(TPrefsDBTest, EmptyInstallFileOnAFreshFileUsesPlainUnknown)
{
    PlaceAsset("install.txt", "");
    TPrefsDB db(true);
    // There is no last key to fall back on, so the plain word is used, not the enciphered one that
    // a start without any install.txt gives.
    EXPECT_EQ(db.GetInstallKey(), "unknown");
}

TEST_F(TPrefsDBTest, InstallKeyFromTheGameNameSurvivesAMovedProgramFolder)
{
    SetSetting("installkey", "HalvernGame");
    {
        TPrefsDB db(true);
        db.SetString("fullscreen", "0", -1, true);
    }
    // Only the program folder changes. The key comes from the setting, so the second store must
    // find the value of the first.
    SetSetting("programdir", "/opt/elsewhere/");
    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("fullscreen", "1", -1), "0");
}

TEST_F(TPrefsDBTest, TwoInstallationsShareOneFileApart)
{
    for (const char* install : {"one", "two"})
    {
        SetSetting("installkey", install);
        TPrefsDB db(true);
        // Both installations use the same names in both scopes, so a mix-up would show as the
        // wrong text or as a second user.
        db.SetString("letterbox", install, -1, false);
        db.SetString("name", install, 0, false);
    }
    for (const char* install : {"one", "two"})
    {
        SetSetting("installkey", install);
        TPrefsDB db(false);
        EXPECT_EQ(db.GetString("letterbox", "", -1), install);
        EXPECT_EQ(db.GetString("name", "", 0), install);
        EXPECT_EQ(db.GetNumUsers(), 1);
    }
}

TEST_F(TPrefsDBTest, WritingPastTheLastUserMakesEveryUserUpToIt)
{
    TPrefsDB db(true);
    db.SetString("name", "first", 0, true);
    // Only user 0 exists. Writing to number 3 makes 1, 2 and 3, which gives four users; the two in
    // between hold no values and answer with the default.
    db.SetString("name", "fourth", 3, true);
    EXPECT_EQ(db.GetNumUsers(), 4);
    EXPECT_EQ(db.GetString("name", "none", 1), "none");
    EXPECT_EQ(db.GetString("name", "none", 2), "none");
    EXPECT_EQ(db.GetString("name", "none", 3), "fourth");
    EXPECT_EQ(db.GetString("name", "none", 7), "none") << "reading never makes users";

    // Numbers past the limit, and below -2, store nothing.
    db.SetString("name", "far", TPrefsDB::kMaxUsers, true);
    db.SetString("name", "below", -3, true);
    EXPECT_EQ(db.GetNumUsers(), 4);
    EXPECT_TRUE(LogHas("not stored"));
}

TEST_F(TPrefsDBTest, CurrentUserAddressing)
{
    TPrefsDB db(true);
    db.SetString("soundlevel", "300", -1, false);
    db.SetString("soundlevel", "900", 0, false);
    EXPECT_EQ(db.GetCurrentUser(), -1);
    EXPECT_EQ(db.GetString("soundlevel", "750", -2), "300") << "no current user: the global scope";

    db.SetCurrentUser(0);
    EXPECT_EQ(db.GetCurrentUser(), 0);
    EXPECT_EQ(db.GetString("soundlevel", "750", -2), "900");
    // The number -1 asks for the global scope even while a user is current.
    EXPECT_EQ(db.GetInt("soundlevel", 750, -1), 300);

    // Any global write makes "curuser" be read again.
    db.SetString("name", "bob", 1, false);
    // The current user is itself a global value, so writing it by name must work just as
    // SetCurrentUser does.
    db.SetString("curuser", "1", -1, false);
    EXPECT_EQ(db.GetCurrentUser(), 1);
    EXPECT_EQ(db.GetString("curuser", "", -1), "1");
    // Users 0 and 1 exist, so 2 points at nobody.
    db.SetString("curuser", "2", -1, false);
    EXPECT_EQ(db.GetCurrentUser(), -1) << "no such user";
    // As a user number -2 stands for the current user, so taking it from the file would make the
    // current user refer to itself.
    db.SetInt("curuser", -2, -1, false);
    EXPECT_EQ(db.GetCurrentUser(), -1) << "-2 stored reads as none";
}

TEST_F(TPrefsDBTest, CurrentUserCacheKeepsTheFirstDefault)
{
    TPrefsDB db(true);
    db.SetString("name", "ann", 0, false);
    db.SetCurrentUser(0);
    EXPECT_EQ(db.GetString("musiclevel", "d1", -2), "d1");
    // User 0 is the current user, so asking by number reaches the same cache. The first question
    // stored its default "d1" there, and the "d2" given now is not used.
    EXPECT_EQ(db.GetString("musiclevel", "d2", 0), "d1");
    // Writes to the current user go through the cache; the cache starts again with a new user.
    db.SetString("musiclevel", "500", -2, false);
    EXPECT_EQ(db.GetString("musiclevel", "d2", -2), "500");
    db.SetCurrentUser(1);
    // The 500 belonged to user 0. After the switch neither it nor the cached default may come
    // back, so the new default is the answer.
    EXPECT_EQ(db.GetString("musiclevel", "d3", -2), "d3");
}

TEST_F(TPrefsDBTest, ValuesAreStoredEncipheredInWholeBlocks)
{
    std::string installKey;
    {
        TPrefsDB db(true);
        installKey = db.GetInstallKey();
        db.SetString("eight", "12345678", -1, false);
        db.SetString("seven", "1234567", -1, false);
        db.SetString("empty", "", -1, false);
    }
    const struct
    {
        const char* key;
        std::size_t size;
    } cases[] = {{"eight", 16}, {"seven", 8}, {"empty", 8}};
    for (const auto& c : cases)
    {
        const std::optional<std::string> stored = StoredGlobal(installKey, c.key);
        ASSERT_TRUE(stored) << c.key;
        EXPECT_EQ(stored->size(), c.size) << c.key;
        // The digits must not be readable in the file.
        EXPECT_EQ(stored->find("1234"), std::string::npos) << c.key;
    }
    TPrefsDB db(false);
    EXPECT_EQ(db.GetString("eight", "x", -1), "12345678");
    // A stored empty text is a value of its own, so the default must not take its place.
    EXPECT_EQ(db.GetString("empty", "x", -1), "");
}

TEST_F(TPrefsDBTest, DeleteUserMovesLaterUsersDown)
{
    {
        TPrefsDB db(true);
        for (const char* name : {"ann", "bob", "cy"})
            db.SetString("name", name, db.GetNumUsers(), false);
        db.SetString("soundoff", "1", 2, false);
        db.SetCurrentUser(1);
        // Removes bob. Cy moves from number 2 to 1 and must take the "soundoff" value along.
        db.DeleteUser(1);
        // Two users are left, so 5 names none and nothing may change.
        db.DeleteUser(5);
        EXPECT_EQ(db.GetNumUsers(), 2);
        EXPECT_EQ(db.GetCurrentUser(), -1) << "the current user is gone; the caller picks the next one";
        EXPECT_EQ(db.GetString("name", "", 1), "cy");
    }
    TPrefsDB db(false);
    ASSERT_EQ(db.GetNumUsers(), 2);
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
    EXPECT_EQ(db.GetString("name", "", 1), "cy");
    EXPECT_EQ(db.GetString("soundoff", "0", 1), "1");
}

TEST_F(TPrefsDBTest, ReopeningKeepsCommittedValuesOnly)
{
    // The child opens its own store after the fork, since an SQLite connection must not be carried
    // from one process into another.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Made with new and not deleted, so no destructor runs that could commit the last two
        // values.
        TPrefsDB* db = new TPrefsDB(true);
        db->SetString("kept", "yes", -1, true);
        db->SetString("name", "ann", 0, true);
        // The last argument false leaves a write uncommitted. Of these two, one makes a new value
        // and one changes a value already committed, and both must be undone.
        db->SetString("lost", "yes", -1, false);
        db->SetString("name", "changed", 0, false);
        _exit(0); // dies without committing again
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("kept", "no", -1), "yes");
    EXPECT_EQ(db.GetString("lost", "no", -1), "no");
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
}

// Counts the commits on connections that were opened while HookCommits was registered.
int g_commits = 0;

// Returning 0 lets the commit go on; SQLite turns a commit into a rollback when this hook returns
// anything else.
int CountCommit(void*)
{
    ++g_commits;
    return 0;
}

// Has the form of an extension's entry point, which SQLite calls with each new connection, so a
// test can hook connections that the store opens for itself.
int HookCommits(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_commit_hook(db, CountCommit, nullptr);
    return SQLITE_OK;
}

// Registers an entry point for all connections the process opens from here to the end of the
// scope. Connections that are already open are not touched.
class ScopedAutoExtension
{
public:
    explicit ScopedAutoExtension(int (*entry)(sqlite3*, const char**, const sqlite3_api_routines*))
    {
        // SQLite takes a pointer to a function without parameters but calls it with the three of
        // an entry point, which is why the cast is needed.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(entry));
    }
    // Drops every registered entry point and not just this one, so two of these objects must not
    // overlap.
    ~ScopedAutoExtension() { sqlite3_reset_auto_extension(); }
};

// A first start gives the new file its layout, the installation's row and the file-wide values in
// one transaction (each syncs the disk several times, before the first picture shows); a start on
// the file it left writes nothing to it.
TEST_F(TPrefsDBTest, AFirstStartWritesTheNewFileInOneTransaction)
{
    std::string installKey;
    {
        // Registered before the store is built; otherwise the store's connection would already be
        // open and its commits would not be counted.
        const ScopedAutoExtension hook(HookCommits);
        g_commits = 0;
        TPrefsDB db(true);
        installKey = db.GetInstallKey();
        EXPECT_EQ(g_commits, 1);
    }
    EXPECT_EQ(StoredMeta("lastkey"), installKey + '\0');
    const std::optional<std::string> bytes = FileBytes(DbPath());
    TPrefsDB again(true);
    EXPECT_EQ(again.GetInstallKey(), installKey);
    // The second store is still open here, so this speaks for the start alone. Comparing all bytes
    // would show even a rewrite of the same values.
    EXPECT_EQ(FileBytes(DbPath()), bytes);
}

// Two copies starting on a new file at once both find it empty: the first commit gives it its
// layout, and the second, finding the layout made meanwhile, adds its values beside the first's.
TEST_F(TPrefsDBTest, TwoStoresStartingOnANewFileBothKeepTheirValues)
{
    std::filesystem::create_directories(std::filesystem::path(DbPath()).parent_path());
    TPrefsStorage first(DbPath(), true);
    // Opened before the first has committed, so neither finds a layout in the file.
    TPrefsStorage second(DbPath(), true);
    first.SelectInstall("install");
    first.SetGlobal("letterbox", "1");
    ASSERT_TRUE(first.Commit());
    second.SelectInstall("install");
    second.SetGlobal("fullscreen", "0");
    // This commit must add to the layout and the installation's row that the first has made, not
    // try to make them again or take the changed file for a damaged one.
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(second.FindGlobal("letterbox"), "1") << "read again after another copy wrote";
    EXPECT_EQ(StoredGlobal("install", "letterbox"), "1");
    EXPECT_EQ(StoredGlobal("install", "fullscreen"), "0");
    // The file that changed under the second store must not have been set aside.
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad"))) << LogText();
}

TEST_F(TPrefsDBTest, MissingKeyIsLoggedAndTheDefaultCipherUsed)
{
    SetSetting("encryptionkey", "");
    SetSetting("defaultencryptionkey", "RGVmYXVsdEtl");
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
    }
    EXPECT_TRUE(LogHas("ERROR: No encryption key set before TPrefsDB construction!"));
    // Both stores are built under the same settings, so getting "ann" back shows that writing and
    // reading agree on one cipher although no key is set.
    TPrefsDB db(false);
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
}

// A file that is not ours is kept aside with its bytes, reported, and a fresh file starts.
TEST_F(TPrefsDBTest, DamagedFilesAreSetAsideAndAFreshFileMade)
{
    std::string validFile;
    {
        TPrefsDB db(true);
        // 200 values of 200 characters spread over many pages, so half the file still starts with
        // a good header but lacks pages that it refers to.
        for (int i = 0; i < 200; ++i)
            db.SetString(TString::Printf("key%d", i), std::string(200, 'v').c_str(), -1, false);
    }
    validFile = *FileBytes(DbPath());
    ASSERT_GT(validFile.size(), 8192u);

    std::string otherSchema;
    {
        const std::string otherPath = m_folder / "other.db";
        // A sound SQLite file whose tables are not the store's. SQLite opens it without complaint,
        // so the store has to refuse it by its layout.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(otherPath.c_str(), &other), SQLITE_OK);
        sqlite3_exec(other,
                     "CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES('a', 'b');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(other);
        otherSchema = *FileBytes(otherPath);
    }

    const struct
    {
        const char* what;
        std::string bytes;
        // The folder is not emptied between the cases, so the names count up: .bad, then .bad1,
        // then .bad2.
        const char* aside;
    } cases[] = {
        {"garbage", std::string(3000, 'x'), "prefsdb.dat.bad"},
        {"truncated", validFile.substr(0, validFile.size() / 2), "prefsdb.dat.bad1"},
        {"another schema", otherSchema, "prefsdb.dat.bad2"},
    };
    for (const auto& c : cases)
    {
        m_folder.Write("user/prefsdb.dat", c.bytes);
        {
            TPrefsDB db(true);
            // "key1" is in the truncated file too, so the default shows that nothing was taken
            // over from a damaged one.
            EXPECT_EQ(db.GetString("key1", "fresh", -1), "fresh") << c.what;
            db.SetString("name", "ann", 0, true);
        }
        // Compared after the store has gone, to show that neither the fresh file nor its closing
        // touched the one set aside.
        EXPECT_EQ(FileBytes(UserFile(c.aside)), c.bytes) << c.what;
        EXPECT_TRUE(LogHas("prefsdb.dat is damaged")) << c.what;
        TPrefsDB db(false);
        EXPECT_EQ(db.GetString("name", "", 0), "ann") << c.what;
    }
}

// A file of the earlier layout, where users were numbered by position below a count per
// installation: one installation with the count and (position, key, value) rows.
void WritePositionLayoutFile(const std::string& path, const std::string& installKey, const char* users,
                             const std::vector<std::tuple<int, std::string, std::string>>& values,
                             const char* key)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                      "CREATE TABLE install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                      " users INTEGER NOT NULL DEFAULT 0);"
                      "CREATE TABLE globals(install INTEGER NOT NULL, key TEXT NOT NULL,"
                      " value BLOB NOT NULL, PRIMARY KEY(install, key));"
                      "CREATE TABLE user_values(install INTEGER NOT NULL, pos INTEGER NOT NULL,"
                      " key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY(install, pos, key));"
                      "PRAGMA user_version = 1;";
    // The count is put into the statement as SQL text and not bound, so a caller can also give a
    // number out of range or a quoted word. BEGIN opens a transaction here that takes in all the
    // values and ends with the COMMIT below.
    sql += "BEGIN; INSERT INTO install(id, key, users) VALUES(1, '" + installKey + "', " + users + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    TCrypt cipher(key);
    for (const auto& [position, name, value] : values)
    {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO user_values VALUES(1, ?, ?, ?)", -1, &insert, nullptr);
        // The values are enciphered under the key the caller gives, which has to match the
        // settings the store will run with.
        const std::string stored = EncipherBytes(cipher, value);
        sqlite3_bind_int(insert, 1, position);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy the bytes when they are bound, so the statement does
        // not depend on the life of the local string.
        sqlite3_bind_blob(insert, 3, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(TPrefsDBTest, AFileOfTheEarlierLayoutKeepsEveryUsersNumber)
{
    // A store that may not write is asked for the key, so the file written by hand carries the one
    // the real store will look for.
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    std::filesystem::remove(DbPath());
    // User 1 has no values at all. Only the count of 3 tells that this user exists, so a
    // carry-over that went by the value rows alone would move cy down.
    WritePositionLayoutFile(DbPath(), installKey, "3", {{0, "name", "ann"}, {2, "name", "cy"}, {2, "soundoff", "1"}}, kKey);
    {
        TPrefsDB db(true);
        ASSERT_EQ(db.GetNumUsers(), 3);
        EXPECT_EQ(db.GetString("name", "", 0), "ann");
        EXPECT_EQ(db.GetString("name", "none", 1), "none");
        EXPECT_EQ(db.GetString("soundoff", "", 2), "1");
        db.DeleteUser(1);
        // Two users are left after the deletion, so dee becomes number 2, behind cy who moved down
        // to 1.
        db.SetString("name", "dee", db.GetNumUsers(), true);
    }
    TPrefsDB db(false);
    ASSERT_EQ(db.GetNumUsers(), 3);
    EXPECT_EQ(db.GetString("name", "", 1), "cy");
    EXPECT_EQ(db.GetString("name", "", 2), "dee");
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad")));
}

TEST_F(TPrefsDBTest, AFileCarriedOverByRenamingItsValuesTableStaysInUse)
{
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
    }
    // Such a file names its values table in quotes.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &raw), SQLITE_OK);
    // Renaming there and back leaves the same table, but SQLite rewrites its stored CREATE
    // statement with the name in quotes. A check of the layout that compares this text must accept
    // both forms.
    ASSERT_EQ(sqlite3_exec(raw,
                           "ALTER TABLE user_values RENAME TO new_values;"
                           "ALTER TABLE new_values RENAME TO user_values;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    TPrefsDB db(false);
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad")));
}

TEST_F(TPrefsDBTest, TwoProcessesOpeningAFileOfTheEarlierLayoutAtOnceBothReadItCarriedOver)
{
    // With 20 values each this makes 6000 rows, so that carrying the file over takes some time and
    // the two children are likelier to meet in it.
    constexpr int kUsers = 300;
    constexpr int kValues = 20;
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    std::filesystem::remove(DbPath());
    std::vector<std::tuple<int, std::string, std::string>> values;
    for (int user = 0; user < kUsers; ++user)
    {
        for (int value = 0; value < kValues; ++value)
            values.emplace_back(user, "k" + std::to_string(value), std::to_string(user * kValues + value));
    }
    WritePositionLayoutFile(DbPath(), installKey, std::to_string(kUsers).c_str(), values, kKey);

    // Each copy reads every user with its values, whichever of them carries the file over.
    auto readsEveryValue = [](bool writable)
    {
        TPrefsDB db(writable);
        bool complete = db.GetNumUsers() == kUsers;
        // Looks at every 37th user, from 0 to 296, and stops at the first wrong answer.
        for (int user = 0; complete && user < kUsers; user += 37)
            complete = db.GetString("k7", "", user) == TString::Printf("%d", user * kValues + 7);
        return complete;
    };
    std::vector<pid_t> children;
    for (int copy = 0; copy < 2; ++copy)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(readsEveryValue(true) ? 0 : 1);
        children.push_back(child);
    }
    for (const pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(LogHas("cannot use")) << LogText();
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad")));
    // A store without the right to write reads the finished file once more, after both children
    // are done.
    EXPECT_TRUE(readsEveryValue(false));
}

TEST_F(TPrefsDBTest, AForgedFileIsSetAsideWithoutRunningAnythingItHolds)
{
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
    }
    const std::string valid = FileBytes(DbPath()).value_or("");
    const struct
    {
        const char* what;
        const char* sql;
    } cases[] = {
        {"endless trigger",
         "CREATE TRIGGER t BEFORE INSERT ON user_values BEGIN SELECT count(*) FROM (WITH RECURSIVE r(x) AS"
         " (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x FROM r); END"},
        {"refusing trigger", "CREATE TRIGGER t BEFORE UPDATE ON globals BEGIN SELECT raise(abort, 'no'); END"},
        {"view", "CREATE VIEW v AS SELECT * FROM users"},
        {"another table", "CREATE TABLE extra(x)"},
        {"another index", "CREATE INDEX extra ON user_values(value)"},
        {"a table changed", "ALTER TABLE users ADD COLUMN extra"},
        {"a user row 0", "UPDATE users SET id = 0"},
        {"a value past the bound", "INSERT INTO user_values SELECT id, 'huge', zeroblob(300000) FROM users"},
        {"a key past the bound", "INSERT INTO globals SELECT id, hex(zeroblob(600)), x'00' FROM install"},
        {"keys past the bound",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= 10000)"
         " INSERT INTO user_values SELECT (SELECT id FROM users), 'k' || i, x'00' FROM n"},
    };
    int aside = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case from the same good file, so the single statement of the case is all
        // that is wrong with it.
        m_folder.Write("user/prefsdb.dat", valid);
        sqlite3* forger = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &forger), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(forger, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(forger);
        sqlite3_close(forger);
        // Read after the forger has closed its connection, so these are the exact bytes that must
        // be found again in the file set aside.
        const std::string forged = FileBytes(DbPath()).value_or("");
        {
            TPrefsDB db(true);
            // Ann must not be seen: the file is refused as a whole, not used without its bad part.
            EXPECT_EQ(db.GetNumUsers(), 0);
            db.SetString("name", "bob", 0, true);
            // With the user's value above, this writes to both tables that the triggers sit on,
            // and the fresh file must take both.
            db.SetString("letterbox", "1", -1, true);
        }
        // The first file set aside has no number, the second ends in 1, the third in 2.
        const std::string asideName = "prefsdb.dat.bad" + (aside ? std::to_string(aside) : std::string());
        ++aside;
        EXPECT_EQ(FileBytes(UserFile(asideName)), forged);
        EXPECT_TRUE(LogHas("prefsdb.dat is damaged")) << LogText();
        TPrefsDB db(false);
        EXPECT_EQ(db.GetString("name", "", 0), "bob");
        EXPECT_EQ(db.GetString("letterbox", "", -1), "1");
    }
}

TEST_F(TPrefsDBTest, ValuesAndKeyCountsStayWithinTheirBounds)
{
    const TPrefsBounds& bounds = TPrefsStorage::kBounds;
    TPrefsDB db(true);
    db.SetString("name", "ann", 0, false);
    // The text alone already reaches the bound, and the closing NUL and the padding take the
    // stored form past it.
    db.SetString("huge", std::string(bounds.maxValueBytes, 'x').c_str(), 0, true);
    EXPECT_EQ(db.GetString("huge", "not stored", 0), "not stored");
    EXPECT_TRUE(LogHas("\"huge\"")) << LogText();
    for (int key = 0; key < bounds.maxKeys; ++key)
        db.SetString(TString::Printf("k%d", key), "v", -1, false);
    db.SetString("one too many", "v", -1, true);
    // A full scope refuses new keys, but a key that it already has can still be changed.
    db.SetString("k1", "changed", -1, true);
    EXPECT_EQ(db.GetString("one too many", "not stored", -1), "not stored");

    // Opened while the first store is still alive, so it sees what was committed and not what a
    // destructor would add.
    TPrefsDB stored(false);
    EXPECT_EQ(stored.GetString("name", "", 0), "ann");
    EXPECT_EQ(stored.GetString("k1", "", -1), "changed");
    EXPECT_EQ(stored.GetString(TString::Printf("k%d", bounds.maxKeys - 1), "", -1), "v");
    EXPECT_EQ(stored.GetString("one too many", "not stored", -1), "not stored");
}

TEST_F(TPrefsDBTest, AFileClaimingMoreUsersThanTheLimitIsDamaged)
{
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    const struct
    {
        const char* users;
        const char* aside;
    } cases[] = {
        {"4611686018427387904", "prefsdb.dat.bad"},
        {"1001", "prefsdb.dat.bad1"},
        {"-1", "prefsdb.dat.bad2"},
        {"'many'", "prefsdb.dat.bad3"},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove(DbPath());
        WritePositionLayoutFile(DbPath(), installKey, c.users, {{0, "name", "ann"}}, kKey);
        const std::string bytes = FileBytes(DbPath()).value_or("");
        {
            TPrefsDB db(true);
            EXPECT_EQ(db.GetNumUsers(), 0) << c.users;
            db.SetString("name", "bob", 0, true);
        }
        // The second form is for the text case: the SQL literal has quotes around the word, but
        // the value that the store reads and logs has not.
        EXPECT_TRUE(LogHas(std::string("an installation claims ") + c.users + " users") ||
                    LogHas("an installation claims many users"))
            << c.users;
        EXPECT_EQ(FileBytes(UserFile(c.aside)), bytes) << c.users;
        TPrefsDB db(false);
        EXPECT_EQ(db.GetString("name", "", 0), "bob") << c.users;
    }

    // The present layout: rows past the limit.
    std::filesystem::remove(DbPath());
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                           " INSERT INTO users(install) SELECT (SELECT install FROM users LIMIT 1) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    TPrefsDB db(true);
    EXPECT_EQ(db.GetNumUsers(), 0);
    EXPECT_TRUE(LogHas("an installation holds more users than allowed: 1001")) << LogText();
}

TEST_F(TPrefsDBTest, FileThatCannotBeMadeIsNotTakenForDamage)
{
    // A folder in the file's place makes opening fail without anything being damaged, so it must
    // be left where it is and not set aside.
    std::filesystem::create_directories(DbPath());
    TPrefsDB db(true);
    db.SetString("name", "ann", 0, true);
    // The store goes on working from memory, although the commit could not reach a file.
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
    EXPECT_TRUE(LogHas("values are kept in memory"));
    EXPECT_TRUE(std::filesystem::is_directory(DbPath()));
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad")));
}

TEST_F(TPrefsDBTest, LockedFileKeepsValuesInMemoryUntilACommitWorks)
{
    {
        TPrefsDB db(true);
        db.SetString("stored", "before", -1, true);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &holder), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing, so the
    // store cannot even load the file.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // With all waits at 0 the store gives up at once instead of waiting for the holder.
        TPrefsDB db(true, TPrefsWaits{0, 0, 0});
        EXPECT_TRUE(LogHas("values are kept in memory"));
        db.SetString("name", "ann", 0, true);
        EXPECT_EQ(db.GetString("name", "", 0), "ann");
        EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad"))) << "a locked file is not damaged";

        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        // The file is free now. This commit must first take in what it holds and then add the
        // waiting user, which is why both "before" and "ann" are expected below.
        db.Commit();
    }
    TPrefsDB db(false);
    EXPECT_EQ(db.GetString("stored", "", -1), "before");
    EXPECT_EQ(db.GetString("name", "", 0), "ann");
}

} // namespace
} // namespace HV50

namespace HV50
{
namespace
{

// Every file in the player folder with its bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
{
    // The contents are keyed by file name, so comparing two of these maps also finds files that
    // were added, removed or renamed, such as a journal left behind.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return contents;
}

// A file with one user, and the journal of a write that a killed program did not end.
void LeaveAWriteUnfinished(const std::string& path, const std::string& installKey)
{
    {
        // The block closes this storage before the fork, so the child inherits no open connection
        // to the file.
        TPrefsStorage storage(path, true);
        storage.SelectInstall(installKey);
        storage.AddUser();
        storage.Commit();
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Pages go to the file before the commit, so the journal is needed to undo them.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 5; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                     " FROM n WHERE i < 500) INSERT INTO users(install) SELECT install FROM users, n",
                     nullptr, nullptr, nullptr);
        // Ends the process with no COMMIT and without closing the connection, so the journal stays
        // beside the file.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the case is what it claims to be; without a journal nothing would be unfinished.
    ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
}

// Without a usable data key the store may not write: whatever the file is, it is read as far as it
// can be and the folder stays byte for byte as it was.
TEST_F(TPrefsDBTest, AStoreThatMayNotWriteLeavesTheFolderByteForByte)
{
    SetSetting("encryptionkey", "");
    SetSetting("defaultencryptionkey", "");
    // Asked for after the settings were emptied, because the installation key is itself enciphered
    // and depends on them.
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    const struct
    {
        const char* what;
        std::function<void()> make;
        // What the store can read without writing. The earlier layout gives its 2 users although
        // the file is not carried over; the unfinished write gives 0, since undoing it would
        // change the folder.
        int users;
    } cases[] = {
        {"missing", [] {}, 0},
        {"earlier layout",
         [&] {
             // Enciphered under the empty key, to match the settings of this test.
             WritePositionLayoutFile(DbPath(), installKey, "2", {{0, "name", "ann"}, {1, "name", "bob"}}, "");
         },
         2},
        {"another layout",
         [&]
         {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
             sqlite3_exec(other, "CREATE TABLE photos(path TEXT); PRAGMA user_version = 7;", nullptr, nullptr,
                          nullptr);
             sqlite3_close(other);
         },
         0},
        {"not a database", [&] { m_folder.Write("user/prefsdb.dat", std::string(3000, 'x')); }, 0},
        {"a write that did not end", [&] { LeaveAWriteUnfinished(DbPath(), installKey); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder / "user");
        std::filesystem::create_directories(m_folder / "user");
        c.make();
        // Taken after the case has made its files and before the store opens, so opening,
        // changing, committing and closing are all covered by the comparison.
        const auto before = FolderContents(m_folder / "user");
        {
            TPrefsDB db(true);
            EXPECT_EQ(db.GetNumUsers(), c.users);
            // The changes from here to the commit are accepted in memory, and none of them may
            // reach the folder, not even as a new file.
            db.SetString("name", "cy", db.GetNumUsers(), false);
            db.SetCurrentUser(db.GetNumUsers() - 1);
            db.DeleteUser(0);
            db.Commit();
        }
        EXPECT_EQ(FolderContents(m_folder / "user"), before);
    }
    // The next store that may write rolls the unfinished write back.
    TPrefsStorage storage(DbPath(), true);
    storage.SelectInstall(installKey);
    // The file is the one the last case left. Its 500 added users are undone, and the one
    // committed before the kill remains.
    EXPECT_EQ(storage.GetNumUsers(), 1);
    EXPECT_TRUE(LogHas("it holds a write that did not end")) << LogText();
}

// Registered for every SQLite connection this process opens from now on.
int g_connections = 0;

// An entry point that returns an error makes the opening of the connection fail, so SQLITE_OK is
// needed to count without disturbing.
int CountConnection(sqlite3*, const char**, const sqlite3_api_routines*)
{
    ++g_connections;
    return SQLITE_OK;
}

// Makes the last step of carrying the earlier layout over fail as an SQL error, as SQLite before
// 3.35 fails on DROP COLUMN.
int RefuseAlteringInstall(void*, int action, const char*, const char* table, const char*, const char*)
{
    // 99 is none of the answers an authorizer may give, and SQLite reports such an answer as a
    // plain SQL error, where SQLITE_DENY would be reported as a refused access. The table name can
    // be null for other actions, so it is tested first.
    return action == SQLITE_ALTER_TABLE && table && std::string(table) == "install" ? 99 : SQLITE_OK;
}

int RefuseDropColumn(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(db, RefuseAlteringInstall, nullptr);
    return SQLITE_OK;
}

TEST_F(TPrefsDBTest, AFileOfTheEarlierLayoutThatCannotBeCarriedOverIsLeftAsItIs)
{
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    std::filesystem::remove(DbPath());
    WritePositionLayoutFile(DbPath(), installKey, "1", {{0, "name", "ann"}}, kKey);
    const std::string bytes = FileBytes(DbPath()).value_or("");
    {
        // Lasts for this block only. The store built at the end opens its connection without the
        // authorizer, so the same file can then be carried over.
        const ScopedAutoExtension refuse(RefuseDropColumn);
        TPrefsDB db(true);
        EXPECT_TRUE(LogHas("cannot carry the earlier layout over")) << LogText();
        db.SetString("name", "bob", 1, true);
        // The value lives in memory only, as the file could not be brought to the present layout.
        EXPECT_EQ(db.GetString("name", "", 1), "bob");
    }
    // The steps done before the failing one must be undone as well, so that the file is again the
    // same to the last byte.
    EXPECT_EQ(FileBytes(DbPath()), bytes);
    EXPECT_FALSE(std::filesystem::exists(UserFile("prefsdb.dat.bad")));
    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("name", "", 0), "ann") << "carried over once it can be";
}

// While another program holds the file, accesses look at it on the connection kept open: none
// opens the file again, and the first after the holder lets go takes the file in.
TEST_F(TPrefsDBTest, ALockedFileIsWatchedOnItsOpenConnection)
{
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
    }
    const std::string installKey = TPrefsDB(false).GetInstallKey();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &holder), SQLITE_OK);
    // Registered after the holder has opened its connection, so only those of the storage are
    // counted.
    const ScopedAutoExtension count(CountConnection);
    const struct
    {
        const char* what;
        const char* take;  // how the holder takes the file
        const char* letGo; // how it lets go
        int users;         // what the storage reads then
    } cases[] = {
        {"kept to itself, then let go unchanged", "BEGIN EXCLUSIVE", "ROLLBACK", 1},
        {"written, then committed", "BEGIN IMMEDIATE; INSERT INTO users(install) SELECT install FROM users",
         "COMMIT", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(sqlite3_exec(holder, c.take, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(holder);
        TPrefsStorage storage(DbPath(), true, TPrefsWaits{0, 0, 0});
        storage.SelectInstall(installKey);
        // Zero waits make the storage report at once that it has not taken the file in.
        EXPECT_FALSE(storage.IsOpen());
        // Noted after the storage has made its connection; from here on the number must not grow.
        const int opened = g_connections;
        for (int access = 0; access < 100; ++access)
            storage.CatchUp();
        EXPECT_EQ(g_connections, opened);
        EXPECT_FALSE(storage.IsOpen());
        ASSERT_EQ(sqlite3_exec(holder, c.letGo, nullptr, nullptr, nullptr), SQLITE_OK);
        // The same call that found the file held a hundred times now finds it free, and must take
        // it in without opening it anew.
        storage.CatchUp();
        EXPECT_TRUE(storage.IsOpen());
        EXPECT_EQ(storage.GetNumUsers(), c.users);
        EXPECT_EQ(g_connections, opened);
    }
    sqlite3_close(holder);
}

TEST_F(TPrefsDBTest, WithoutADataFolderTheLogSaysSo)
{
    // With all the roots empty there is no place where a preference file could be.
    SetFolderRoots({"", "", ""});
    {
        TPrefsDB db(true);
        db.SetString("name", "ann", 0, true);
        db.SetString("level", "3", 0, true);
        EXPECT_EQ(db.GetString("name", "", 0), "ann");
    }
    EXPECT_TRUE(LogHas("TPrefsStorage: there is no data folder; ")) << LogText();
    // A store that has nowhere to save says so once in its own words. It must not also speak of
    // failed saves or of later tries, since no later save could do better.
    EXPECT_FALSE(LogHas("gave up saving")) << LogText();
    EXPECT_FALSE(LogHas("tried again at the next save")) << LogText();
}

} // namespace
} // namespace HV50

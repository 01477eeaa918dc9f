#pragma once

#include "core/state/PlayerFileWait.h"
#include "core/state/PrefsFileLayout.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace HV50
{

// How long the preferences wait for another program that holds the file locked.
struct TPrefsWaits
{
    int openingMs = 10000; // at open: nothing is shown or changed before the file is read
    int commitMs = 1000;   // a commit during the session, until one finds the file locked
    int closingMs = 10000; // the last commit, when the storage closes
};

// The preferences file behind TPrefsDB: an SQLite database that keeps, per installation (found by
// its install key), the global values, the values of numbered users and the current user, plus a
// few file-wide values ("lastkey"). Keys are compared byte-wise; values are opaque bytes.
//
// The selected installation is read into memory; reads come from there. Writes change the memory
// at once and are queued; Commit applies the queued changes to the file as it is at that moment,
// in one transaction. Changes name users by their rows, never by their numbers, so another copy
// of the game working on the same file loses nothing and no change lands on another user. A
// user's number stays the same for this storage's whole life, whatever other copies add: users
// found in the file later are numbered after the ones known; only a user another copy removed
// leaves a gap that the later ones close. After a commit the file is read again only when another
// program changed it meanwhile.
//
// A file that is damaged (not SQLite, failing its quick check, another layout or anything beside
// it, beyond the bounds) is renamed aside and a fresh one made; a file of the earlier layout is
// carried over, and one that cannot be is left as it is. A file another program holds locked is
// waited for at open; past that the values live in memory, and the connection stays open so that
// an access sees at little cost (a read, PRAGMA data_version) when the holder lets go and the file
// can be read; the queued changes are tried again at each commit, the last one (when the storage
// closes) waiting once more.
//
// A new (empty) file gets its layout in the transaction of the first commit, with the values that
// commit writes: a transaction syncs the disk several times, and a first start makes one, not two.
//
// A storage that may not write never changes the folder: it neither creates the file nor carries
// it over nor sets it aside. It reads a copy of the file taken into memory, carried over there.
class TPrefsStorage
{
public:
    static constexpr TPrefsBounds kBounds{1000, 10000, 1024, 256 * 1024};
    static constexpr int kMaxUsers = kBounds.maxUsers;

    // Opens (or, when writable, creates) the file at the system path. A storage that is not
    // writable never writes.
    TPrefsStorage(const std::string& path, bool writable, const TPrefsWaits& waits = TPrefsWaits());
    // Commits first when writable.
    ~TPrefsStorage();

    TPrefsStorage(const TPrefsStorage&) = delete;
    TPrefsStorage& operator=(const TPrefsStorage&) = delete;

    // Reads the file when it could not be read so far, without waiting.
    void CatchUp();

    // File-wide values.
    std::optional<std::string> FindMeta(const std::string& key) const;
    void SetMeta(const std::string& key, const std::string& value);

    // Reads the installation's values; a new installation gets its row at once (when writable).
    void SelectInstall(const std::string& installKey);

    std::optional<std::string> FindGlobal(const std::string& key) const;
    // Values and keys beyond the bounds are not stored (logged).
    void SetGlobal(const std::string& key, const std::string& value);

    int GetNumUsers() const { return static_cast<int>(m_users.size()); }
    // Appends an empty user.
    void AddUser();
    // User numbers outside 0 .. GetNumUsers() - 1 find nothing and store nothing.
    std::optional<std::string> FindUserValue(int user, const std::string& key) const;
    void SetUserValue(int user, const std::string& key, const std::string& value);
    // Removes the user; the later users move down by one number.
    void RemoveUser(int user);

    // The current user's number, -1 when there is none or it was removed; nothing when the file
    // has never named one.
    std::optional<int> FindCurrentUser() const;
    // -1, or a number outside the users, leaves no user current.
    void SetCurrentUser(int user);

    // Applies the queued changes in one transaction. True when nothing is left queued.
    bool Commit();

    // True while the file is taken in (false when the values live in memory only).
    bool IsOpen() const { return m_db != nullptr; }

private:
    using TValues = std::map<std::string, std::string>;

    struct TChange
    {
        enum class Kind
        {
            Meta,
            Global,
            AddUser,
            UserValue,
            RemoveUser,
            CurrentUser
        };
        Kind kind;
        std::int64_t user; // the user's row id, or its placeholder below 0; 0 for no user
        std::string key;
        std::string value;
    };

    struct TUser
    {
        std::int64_t id; // the row id, or a placeholder below 0 until a commit writes the row
        TValues values;
    };

    // Why an attempt to take the file in failed; an empty fault when it did not.
    struct TAttempt
    {
        std::string fault;
        bool damaged = false; // the reason lies in the file itself
        bool locked = false;  // another program holds the file
    };

    bool OpenFile(int waitMs);
    // The file's connection: read and write (the file made when missing), or read only.
    sqlite3* ConnectFile();
    // Makes m_db a copy in memory of the file behind the connection.
    TAttempt CopyIntoMemory(sqlite3* file);
    // Checks, makes or carries over the layout of m_db and reads the file-wide values.
    TAttempt PrepareLayout();
    // After an attempt found the file locked: whether the holder may have let go since.
    bool HolderMayHaveLetGo();
    // Waits on the connection for another program's lock as PlayerFileWait.h tells, up to limitMs
    // from the moment a statement finds the file locked.
    void WaitForLocks(sqlite3* db, int limitMs);
    static int OnBusy(void* storage, int tries);
    static void Disconnect(sqlite3*& db);
    void CloseFile();
    bool LoadMeta();
    // What the file holds for the selected installation.
    struct TStoredInstall
    {
        std::int64_t id = -1; // -1: no row yet
        TValues globals;
        std::optional<std::int64_t> current;
        std::vector<std::int64_t> users; // row ids, in order
        std::map<std::int64_t, TValues> values;
    };
    // False (logged where the file breaks the bounds) when the file cannot be read.
    bool ReadInstall(TStoredInstall& stored);
    // Reads the installation; users known keep their numbers. False (memory untouched) when the
    // file cannot be read or breaks the bounds.
    bool LoadInstall();
    // Inside the commit's transaction: gives a file still empty at open its layout, or checks the
    // layout another copy gave it meanwhile. False (logged) when the file cannot be used.
    bool MakePendingLayout();
    // Puts the queued changes over what was just read.
    void ApplyPending();
    bool EnsureInstallRow();
    bool Fits(const TValues& values, const std::string& key, const std::string& value) const;
    // Users added by this commit enter `added` (placeholder to row id).
    bool WriteChange(const TChange& change, std::map<std::int64_t, std::int64_t>& added);
    std::int64_t DataVersion();

    std::string m_path;
    bool m_writable;
    TPrefsWaits m_waits;
    int m_commitWaitMs;
    sqlite3* m_db = nullptr;  // the file's connection, or the copy in memory; null until taken in
    bool m_layoutPending = false; // the file was empty at open: the first commit gives it its layout
    bool m_retryOpen = false; // the file was locked: it is read as soon as it can be
    sqlite3* m_waiting = nullptr;       // the connection of a locked file, kept while it stays locked
    bool m_holderExclusive = false;     // the last look at the locked file could not read it
    std::int64_t m_waitingVersion = -1; // what the last look read
    std::int64_t m_dataVersion = -1;
    std::string m_installKey;
    bool m_installSelected = false;
    bool m_installRead = false;
    std::int64_t m_installId = -1; // -1 until the installation's row is known
    TValues m_meta;
    TValues m_globals;
    std::vector<TUser> m_users; // in user order
    // The current user's row id (0: none); nothing until the file or this copy names one.
    std::optional<std::int64_t> m_currentId;
    std::int64_t m_nextPlaceholder = -1;
    std::vector<TChange> m_pending;
    // The wait for another program's lock (one statement at a time waits).
    int m_lockLimitMs = 0;
    int m_lockWaitMs = 0;
    std::chrono::steady_clock::time_point m_lockWaitStart;
    TShutdownSaveTurn m_shutdownTurn; // the last commit, as the storage goes
};

} // namespace HV50

#include "core/state/TPrefsStorage.h"

#include "compat/SetAside.h"
#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/state/PlayerFiles.h"
#include "core/state/SqliteStatement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace HV50
{

namespace
{

// The current user's row id, kept as a plain integer among the installation's globals.
constexpr const char* kCurrentUserKey = "curuser";

bool FileExists(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

// A database file in write-ahead-log mode (the header's read and write versions are 2) with no
// log beside it.
bool IsWalFileWithoutLog(const std::string& path)
{
    constexpr std::size_t kVersionsAt = 18;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    const std::string header = ReadUpTo(descriptor, kVersionsAt + 2);
    ::close(descriptor);
    return header.size() == kVersionsAt + 2 && header[kVersionsAt] == 2 && header[kVersionsAt + 1] == 2 &&
           !FileExists(path + "-wal");
}

// The URI that opens the file read only, without locks or the files of a write-ahead log.
std::string ImmutableFileUri(const std::string& path)
{
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path)
    {
        if (c == '%' || c == '?' || c == '#')
            uri += TString::Printf("%%%02X", static_cast<unsigned char>(c)).c_str();
        else
            uri += c;
    }
    return uri + "?immutable=1";
}

bool IsLock(int result)
{
    return result == SQLITE_BUSY || result == SQLITE_LOCKED;
}

// Reads key/value rows into values, within the bounds; false (with why in fault) past them or on
// a read error. An integer under the current-user key goes to current instead.
bool ReadValues(TSqliteStatement& rows, std::map<std::string, std::string>& values, std::string& fault,
                std::optional<std::int64_t>* current = nullptr)
{
    int result;
    while ((result = rows.Step()) == SQLITE_ROW)
    {
        std::string key = rows.Bytes(0);
        if (rows.Int(2) > static_cast<std::int64_t>(TPrefsStorage::kBounds.maxValueBytes) ||
            values.size() >= static_cast<std::size_t>(TPrefsStorage::kBounds.maxKeys))
        {
            fault = "it breaks the bounds of a value or a key count";
            return false;
        }
        if (current && key == kCurrentUserKey && rows.Type(1) == SQLITE_INTEGER)
            *current = rows.Int(1);
        else
            values[std::move(key)] = rows.Bytes(1);
    }
    if (result != SQLITE_DONE)
        fault = "a read failed";
    return result == SQLITE_DONE;
}

} // namespace

TPrefsStorage::TPrefsStorage(const std::string& path, bool writable, const TPrefsWaits& waits)
    : m_path(path), m_writable(writable), m_waits(waits), m_commitWaitMs(waits.commitMs)
{
    if (m_writable)
        m_shutdownTurn.Take();
    OpenFile(m_waits.openingMs);
}

TPrefsStorage::~TPrefsStorage()
{
    if (m_writable)
    {
        // The last chance: another program's lock is waited for once more, longer.
        m_commitWaitMs = m_waits.closingMs;
        if (!Commit() && !m_pending.empty())
        {
            if (m_path.empty())
                Log(TString::Printf("TPrefsStorage: there is no data folder; %zu changes are not saved",
                                    m_pending.size()));
            else
                Log(TString::Printf("TPrefsStorage: gave up saving to %s; %zu changes are lost",
                                    m_path.c_str(), m_pending.size()));
        }
    }
    CloseFile();
    Disconnect(m_waiting);
}

sqlite3* TPrefsStorage::ConnectFile()
{
    // A store that may not write neither creates the file nor takes a write lock on it. Nor does
    // it make the files a write-ahead log works with: a file in that mode without its log holds
    // all there is, and is read as a file that does not change.
    int flags = m_writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    std::string name = m_path;
    if (!m_writable && IsWalFileWithoutLog(m_path))
    {
        name = ImmutableFileUri(m_path);
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(name.c_str(), &file, flags, nullptr) != SQLITE_OK)
    {
        Log(TString::Printf("TPrefsStorage: cannot open %s (%s); values are kept in memory", m_path.c_str(),
                            file ? sqlite3_errmsg(file) : "out of memory"));
        Disconnect(file);
        return nullptr;
    }
    OpenPrefsFileDefensively(file, kBounds);
    return file;
}

TPrefsStorage::TAttempt TPrefsStorage::CopyIntoMemory(sqlite3* file)
{
    sqlite3* memory = nullptr;
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK)
    {
        Disconnect(memory);
        return {"out of memory", false, false};
    }
    OpenPrefsFileDefensively(memory, kBounds);
    // The read transaction waits for a program that is writing, and holds the file still while
    // it is copied.
    int result = ExecuteSql(file, "BEGIN")
                     ? TSqliteStatement(file, "SELECT count(*) FROM sqlite_master").Step()
                     : sqlite3_errcode(file);
    if (result == SQLITE_ROW)
    {
        sqlite3_backup* copy = sqlite3_backup_init(memory, "main", file, "main");
        result = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(memory);
        sqlite3_backup_finish(copy);
    }
    const bool unfinished = sqlite3_extended_errcode(file) == SQLITE_READONLY_ROLLBACK;
    ExecuteSql(file, "COMMIT");
    if (result == SQLITE_DONE)
    {
        m_db = memory;
        return {};
    }
    Disconnect(memory);
    // Rolling a write back that a killed program left is a change too: the next store that may
    // write does it.
    if (unfinished)
        return {"it holds a write that did not end", false, false};
    return {sqlite3_errstr(result), result == SQLITE_NOTADB || result == SQLITE_CORRUPT, IsLock(result)};
}

TPrefsStorage::TAttempt TPrefsStorage::PrepareLayout()
{
    // The layout is checked or carried over inside one write transaction, so that a second copy
    // opening the file at the same moment waits and then finds it done; an empty file gets it with
    // the first commit, which checks again.
    TAttempt attempt;
    m_layoutPending = false;
    if (!ExecuteSql(m_db, "BEGIN IMMEDIATE"))
    {
        attempt.fault = sqlite3_errmsg(m_db);
        attempt.damaged = sqlite3_errcode(m_db) == SQLITE_NOTADB || sqlite3_errcode(m_db) == SQLITE_CORRUPT;
    }
    else if (m_writable && IsEmptyPrefsFile(m_db))
    {
        // Rolled back: committed, even a transaction that changed nothing writes an empty file's
        // header. (A copy in memory gets its layout at once.)
        m_layoutPending = true;
        ExecuteSql(m_db, "ROLLBACK");
    }
    else
    {
        attempt.fault = PreparePrefsLayout(m_db, kBounds, attempt.damaged);
        if (attempt.fault.empty() && !ExecuteSql(m_db, "COMMIT"))
            attempt.fault = sqlite3_errmsg(m_db);
    }
    if (attempt.fault.empty() && !LoadMeta())
        attempt.fault = sqlite3_errmsg(m_db);
    attempt.locked = !attempt.fault.empty() && IsLock(sqlite3_errcode(m_db));
    if (!sqlite3_get_autocommit(m_db))
        ExecuteSql(m_db, "ROLLBACK");
    return attempt;
}

bool TPrefsStorage::OpenFile(int waitMs)
{
    // A second round runs only after a damaged file was set aside.
    for (int round = 0; round < 2; ++round)
    {
        // Without a file there is nothing to read, and a store that may not write makes none.
        if (m_path.empty() || (!m_writable && !m_waiting && !FileExists(m_path)))
            return false;
        sqlite3* file = m_waiting ? std::exchange(m_waiting, nullptr) : ConnectFile();
        if (!file)
            return false;
        WaitForLocks(file, waitMs);
        TAttempt attempt;
        if (m_writable)
            m_db = file;
        else
            attempt = CopyIntoMemory(file);
        if (m_db)
            attempt = PrepareLayout();
        if (attempt.fault.empty())
        {
            if (m_db != file)
                Disconnect(file);
            m_retryOpen = false;
            m_dataVersion = DataVersion();
            WaitForLocks(m_db, m_commitWaitMs);
            return true;
        }
        if (m_db != file)
            CloseFile();
        m_db = nullptr;
        if (attempt.locked)
        {
            // The connection stays, so that later accesses see cheaply when the holder lets go.
            if (!m_retryOpen)
                Log(TString::Printf("TPrefsStorage: cannot use %s (%s); values are kept in memory",
                                    m_path.c_str(), attempt.fault.c_str()));
            m_retryOpen = true;
            m_waiting = file;
            WaitForLocks(m_waiting, 0);
            HolderMayHaveLetGo(); // notes what the holder lets this connection see now
            // Until the file is reached again, commits of this session do not wait for it.
            m_commitWaitMs = 0;
            return false;
        }
        Disconnect(file);
        m_retryOpen = false;
        if (!attempt.damaged || !m_writable)
        {
            Log(TString::Printf("TPrefsStorage: cannot use %s (%s); %s", m_path.c_str(),
                                attempt.fault.c_str(),
                                m_writable ? "values are kept in memory" : "it is left as it is"));
            return false;
        }
        const std::string aside = SetAsideDamagedFile(m_path);
        if (aside.empty())
            return false;
        // A journal left beside the damaged file belongs to it: a fresh file would take it for its
        // own and roll it into itself.
        const std::string journal = m_path + "-journal";
        if (FileExists(journal) && SetFileAside(journal, aside + "-journal").empty())
        {
            Log(TString::Printf("TPrefsStorage: cannot set %s aside (%s); values are kept in memory",
                                journal.c_str(), std::strerror(errno)));
            return false;
        }
        Log(TString::Printf("TPrefsStorage: %s is damaged (%s); kept as %s, starting with a fresh file",
                            m_path.c_str(), attempt.fault.c_str(), aside.c_str()));
    }
    return false;
}

void TPrefsStorage::WaitForLocks(sqlite3* db, int limitMs)
{
    m_lockLimitMs = limitMs;
    sqlite3_busy_handler(db, &TPrefsStorage::OnBusy, this);
}

int TPrefsStorage::OnBusy(void* storage, int tries)
{
    constexpr int kPollMs = 5;
    auto& self = *static_cast<TPrefsStorage*>(storage);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
    {
        self.m_lockWaitStart = now;
        self.m_lockWaitMs = PlayerFileWaitMs(self.m_lockLimitMs);
    }
    if (now - self.m_lockWaitStart >= std::chrono::milliseconds(self.m_lockWaitMs) || PlayerFileWaitGivesWay())
        return 0;
    sqlite3_sleep(kPollMs);
    return 1;
}

void TPrefsStorage::Disconnect(sqlite3*& db)
{
    sqlite3_close_v2(db);
    db = nullptr;
}

void TPrefsStorage::CloseFile()
{
    Disconnect(m_db);
}

bool TPrefsStorage::HolderMayHaveLetGo()
{
    // A read fails while the holder keeps the file to itself, and the version changes when it
    // commits: either tells that the layout work may now go through.
    TSqliteStatement version(m_waiting, "PRAGMA data_version");
    if (version.Step() != SQLITE_ROW)
    {
        m_holderExclusive = true;
        return false;
    }
    const bool changed = m_holderExclusive || version.Int(0) != m_waitingVersion;
    m_holderExclusive = false;
    m_waitingVersion = version.Int(0);
    return changed;
}

void TPrefsStorage::CatchUp()
{
    if (m_db || !m_retryOpen || (m_waiting && !HolderMayHaveLetGo()) || !OpenFile(0))
        return;
    m_commitWaitMs = m_waits.commitMs;
    ApplyPending();
    if (m_installSelected && !LoadInstall())
        Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
}

std::int64_t TPrefsStorage::DataVersion()
{
    TSqliteStatement version(m_db, "PRAGMA data_version");
    return version.Step() == SQLITE_ROW ? version.Int(0) : -1;
}

bool TPrefsStorage::LoadMeta()
{
    TValues meta;
    if (!m_layoutPending)
    {
        TSqliteStatement rows(m_db, "SELECT key, value, length(value) FROM metaglobals");
        std::string fault;
        if (!ReadValues(rows, meta, fault))
            return false;
    }
    m_meta = std::move(meta);
    return true;
}

bool TPrefsStorage::ReadInstall(TStoredInstall& stored)
{
    TSqliteStatement install(m_db, "SELECT id FROM install WHERE key = ?");
    install.BindText(1, m_installKey);
    const int found = install.Step();
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    stored.id = found == SQLITE_ROW ? install.Int(0) : -1;

    // A value past the bounds is not read at all: its length comes first.
    std::string fault;
    TSqliteStatement globalRows(m_db,
                                "SELECT key, CASE WHEN length(value) <= ?2 THEN value END, length(value)"
                                " FROM globals WHERE install = ?1");
    globalRows.Bind(1, stored.id).Bind(2, static_cast<std::int64_t>(kBounds.maxValueBytes));
    if (!ReadValues(globalRows, stored.globals, fault, &stored.current))
    {
        Log(TString::Printf("TPrefsStorage: cannot take in %s: %s", m_path.c_str(), fault.c_str()));
        return false;
    }

    TSqliteStatement userRows(m_db, "SELECT id FROM users WHERE install = ? ORDER BY id LIMIT ?");
    userRows.Bind(1, stored.id).Bind(2, kMaxUsers);
    int result;
    while ((result = userRows.Step()) == SQLITE_ROW)
        stored.users.push_back(userRows.Int(0));
    if (result != SQLITE_DONE)
        return false;
    TSqliteStatement valueRows(m_db, "SELECT key, CASE WHEN length(value) <= ?2 THEN value END, length(value)"
                                     " FROM user_values WHERE user = ?1");
    for (const std::int64_t user : stored.users)
    {
        valueRows.Bind(1, user).Bind(2, static_cast<std::int64_t>(kBounds.maxValueBytes));
        const bool read = ReadValues(valueRows, stored.values[user], fault);
        valueRows.Reset();
        if (!read)
        {
            Log(TString::Printf("TPrefsStorage: cannot take in %s: %s", m_path.c_str(), fault.c_str()));
            return false;
        }
    }
    return true;
}

bool TPrefsStorage::LoadInstall()
{
    // A file still without its layout holds no installation.
    TStoredInstall stored;
    if (!m_layoutPending && !ReadInstall(stored))
        return false;

    // Users this storage knows keep their numbers; the others follow in the file's order.
    std::vector<TUser> users;
    for (TUser& user : m_users)
    {
        if (user.id < 0)
            users.push_back(std::move(user));
        else if (const auto found = stored.values.find(user.id); found != stored.values.end())
        {
            users.push_back({user.id, std::move(found->second)});
            stored.values.erase(found);
        }
    }
    for (const std::int64_t user : stored.users)
    {
        if (const auto found = stored.values.find(user); found != stored.values.end())
            users.push_back({user, std::move(found->second)});
    }

    m_installId = stored.id;
    m_globals = std::move(stored.globals);
    m_users = std::move(users);
    // This copy's current user stays its own; the file names it only at the first read.
    if (!m_installRead)
        m_currentId = stored.current;
    m_installRead = true;
    ApplyPending();
    m_dataVersion = DataVersion();
    return true;
}

void TPrefsStorage::ApplyPending()
{
    for (const TChange& change : m_pending)
    {
        const auto user = std::find_if(m_users.begin(), m_users.end(),
                                       [&change](const TUser& entry) { return entry.id == change.user; });
        switch (change.kind)
        {
        case TChange::Kind::Meta:
            m_meta[change.key] = change.value;
            break;
        case TChange::Kind::Global:
            m_globals[change.key] = change.value;
            break;
        case TChange::Kind::UserValue:
            if (user != m_users.end())
                user->values[change.key] = change.value;
            break;
        case TChange::Kind::RemoveUser:
            if (user != m_users.end())
                m_users.erase(user);
            break;
        case TChange::Kind::AddUser:
        case TChange::Kind::CurrentUser:
            break;
        }
    }
}

void TPrefsStorage::SelectInstall(const std::string& installKey)
{
    m_installKey = installKey;
    m_installSelected = true;
    if (m_db && !LoadInstall())
        Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
    if (m_db && m_installId < 0 && m_writable)
        Commit();
}

std::optional<std::string> TPrefsStorage::FindMeta(const std::string& key) const
{
    const auto found = m_meta.find(key);
    return found == m_meta.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool TPrefsStorage::Fits(const TValues& values, const std::string& key, const std::string& value) const
{
    if (value.size() <= kBounds.maxValueBytes && key.size() <= kBounds.maxKeyBytes &&
        (values.count(key) > 0 || values.size() < static_cast<std::size_t>(kBounds.maxKeys)))
        return true;
    Log(TString::Printf("TPrefsStorage: \"%.64s\" (%zu bytes) is not stored in %s: past the bounds of a key,"
                        " a value or a key count",
                        key.c_str(), value.size(), m_path.c_str()));
    return false;
}

void TPrefsStorage::SetMeta(const std::string& key, const std::string& value)
{
    if (!Fits(m_meta, key, value))
        return;
    m_meta[key] = value;
    m_pending.push_back({TChange::Kind::Meta, 0, key, value});
}

std::optional<std::string> TPrefsStorage::FindGlobal(const std::string& key) const
{
    const auto found = m_globals.find(key);
    return found == m_globals.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void TPrefsStorage::SetGlobal(const std::string& key, const std::string& value)
{
    if (!Fits(m_globals, key, value))
        return;
    m_globals[key] = value;
    m_pending.push_back({TChange::Kind::Global, 0, key, value});
}

void TPrefsStorage::AddUser()
{
    // Until the commit writes its row, the user is known by a number below 0 of its own.
    const std::int64_t placeholder = m_nextPlaceholder--;
    m_users.push_back({placeholder, {}});
    m_pending.push_back({TChange::Kind::AddUser, placeholder, std::string(), std::string()});
}

std::optional<std::string> TPrefsStorage::FindUserValue(int user, const std::string& key) const
{
    if (user < 0 || user >= GetNumUsers())
        return std::nullopt;
    const TValues& values = m_users[static_cast<std::size_t>(user)].values;
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void TPrefsStorage::SetUserValue(int user, const std::string& key, const std::string& value)
{
    if (user < 0 || user >= GetNumUsers())
        return;
    TUser& entry = m_users[static_cast<std::size_t>(user)];
    if (!Fits(entry.values, key, value))
        return;
    entry.values[key] = value;
    m_pending.push_back({TChange::Kind::UserValue, entry.id, key, value});
}

void TPrefsStorage::RemoveUser(int user)
{
    if (user < 0 || user >= GetNumUsers())
        return;
    const std::int64_t id = m_users[static_cast<std::size_t>(user)].id;
    m_users.erase(m_users.begin() + user);
    m_pending.push_back({TChange::Kind::RemoveUser, id, std::string(), std::string()});
}

std::optional<int> TPrefsStorage::FindCurrentUser() const
{
    if (!m_currentId)
        return std::nullopt;
    const auto found = std::find_if(m_users.begin(), m_users.end(),
                                    [this](const TUser& user) { return user.id == *m_currentId; });
    return found == m_users.end() || *m_currentId == 0 ? -1 : static_cast<int>(found - m_users.begin());
}

void TPrefsStorage::SetCurrentUser(int user)
{
    const std::int64_t id =
        user >= 0 && user < GetNumUsers() ? m_users[static_cast<std::size_t>(user)].id : 0;
    m_currentId = id;
    // An earlier form of the value (a number, enciphered) is replaced.
    m_globals.erase(kCurrentUserKey);
    m_pending.push_back({TChange::Kind::CurrentUser, id, std::string(), std::string()});
}

bool TPrefsStorage::MakePendingLayout()
{
    if (!m_layoutPending)
        return true;
    bool damaged = false;
    const std::string fault = PreparePrefsLayout(m_db, kBounds, damaged);
    if (fault.empty())
        return true;
    Log(TString::Printf("TPrefsStorage: cannot use %s (%s)", m_path.c_str(), fault.c_str()));
    return false;
}

bool TPrefsStorage::EnsureInstallRow()
{
    if (m_installId >= 0)
        return true;
    TSqliteStatement insert(m_db, "INSERT OR IGNORE INTO install(key) VALUES(?)");
    if (!insert.BindText(1, m_installKey).Run())
        return false;
    TSqliteStatement select(m_db, "SELECT id FROM install WHERE key = ?");
    if (select.BindText(1, m_installKey).Step() != SQLITE_ROW)
        return false;
    m_installId = select.Int(0);
    return true;
}

bool TPrefsStorage::WriteChange(const TChange& change, std::map<std::int64_t, std::int64_t>& added)
{
    // The row of a user: its id, or the one this commit gave a user added in memory; 0 (no row)
    // for a user whose row could not be made.
    auto rowOf = [&added](std::int64_t user)
    {
        if (user >= 0)
            return user;
        const auto found = added.find(user);
        return found == added.end() ? std::int64_t(0) : found->second;
    };
    switch (change.kind)
    {
    case TChange::Kind::Meta:
    {
        TSqliteStatement statement(m_db, "INSERT INTO metaglobals(key, value) VALUES(?, ?)"
                                         " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        return statement.BindText(1, change.key).BindBlob(2, change.value).Run();
    }
    case TChange::Kind::Global:
    {
        TSqliteStatement statement(m_db, "INSERT INTO globals(install, key, value) VALUES(?, ?, ?)"
                                         " ON CONFLICT(install, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, m_installId).BindText(2, change.key).BindBlob(3, change.value).Run();
    }
    case TChange::Kind::CurrentUser:
    {
        TSqliteStatement statement(m_db, "INSERT INTO globals(install, key, value) VALUES(?, ?, ?)"
                                         " ON CONFLICT(install, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, m_installId).BindText(2, kCurrentUserKey).Bind(3, rowOf(change.user)).Run();
    }
    case TChange::Kind::AddUser:
    {
        TSqliteStatement statement(m_db, "INSERT INTO users(install) SELECT ?1"
                                         " WHERE (SELECT count(*) FROM users WHERE install = ?1) < ?2");
        if (!statement.Bind(1, m_installId).Bind(2, kMaxUsers).Run())
            return false;
        if (sqlite3_changes(m_db) == 0)
            Log(TString::Printf("TPrefsStorage: %s holds %d users already; a new user is not stored",
                                m_path.c_str(), kMaxUsers));
        else
            added[change.user] = sqlite3_last_insert_rowid(m_db);
        return true;
    }
    case TChange::Kind::UserValue:
    {
        // A user another copy of the game removed meanwhile stays removed; a scope stays within
        // its bounds whatever other copies added.
        TSqliteStatement statement(m_db,
                                   "INSERT INTO user_values(user, key, value)"
                                   " SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM users WHERE id = ?1)"
                                   " AND ((SELECT count(*) FROM user_values WHERE user = ?1) < ?4"
                                   " OR EXISTS (SELECT 1 FROM user_values WHERE user = ?1 AND key = ?2))"
                                   " ON CONFLICT(user, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, rowOf(change.user))
            .BindText(2, change.key)
            .BindBlob(3, change.value)
            .Bind(4, kBounds.maxKeys)
            .Run();
    }
    case TChange::Kind::RemoveUser:
    {
        const std::int64_t row = rowOf(change.user);
        TSqliteStatement values(m_db, "DELETE FROM user_values WHERE user = ?");
        TSqliteStatement user(m_db, "DELETE FROM users WHERE id = ?");
        return values.Bind(1, row).Run() && user.Bind(1, row).Run();
    }
    }
    return false;
}

bool TPrefsStorage::Commit()
{
    if (!m_writable)
        return false;
    if (m_db && m_pending.empty() && m_installId >= 0)
        return true;
    if (!m_db)
    {
        if (!OpenFile(m_commitWaitMs))
        {
            if (!m_pending.empty() && !m_path.empty())
                Log(TString::Printf(
                    "TPrefsStorage: %zu changes are not saved yet; they are tried again at the"
                    " next save",
                    m_pending.size()));
            return false;
        }
        ApplyPending();
        if (m_installSelected && !LoadInstall())
            Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
    }
    WaitForLocks(m_db, m_commitWaitMs);

    // The changes go to the file as it is now, whatever another copy of the game wrote meanwhile.
    const std::int64_t previousId = m_installId;
    std::map<std::int64_t, std::int64_t> added;
    bool written = ExecuteSql(m_db, "BEGIN IMMEDIATE");
    const bool othersWrote = written && DataVersion() != m_dataVersion;
    written = written && MakePendingLayout() && EnsureInstallRow();
    for (const TChange& change : m_pending)
    {
        if (!written)
            break;
        written = WriteChange(change, added);
    }
    if (written)
        written = ExecuteSql(m_db, "COMMIT");
    if (!written)
    {
        const bool locked = IsLock(sqlite3_errcode(m_db));
        Log(TString::Printf("TPrefsStorage: cannot commit to %s (%s); %zu changes are not saved yet and"
                            " are tried again at the next save",
                            m_path.c_str(), sqlite3_errmsg(m_db), m_pending.size()));
        ExecuteSql(m_db, "ROLLBACK");
        m_installId = previousId;
        if (locked)
            m_commitWaitMs = 0;
        return false;
    }
    m_commitWaitMs = m_waits.commitMs;
    m_layoutPending = false;
    m_pending.clear();
    for (TUser& user : m_users)
    {
        if (const auto found = added.find(user.id); found != added.end())
            user.id = found->second;
    }
    if (m_currentId && *m_currentId < 0)
    {
        const auto found = added.find(*m_currentId);
        m_currentId = found == added.end() ? 0 : found->second;
    }
    // Only what another program wrote meanwhile needs reading: this copy's changes are in memory.
    if (!othersWrote && previousId >= 0)
    {
        m_dataVersion = DataVersion();
        return true;
    }
    if (!(LoadMeta() && LoadInstall()))
        Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
    return true;
}

} // namespace HV50

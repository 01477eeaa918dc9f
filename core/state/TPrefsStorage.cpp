#include "core/state/TPrefsStorage.h"

#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/state/PlayerFiles.h"

#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

namespace HV50
{

namespace
{

constexpr int kLayoutVersion = 2;
constexpr int kBusyTimeoutMs = 1000;
// The last commit, when the storage closes, waits longer for another program's lock.
constexpr int kClosingBusyTimeoutMs = 10000;

// The file's layout. A user is a row of "users", numbered by its place among its installation's
// rows in id order; ids are never used again, so a user another copy of the game removed cannot
// come back as someone else.
constexpr const char* kCreateLayout =
    "CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
    "CREATE TABLE install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);"
    "CREATE TABLE globals(install INTEGER NOT NULL, key TEXT NOT NULL,"
    " value BLOB NOT NULL, PRIMARY KEY(install, key));"
    "CREATE TABLE users(id INTEGER PRIMARY KEY AUTOINCREMENT, install INTEGER NOT NULL);"
    "CREATE INDEX users_by_install ON users(install, id);"
    "CREATE TABLE user_values(user INTEGER NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
    " PRIMARY KEY(user, key));"
    "PRAGMA user_version = 2;";

// The earlier layout numbered users by position (user_values.pos) below a count per installation
// (install.users); it is carried over into the present one once, keeping every user's number.
constexpr int kPositionLayoutVersion = 1;
constexpr const char* kPositionLayoutProbes[] = {
    "SELECT key, value FROM metaglobals",
    "SELECT id, key, users FROM install",
    "SELECT install, key, value FROM globals",
    "SELECT install, pos, key, value FROM user_values",
};

// Queries that must prepare on a file of this layout.
constexpr const char* kLayoutProbes[] = {
    "SELECT key, value FROM metaglobals",
    "SELECT id, key FROM install",
    "SELECT install, key, value FROM globals",
    "SELECT id, install FROM users",
    "SELECT user, key, value FROM user_values",
};

// One prepared statement, finalised when it goes out of scope.
class TStatement
{
public:
    TStatement(sqlite3* db, const char* sql)
    {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~TStatement() { sqlite3_finalize(m_statement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    bool IsPrepared() const { return m_statement != nullptr; }
    int PrepareResult() const { return m_result; }

    TStatement& Bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    TStatement& BindText(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& BindBlob(int index, const std::string& bytes)
    {
        sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // Makes the statement ready to run again with new values.
    void Reset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code (the preparation's error when it did not prepare).
    int Step() { return m_statement ? sqlite3_step(m_statement) : m_result; }
    bool Run() { return Step() == SQLITE_DONE; }

    std::int64_t Int(int column) { return sqlite3_column_int64(m_statement, column); }
    std::string Bytes(int column)
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_OK;
};

bool Execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Results that say the file is not a usable database, as opposed to one we cannot reach now.
bool IsDamage(int result)
{
    return result == SQLITE_NOTADB || result == SQLITE_CORRUPT || result == SQLITE_FORMAT;
}

// Whether every query prepares; otherwise why not, and whether that makes the file damaged.
template <std::size_t N>
std::string ProbeLayout(sqlite3* db, const char* const (&probes)[N], bool& damaged)
{
    for (const char* probe : probes)
    {
        TStatement statement(db, probe);
        if (!statement.IsPrepared())
        {
            damaged = IsDamage(statement.PrepareResult()) || statement.PrepareResult() == SQLITE_ERROR;
            return std::string("another layout: ") + sqlite3_errmsg(db);
        }
    }
    return std::string();
}

bool FileExists(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

TPrefsStorage::TPrefsStorage(const std::string& path, bool writable)
    : m_path(path), m_writable(writable), m_busyTimeoutMs(kBusyTimeoutMs)
{
    OpenFile();
}

TPrefsStorage::~TPrefsStorage()
{
    if (m_writable)
    {
        // The last chance: another program's lock is waited for longer.
        m_busyTimeoutMs = kClosingBusyTimeoutMs;
        if (m_db)
            sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        if (!Commit() && !m_pending.empty())
            Log(TString::Printf("TPrefsStorage: gave up saving to %s; %zu changes are lost", m_path.c_str(),
                                m_pending.size()));
    }
    CloseFile();
}

bool TPrefsStorage::OpenFile()
{
    // A second round runs only after a damaged file was set aside.
    for (int round = 0; round < 2; ++round)
    {
        if (m_path.empty())
            return false;
        if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
        {
            Log(TString::Printf("TPrefsStorage: cannot open %s (%s); values are kept in memory",
                                m_path.c_str(), m_db ? sqlite3_errmsg(m_db) : "out of memory"));
            CloseFile();
            return false;
        }
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);

        bool damaged = false;
        const std::string fault = CheckLayout(damaged);
        if (fault.empty() && LoadMeta())
            return true;
        const std::string reason = fault.empty() ? sqlite3_errmsg(m_db) : fault;
        CloseFile();
        if (!damaged)
        {
            Log(TString::Printf("TPrefsStorage: cannot use %s (%s); values are kept in memory",
                                m_path.c_str(), reason.c_str()));
            return false;
        }
        const std::string aside = SetAsideDamagedFile(m_path);
        if (aside.empty())
            return false;
        // A journal left beside the damaged file belongs to it, not to the fresh one.
        const std::string journal = m_path + "-journal";
        if (FileExists(journal))
            std::rename(journal.c_str(), (aside + "-journal").c_str());
        Log(TString::Printf("TPrefsStorage: %s is damaged (%s); kept as %s, starting with a fresh file",
                            m_path.c_str(), reason.c_str(), aside.c_str()));
    }
    return false;
}

void TPrefsStorage::CloseFile()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::string TPrefsStorage::CheckLayout(bool& damaged)
{
    damaged = false;
    // The quick check reads every page, so a file cut short or holding other bytes shows here.
    {
        TStatement check(m_db, "PRAGMA quick_check");
        const int result = check.Step();
        if (result != SQLITE_ROW)
        {
            damaged = IsDamage(result);
            return sqlite3_errstr(result);
        }
        const std::string verdict = check.Bytes(0);
        if (verdict != "ok")
        {
            damaged = true;
            return "quick check: " + verdict;
        }
    }

    std::int64_t layout = 0;
    std::int64_t tableCount = 0;
    {
        TStatement version(m_db, "PRAGMA user_version");
        TStatement tables(m_db, "SELECT count(*) FROM sqlite_master");
        if (version.Step() != SQLITE_ROW || tables.Step() != SQLITE_ROW)
            return sqlite3_errmsg(m_db);
        layout = version.Int(0);
        tableCount = tables.Int(0);
    }
    if (layout == 0 && tableCount == 0)
    {
        if (Execute(m_db, "BEGIN IMMEDIATE") && Execute(m_db, kCreateLayout) && Execute(m_db, "COMMIT"))
            return std::string();
        const std::string error = sqlite3_errmsg(m_db);
        Execute(m_db, "ROLLBACK");
        return error;
    }
    damaged = true;
    if (layout == kPositionLayoutVersion)
        return CarryOverPositionLayout(damaged);
    if (layout != kLayoutVersion)
        return "another layout, version " + std::to_string(layout);
    if (std::string fault = ProbeLayout(m_db, kLayoutProbes, damaged); !fault.empty())
        return fault;
    // More users than the engine allows: the file is damaged.
    TStatement crowded(m_db, "SELECT count(*) FROM users GROUP BY install HAVING count(*) > ? LIMIT 1");
    crowded.Bind(1, kMaxUsers);
    if (crowded.Step() == SQLITE_ROW)
        return "an installation holds " + std::to_string(crowded.Int(0)) + " users";
    damaged = false;
    return std::string();
}

std::string TPrefsStorage::CarryOverPositionLayout(bool& damaged)
{
    damaged = true;
    if (std::string fault = ProbeLayout(m_db, kPositionLayoutProbes, damaged); !fault.empty())
        return fault;
    // A user count is only believed up to the engine's limit: beyond it the file is damaged.
    {
        TStatement claims(m_db, "SELECT users FROM install WHERE typeof(users) <> 'integer' OR users < 0"
                                " OR users > ? LIMIT 1");
        claims.Bind(1, kMaxUsers);
        if (claims.Step() == SQLITE_ROW)
            return "an installation claims " + claims.Bytes(0) + " users";
    }
    damaged = false;
    if (!Execute(m_db, "BEGIN IMMEDIATE"))
        return sqlite3_errmsg(m_db);
    bool done = Execute(m_db, "CREATE TABLE users(id INTEGER PRIMARY KEY AUTOINCREMENT, install INTEGER NOT NULL);"
                              "CREATE INDEX users_by_install ON users(install, id);"
                              "CREATE TABLE new_values(user INTEGER NOT NULL, key TEXT NOT NULL,"
                              " value BLOB NOT NULL, PRIMARY KEY(user, key));");
    {
        TStatement installs(m_db, "SELECT id, users FROM install ORDER BY id");
        TStatement addUser(m_db, "INSERT INTO users(install) VALUES(?)");
        TStatement copyValues(m_db, "INSERT INTO new_values(user, key, value)"
                                    " SELECT ?, key, value FROM user_values WHERE install = ? AND pos = ?");
        while (done && installs.Step() == SQLITE_ROW)
        {
            const std::int64_t install = installs.Int(0);
            for (std::int64_t position = 0; done && position < installs.Int(1); ++position)
            {
                done = addUser.Bind(1, install).Run();
                addUser.Reset();
                copyValues.Bind(1, sqlite3_last_insert_rowid(m_db)).Bind(2, install).Bind(3, position);
                done = done && copyValues.Run();
                copyValues.Reset();
            }
        }
    }
    done = done && Execute(m_db, "DROP TABLE user_values;"
                                 "ALTER TABLE new_values RENAME TO user_values;"
                                 "ALTER TABLE install DROP COLUMN users;"
                                 "PRAGMA user_version = 2;"
                                 "COMMIT");
    if (done)
        return std::string();
    const std::string error = sqlite3_errmsg(m_db);
    Execute(m_db, "ROLLBACK");
    return error;
}

bool TPrefsStorage::LoadMeta()
{
    TStatement rows(m_db, "SELECT key, value FROM metaglobals");
    TValues meta;
    int result;
    while ((result = rows.Step()) == SQLITE_ROW)
        meta[rows.Bytes(0)] = rows.Bytes(1);
    if (result != SQLITE_DONE)
        return false;
    m_meta = std::move(meta);
    return true;
}

bool TPrefsStorage::LoadInstall()
{
    TStatement install(m_db, "SELECT id FROM install WHERE key = ?");
    install.BindText(1, m_installKey);
    const int found = install.Step();
    if (found == SQLITE_DONE)
    {
        m_installId = -1;
        m_globals.clear();
        m_users.clear();
        return true;
    }
    if (found != SQLITE_ROW)
        return false;
    const std::int64_t id = install.Int(0);

    TValues globals;
    TStatement globalRows(m_db, "SELECT key, value FROM globals WHERE install = ?");
    globalRows.Bind(1, id);
    int result;
    while ((result = globalRows.Step()) == SQLITE_ROW)
        globals[globalRows.Bytes(0)] = globalRows.Bytes(1);
    if (result != SQLITE_DONE)
        return false;

    std::vector<TUser> users;
    std::map<std::int64_t, std::size_t> numbers;
    TStatement userRows(m_db, "SELECT id FROM users WHERE install = ? ORDER BY id");
    userRows.Bind(1, id);
    while ((result = userRows.Step()) == SQLITE_ROW && users.size() < std::size_t(kMaxUsers))
    {
        numbers[userRows.Int(0)] = users.size();
        users.push_back({userRows.Int(0), {}});
    }
    if (result != SQLITE_DONE)
        return false;
    TStatement valueRows(m_db, "SELECT users.id, key, value FROM users JOIN user_values ON user = users.id"
                               " WHERE install = ?");
    valueRows.Bind(1, id);
    while ((result = valueRows.Step()) == SQLITE_ROW)
        users[numbers.at(valueRows.Int(0))].values[valueRows.Bytes(1)] = valueRows.Bytes(2);
    if (result != SQLITE_DONE)
        return false;

    m_installId = id;
    m_globals = std::move(globals);
    m_users = std::move(users);
    return true;
}

void TPrefsStorage::SelectInstall(const std::string& installKey)
{
    m_installKey = installKey;
    m_installId = -1;
    m_globals.clear();
    m_users.clear();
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

void TPrefsStorage::SetMeta(const std::string& key, const std::string& value)
{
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

bool TPrefsStorage::EnsureInstallRow()
{
    if (m_installId >= 0)
        return true;
    TStatement insert(m_db, "INSERT OR IGNORE INTO install(key) VALUES(?)");
    if (!insert.BindText(1, m_installKey).Run())
        return false;
    TStatement select(m_db, "SELECT id FROM install WHERE key = ?");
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
        TStatement statement(m_db, "INSERT INTO metaglobals(key, value) VALUES(?, ?)"
                                   " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        return statement.BindText(1, change.key).BindBlob(2, change.value).Run();
    }
    case TChange::Kind::Global:
    {
        TStatement statement(m_db, "INSERT INTO globals(install, key, value) VALUES(?, ?, ?)"
                                   " ON CONFLICT(install, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, m_installId).BindText(2, change.key).BindBlob(3, change.value).Run();
    }
    case TChange::Kind::AddUser:
    {
        TStatement statement(m_db, "INSERT INTO users(install) SELECT ?1"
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
        // A user another copy of the game removed meanwhile stays removed.
        TStatement statement(m_db, "INSERT INTO user_values(user, key, value)"
                                   " SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM users WHERE id = ?1)"
                                   " ON CONFLICT(user, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, rowOf(change.user)).BindText(2, change.key).BindBlob(3, change.value).Run();
    }
    case TChange::Kind::RemoveUser:
    {
        const std::int64_t row = rowOf(change.user);
        TStatement values(m_db, "DELETE FROM user_values WHERE user = ?");
        TStatement user(m_db, "DELETE FROM users WHERE id = ?");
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
    if (!m_db && !OpenFile())
    {
        if (!m_pending.empty())
            Log(TString::Printf("TPrefsStorage: %zu changes are not saved yet; they are tried again at the"
                                " next save",
                                m_pending.size()));
        return false;
    }

    // The changes go to the file as it is now, whatever another copy of the game wrote meanwhile.
    const std::int64_t previousId = m_installId;
    std::map<std::int64_t, std::int64_t> added;
    bool written = Execute(m_db, "BEGIN IMMEDIATE") && EnsureInstallRow();
    for (const TChange& change : m_pending)
    {
        if (!written)
            break;
        written = WriteChange(change, added);
    }
    if (written)
        written = Execute(m_db, "COMMIT");
    if (!written)
    {
        Log(TString::Printf("TPrefsStorage: cannot commit to %s (%s); %zu changes are not saved yet and"
                            " are tried again at the next save",
                            m_path.c_str(), sqlite3_errmsg(m_db), m_pending.size()));
        Execute(m_db, "ROLLBACK");
        m_installId = previousId;
        return false;
    }
    m_pending.clear();
    for (TUser& user : m_users)
    {
        if (const auto found = added.find(user.id); found != added.end())
            user.id = found->second;
    }
    // The memory takes what the file holds now: this copy's changes beside everyone else's.
    if (!(LoadMeta() && LoadInstall()))
        Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
    return true;
}

} // namespace HV50

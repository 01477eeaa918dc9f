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

constexpr int kLayoutVersion = 1;
constexpr int kBusyTimeoutMs = 1000;

// The file's layout. Users are numbered 0 .. users - 1 per installation; user_values rows of
// numbers at or past that count do not exist.
constexpr const char* kCreateLayout =
    "CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
    "CREATE TABLE install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
    " users INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE globals(install INTEGER NOT NULL, key TEXT NOT NULL,"
    " value BLOB NOT NULL, PRIMARY KEY(install, key));"
    "CREATE TABLE user_values(install INTEGER NOT NULL, pos INTEGER NOT NULL,"
    " key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY(install, pos, key));"
    "PRAGMA user_version = 1;";

// Queries that must prepare on a file of this layout.
constexpr const char* kLayoutProbes[] = {
    "SELECT key, value FROM metaglobals",
    "SELECT id, key, users FROM install",
    "SELECT install, key, value FROM globals",
    "SELECT install, pos, key, value FROM user_values",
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

bool FileExists(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

TPrefsStorage::TPrefsStorage(const std::string& path, bool writable) : m_path(path), m_writable(writable)
{
    OpenFile();
}

TPrefsStorage::~TPrefsStorage()
{
    if (m_writable)
        Commit();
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
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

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

    TStatement version(m_db, "PRAGMA user_version");
    TStatement tables(m_db, "SELECT count(*) FROM sqlite_master");
    if (version.Step() != SQLITE_ROW || tables.Step() != SQLITE_ROW)
        return sqlite3_errmsg(m_db);
    const std::int64_t layout = version.Int(0);
    if (layout == 0 && tables.Int(0) == 0)
    {
        if (Execute(m_db, "BEGIN IMMEDIATE") && Execute(m_db, kCreateLayout) && Execute(m_db, "COMMIT"))
            return std::string();
        const std::string error = sqlite3_errmsg(m_db);
        Execute(m_db, "ROLLBACK");
        return error;
    }
    damaged = true;
    if (layout != kLayoutVersion)
        return "another layout, version " + std::to_string(layout);
    for (const char* probe : kLayoutProbes)
    {
        TStatement statement(m_db, probe);
        if (!statement.IsPrepared())
        {
            damaged = IsDamage(statement.PrepareResult()) || statement.PrepareResult() == SQLITE_ERROR;
            return std::string("another layout: ") + sqlite3_errmsg(m_db);
        }
    }
    damaged = false;
    return std::string();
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
    TStatement install(m_db, "SELECT id, users FROM install WHERE key = ?");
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
    const std::int64_t users = install.Int(1);

    TValues globals;
    TStatement globalRows(m_db, "SELECT key, value FROM globals WHERE install = ?");
    globalRows.Bind(1, id);
    int result;
    while ((result = globalRows.Step()) == SQLITE_ROW)
        globals[globalRows.Bytes(0)] = globalRows.Bytes(1);
    if (result != SQLITE_DONE)
        return false;

    std::vector<TValues> userValues(static_cast<std::size_t>(users > 0 ? users : 0));
    TStatement userRows(m_db,
                        "SELECT pos, key, value FROM user_values WHERE install = ? AND pos >= 0 AND pos < ?");
    userRows.Bind(1, id).Bind(2, users);
    while ((result = userRows.Step()) == SQLITE_ROW)
        userValues[static_cast<std::size_t>(userRows.Int(0))][userRows.Bytes(1)] = userRows.Bytes(2);
    if (result != SQLITE_DONE)
        return false;

    m_installId = id;
    m_globals = std::move(globals);
    m_users = std::move(userValues);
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
    m_users.emplace_back();
    m_pending.push_back({TChange::Kind::AddUser, 0, std::string(), std::string()});
}

std::optional<std::string> TPrefsStorage::FindUserValue(int user, const std::string& key) const
{
    if (user < 0 || user >= GetNumUsers())
        return std::nullopt;
    const TValues& values = m_users[static_cast<std::size_t>(user)];
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void TPrefsStorage::SetUserValue(int user, const std::string& key, const std::string& value)
{
    if (user < 0 || user >= GetNumUsers())
        return;
    m_users[static_cast<std::size_t>(user)][key] = value;
    m_pending.push_back({TChange::Kind::UserValue, user, key, value});
}

void TPrefsStorage::RemoveUser(int user)
{
    if (user < 0 || user >= GetNumUsers())
        return;
    m_users.erase(m_users.begin() + user);
    m_pending.push_back({TChange::Kind::RemoveUser, user, std::string(), std::string()});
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

bool TPrefsStorage::WriteChange(const TChange& change)
{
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
        TStatement statement(m_db, "UPDATE install SET users = users + 1 WHERE id = ?");
        return statement.Bind(1, m_installId).Run();
    }
    case TChange::Kind::UserValue:
    {
        TStatement statement(m_db, "INSERT INTO user_values(install, pos, key, value) VALUES(?, ?, ?, ?)"
                                   " ON CONFLICT(install, pos, key) DO UPDATE SET value = excluded.value");
        return statement.Bind(1, m_installId)
            .Bind(2, change.user)
            .BindText(3, change.key)
            .BindBlob(4, change.value)
            .Run();
    }
    case TChange::Kind::RemoveUser:
    {
        // Later users move down in two steps (through negative numbers), so that no step ever
        // meets a number still taken.
        TStatement remove(m_db, "DELETE FROM user_values WHERE install = ? AND pos = ?");
        TStatement away(m_db, "UPDATE user_values SET pos = -pos WHERE install = ? AND pos > ?");
        TStatement back(m_db, "UPDATE user_values SET pos = -pos - 1 WHERE install = ? AND pos < 0");
        TStatement count(m_db, "UPDATE install SET users = users - 1 WHERE id = ? AND users > ?");
        return remove.Bind(1, m_installId).Bind(2, change.user).Run() &&
               away.Bind(1, m_installId).Bind(2, change.user).Run() && back.Bind(1, m_installId).Run() &&
               count.Bind(1, m_installId).Bind(2, change.user).Run();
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
    const bool reopened = !m_db;
    if (!m_db && !OpenFile())
        return false;

    const std::int64_t previousId = m_installId;
    bool written = Execute(m_db, "BEGIN IMMEDIATE") && EnsureInstallRow();
    for (const TChange& change : m_pending)
    {
        if (!written)
            break;
        written = WriteChange(change);
    }
    if (written)
        written = Execute(m_db, "COMMIT");
    if (!written)
    {
        Log(TString::Printf("TPrefsStorage: cannot commit to %s (%s); the changes stay queued",
                            m_path.c_str(), sqlite3_errmsg(m_db)));
        Execute(m_db, "ROLLBACK");
        m_installId = previousId;
        return false;
    }
    m_pending.clear();
    // Values kept in memory while the file was out of reach are now in it, beside what it held.
    if (reopened && !(LoadMeta() && LoadInstall()))
        Log(TString::Printf("TPrefsStorage: cannot read %s (%s)", m_path.c_str(), sqlite3_errmsg(m_db)));
    return true;
}

} // namespace HV50

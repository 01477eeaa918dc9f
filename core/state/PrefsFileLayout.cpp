#include "core/state/PrefsFileLayout.h"

#include "core/state/SqliteStatement.h"

#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>

// Carrying the earlier layout over drops a column (ALTER TABLE ... DROP COLUMN).
static_assert(SQLITE_VERSION_NUMBER >= 3035000, "the preferences file needs SQLite 3.35 or later");

namespace HV50
{
namespace
{

// A row of sqlite_master; sql is null for the indexes SQLite makes for its own constraints.
struct TSchemaObject
{
    const char* type;
    const char* name;
    const char* table;
    const char* sql;
};

// A user is a row of "users", numbered by its place among its installation's rows in id order;
// ids are never used again, so a user another copy of the game removed cannot come back as
// someone else.
constexpr int kLayoutVersion = 2;
constexpr TSchemaObject kLayout[] = {
    {"table", "metaglobals", "metaglobals",
     "CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value BLOB NOT NULL)"},
    {"index", "sqlite_autoindex_metaglobals_1", "metaglobals", nullptr},
    {"table", "install", "install", "CREATE TABLE install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)"},
    {"index", "sqlite_autoindex_install_1", "install", nullptr},
    {"table", "globals", "globals",
     "CREATE TABLE globals(install INTEGER NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
     " PRIMARY KEY(install, key))"},
    {"index", "sqlite_autoindex_globals_1", "globals", nullptr},
    {"table", "users", "users",
     "CREATE TABLE users(id INTEGER PRIMARY KEY AUTOINCREMENT, install INTEGER NOT NULL)"},
    {"table", "sqlite_sequence", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"index", "users_by_install", "users", "CREATE INDEX users_by_install ON users(install, id)"},
    {"table", "user_values", "user_values",
     "CREATE TABLE user_values(user INTEGER NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
     " PRIMARY KEY(user, key))"},
    {"index", "sqlite_autoindex_user_values_1", "user_values", nullptr},
};

// The earlier layout numbered users by position (user_values.pos) below a count per installation
// (install.users).
constexpr int kPositionLayoutVersion = 1;
constexpr TSchemaObject kPositionLayout[] = {
    {"table", "metaglobals", "metaglobals",
     "CREATE TABLE metaglobals(key TEXT PRIMARY KEY, value BLOB NOT NULL)"},
    {"index", "sqlite_autoindex_metaglobals_1", "metaglobals", nullptr},
    {"table", "install", "install",
     "CREATE TABLE install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, users INTEGER NOT NULL DEFAULT "
     "0)"},
    {"index", "sqlite_autoindex_install_1", "install", nullptr},
    {"table", "globals", "globals",
     "CREATE TABLE globals(install INTEGER NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
     " PRIMARY KEY(install, key))"},
    {"index", "sqlite_autoindex_globals_1", "globals", nullptr},
    {"table", "user_values", "user_values",
     "CREATE TABLE user_values(install INTEGER NOT NULL, pos INTEGER NOT NULL, key TEXT NOT NULL,"
     " value BLOB NOT NULL, PRIMARY KEY(install, pos, key))"},
    {"index", "sqlite_autoindex_user_values_1", "user_values", nullptr},
};

// A table renamed into place keeps its name quoted in its text: CREATE TABLE "user_values"(...).
bool SameSql(const char* expected, const std::string& found, const char* name)
{
    if (found == expected)
        return true;
    const std::string plain = std::string("CREATE TABLE ") + name + "(";
    const std::string quoted = std::string("CREATE TABLE \"") + name + "\"(";
    return std::strncmp(expected, plain.c_str(), plain.size()) == 0 &&
           found == quoted + (expected + plain.size());
}

// Whether the schema holds exactly the layout's objects; otherwise why not.
template <std::size_t N> std::string CompareSchema(sqlite3* db, const TSchemaObject (&layout)[N])
{
    TSqliteStatement rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    std::size_t matched = 0;
    int result;
    while ((result = rows.Step()) == SQLITE_ROW)
    {
        const std::string type = rows.Bytes(0);
        const std::string name = rows.Bytes(1);
        const std::string table = rows.Bytes(2);
        const bool hasSql = rows.Type(3) != SQLITE_NULL;
        const std::string sql = rows.Bytes(3);
        bool known = false;
        for (const TSchemaObject& object : layout)
        {
            if (type == object.type && name == object.name && table == object.table &&
                (object.sql ? hasSql && SameSql(object.sql, sql, object.name) : !hasSql))
            {
                known = true;
                break;
            }
        }
        if (!known)
            return "holds " + type + " " + name + ", which is not part of the layout";
        ++matched;
    }
    if (result != SQLITE_DONE)
        return sqlite3_errmsg(db);
    if (matched != N)
        return "lacks part of the layout";
    return std::string();
}

std::string CreateLayout(sqlite3* db)
{
    std::string script;
    for (const TSchemaObject& object : kLayout)
    {
        if (!object.sql || std::strncmp(object.name, "sqlite_", 7) == 0)
            continue;
        // Whatever another copy made of the file before this transaction stays.
        std::string statement = object.sql;
        statement.insert(std::strlen("CREATE TABLE"), " IF NOT EXISTS");
        script += statement + ";";
    }
    script += "PRAGMA user_version = " + std::to_string(kLayoutVersion) + ";";
    return ExecuteSql(db, script.c_str()) ? std::string() : sqlite3_errmsg(db);
}

// What a check query found: its first row as text, nothing, or an error (the query did not run).
struct TFound
{
    bool error = false;
    std::optional<std::string> row;
};

TFound FirstRow(sqlite3* db, const char* sql, std::int64_t bound = 0, std::int64_t secondBound = 0)
{
    TSqliteStatement query(db, sql);
    query.Bind(1, bound).Bind(2, secondBound);
    const int result = query.Step();
    if (result == SQLITE_ROW)
        return {false, query.Bytes(0)};
    return {result != SQLITE_DONE, std::nullopt};
}

// Why the file breaks a bound; empty when it keeps them all. error: a check could not run. A file
// of the earlier layout has no users table: its users are the positions in user_values, and their
// count per installation is checked on its own.
std::string CheckBounds(sqlite3* db, const TPrefsBounds& bounds, bool earlierLayout, bool& error)
{
    const struct
    {
        const char* sql;
        std::int64_t bound;
        std::int64_t secondBound;
        const char* what;
        bool earlierLayoutToo;
    } checks[] = {
        {"SELECT count(*) FROM users GROUP BY install HAVING count(*) > ?1 LIMIT 1", bounds.maxUsers, 0,
         "an installation holds more users than allowed: ", false},
        {"SELECT id FROM users WHERE id <= 0 LIMIT 1", 0, 0, "a user has a number of no row: ", false},
        {earlierLayout ? "SELECT max(n) FROM (SELECT count(*) AS n FROM user_values GROUP BY install, pos"
                         " UNION ALL SELECT count(*) FROM globals GROUP BY install"
                         " UNION ALL SELECT count(*) FROM metaglobals) HAVING max(n) > ?1"
                       : "SELECT max(n) FROM (SELECT count(*) AS n FROM user_values GROUP BY user"
                         " UNION ALL SELECT count(*) FROM globals GROUP BY install"
                         " UNION ALL SELECT count(*) FROM metaglobals) HAVING max(n) > ?1",
         bounds.maxKeys, 0, "a scope holds more keys than allowed: ", true},
        // length() of a blob reads only its size.
        {"SELECT length(value) FROM user_values WHERE length(value) > ?1 OR length(CAST(key AS BLOB)) > ?2"
         " UNION ALL SELECT length(value) FROM globals WHERE length(value) > ?1"
         " OR length(CAST(key AS BLOB)) > ?2"
         " UNION ALL SELECT length(value) FROM metaglobals WHERE length(value) > ?1"
         " OR length(CAST(key AS BLOB)) > ?2 LIMIT 1",
         static_cast<std::int64_t>(bounds.maxValueBytes), static_cast<std::int64_t>(bounds.maxKeyBytes),
         "a key or value is larger than allowed: ", true},
    };
    for (const auto& check : checks)
    {
        if (earlierLayout && !check.earlierLayoutToo)
            continue;
        const TFound found = FirstRow(db, check.sql, check.bound, check.secondBound);
        error = found.error;
        if (found.error)
            return sqlite3_errmsg(db);
        if (found.row)
            return check.what + *found.row;
    }
    return std::string();
}

// Results that say the file is not a usable database, as opposed to one we cannot reach now.
bool IsFileFault(int result)
{
    return result == SQLITE_NOTADB || result == SQLITE_CORRUPT || result == SQLITE_FORMAT ||
           result == SQLITE_ERROR || result == SQLITE_TOOBIG || result == SQLITE_RANGE;
}

// Carries the position layout over into the present one, keeping every user's number.
std::string CarryOverPositionLayout(sqlite3* db)
{
    std::string script = "ALTER TABLE user_values RENAME TO position_values;";
    for (const char* name : {"users", "users_by_install", "user_values"})
    {
        for (const TSchemaObject& object : kLayout)
        {
            if (std::strcmp(object.name, name) == 0)
                script += std::string(object.sql) + ";";
        }
    }
    if (!ExecuteSql(db, script.c_str()))
        return sqlite3_errmsg(db);
    // Every statement is finished before the old table is dropped.
    {
        TSqliteStatement installs(db, "SELECT id, users FROM install ORDER BY id");
        TSqliteStatement addUser(db, "INSERT INTO users(install) VALUES(?)");
        TSqliteStatement copyValues(
            db, "INSERT INTO user_values(user, key, value)"
                " SELECT ?, key, value FROM position_values WHERE install = ? AND pos = ?");
        int result;
        while ((result = installs.Step()) == SQLITE_ROW)
        {
            const std::int64_t install = installs.Int(0);
            for (std::int64_t position = 0; position < installs.Int(1); ++position)
            {
                const bool added = addUser.Bind(1, install).Run();
                addUser.Reset();
                const bool copied = added && copyValues.Bind(1, sqlite3_last_insert_rowid(db))
                                                 .Bind(2, install)
                                                 .Bind(3, position)
                                                 .Run();
                copyValues.Reset();
                if (!copied)
                    return sqlite3_errmsg(db);
            }
        }
        if (result != SQLITE_DONE)
            return sqlite3_errmsg(db);
    }
    const std::string finish = "DROP TABLE position_values;"
                               "ALTER TABLE install DROP COLUMN users;"
                               "PRAGMA user_version = " +
                               std::to_string(kLayoutVersion) + ";";
    return ExecuteSql(db, finish.c_str()) ? std::string() : sqlite3_errmsg(db);
}

} // namespace

void OpenPrefsFileDefensively(sqlite3* db, const TPrefsBounds& bounds)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // A whole scope's worth of one value, with room for the statement texts themselves.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH,
                  static_cast<int>(bounds.maxValueBytes + bounds.maxKeyBytes + 4096));
}

bool IsEmptyPrefsFile(sqlite3* db)
{
    const TFound version = FirstRow(db, "PRAGMA user_version");
    const TFound objects = FirstRow(db, "SELECT count(*) FROM sqlite_master");
    return version.row == "0" && objects.row == "0";
}

std::string PreparePrefsLayout(sqlite3* db, const TPrefsBounds& bounds, bool& damaged)
{
    damaged = false;
    // The quick check reads every page, so a file cut short or holding other bytes shows here.
    {
        TSqliteStatement check(db, "PRAGMA quick_check");
        const int result = check.Step();
        if (result != SQLITE_ROW)
        {
            damaged = IsFileFault(result) && result != SQLITE_ERROR;
            return sqlite3_errstr(result);
        }
        if (const std::string verdict = check.Bytes(0); verdict != "ok")
        {
            damaged = true;
            return "quick check: " + verdict;
        }
    }
    const TFound version = FirstRow(db, "PRAGMA user_version");
    const TFound objects = FirstRow(db, "SELECT count(*) FROM sqlite_master");
    if (!version.row || !objects.row)
    {
        damaged = IsFileFault(sqlite3_errcode(db));
        return sqlite3_errmsg(db);
    }
    const std::int64_t layout = std::stoll(*version.row);
    if (layout == 0 && *objects.row == "0")
        return CreateLayout(db);

    damaged = true;
    if (layout == kPositionLayoutVersion)
    {
        if (std::string fault = CompareSchema(db, kPositionLayout); !fault.empty())
            return fault;
        // A user count is only believed up to the engine's limit: beyond it the file is damaged.
        const TFound claim =
            FirstRow(db,
                     "SELECT users FROM install WHERE typeof(users) <> 'integer' OR users < 0"
                     " OR users > ?1 LIMIT 1",
                     bounds.maxUsers);
        if (claim.row)
            return "an installation claims " + *claim.row + " users";
        bool error = claim.error;
        std::string fault = error ? sqlite3_errmsg(db) : CheckBounds(db, bounds, true, error);
        if (!fault.empty() && !error)
            return fault;
        // A sound file of the earlier layout: a step that fails (a check that cannot run, the
        // carrying over) leaves it as it is, for the transaction rolls back; it is never set aside.
        damaged = false;
        if (fault.empty())
            fault = CarryOverPositionLayout(db);
        if (fault.empty())
            fault = CompareSchema(db, kLayout);
        if (!fault.empty())
            return "cannot carry the earlier layout over: " + fault;
    }
    else if (layout != kLayoutVersion)
    {
        return "another layout, version " + std::to_string(layout);
    }
    else if (std::string fault = CompareSchema(db, kLayout); !fault.empty())
    {
        return fault;
    }
    bool error = false;
    std::string fault = CheckBounds(db, bounds, false, error);
    damaged = !fault.empty() && (!error || IsFileFault(sqlite3_errcode(db)));
    return fault;
}

} // namespace HV50

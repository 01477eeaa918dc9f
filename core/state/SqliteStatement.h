/*
 * Wraps a prepared SQLite statement so that callers bind, run and read it without handling the raw
 * pointer. The constructor prepares, the chained Bind calls fill the parameters, Step or Run
 * executes, and the column readers look at the current row. A failed preparation is remembered and
 * comes out of Step, so a caller may check the run alone.
 */
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace HV50
{

// One prepared SQLite statement, finalised when it goes out of scope.
class TSqliteStatement
{
public:
    TSqliteStatement(sqlite3* db, const char* sql)
    {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~TSqliteStatement() { sqlite3_finalize(m_statement); }
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // SQL text holding only blanks or a comment also leaves the pointer null, though PrepareResult
    // is then SQLITE_OK.
    bool IsPrepared() const { return m_statement != nullptr; }
    int PrepareResult() const { return m_result; }

    TSqliteStatement& Bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    TSqliteStatement& BindText(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text may be a
        // temporary.
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TSqliteStatement& BindBlob(int index, const std::string& bytes)
    {
        sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // Makes the statement ready to run again with new values.
    void Reset()
    {
        sqlite3_reset(m_statement);
        // A reset alone keeps the old values; cleared parameters read as NULL until they are bound
        // again.
        sqlite3_clear_bindings(m_statement);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code (the preparation's error when it did not prepare).
    int Step() { return m_statement ? sqlite3_step(m_statement) : m_result; }
    // A statement that yields a row gives false here, so this suits statements without results.
    bool Run() { return Step() == SQLITE_DONE; }

    std::int64_t Int(int column) { return sqlite3_column_int64(m_statement, column); }
    int Type(int column) { return sqlite3_column_type(m_statement, column); }
    std::string Bytes(int column)
    {
        // SQLite gives a null pointer for NULL and for a zero-length blob, so both read as the
        // empty string.
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_OK;
};

inline bool ExecuteSql(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace HV50

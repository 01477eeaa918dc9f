#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace HV50
{

// The preferences file behind TPrefsDB: an SQLite database that keeps, per installation (found by
// its install key), the global values and the values of numbered users, plus a few file-wide
// values ("lastkey"). Keys are compared byte-wise; values are opaque bytes.
//
// The selected installation is read into memory once; reads come from there. Writes change the
// memory at once and are queued; Commit writes the queued changes in one transaction. A file that
// is damaged (not SQLite, failing its quick check, another layout) is renamed aside and a fresh one
// made. A file that cannot be opened, or stays locked past a short busy time-out, is logged; the
// values then live in memory and the queued changes go to the file at the next commit that works.
class TPrefsStorage
{
public:
    // Opens (or creates) the file at the system path. A non-writable storage never writes.
    TPrefsStorage(const std::string& path, bool writable);
    // Commits first when writable.
    ~TPrefsStorage();

    TPrefsStorage(const TPrefsStorage&) = delete;
    TPrefsStorage& operator=(const TPrefsStorage&) = delete;

    // File-wide values.
    std::optional<std::string> FindMeta(const std::string& key) const;
    void SetMeta(const std::string& key, const std::string& value);

    // Reads the installation's values; a new installation gets its row at once (when writable).
    void SelectInstall(const std::string& installKey);

    std::optional<std::string> FindGlobal(const std::string& key) const;
    void SetGlobal(const std::string& key, const std::string& value);

    int GetNumUsers() const { return static_cast<int>(m_users.size()); }
    // Appends an empty user.
    void AddUser();
    // User numbers outside 0 .. GetNumUsers() - 1 find nothing and store nothing.
    std::optional<std::string> FindUserValue(int user, const std::string& key) const;
    void SetUserValue(int user, const std::string& key, const std::string& value);
    // Removes the user; the later users move down by one number.
    void RemoveUser(int user);

    // Writes the queued changes in one transaction. True when nothing is left queued.
    bool Commit();

    // True while the file is open (false when the values live in memory only).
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
            RemoveUser
        };
        Kind kind;
        int user;
        std::string key;
        std::string value;
    };

    bool OpenFile();
    void CloseFile();
    // An empty text when the open database can be used (created when new), else why not.
    std::string CheckLayout(bool& locked);
    bool LoadMeta();
    bool LoadInstall();
    bool EnsureInstallRow();
    bool WriteChange(const TChange& change);

    std::string m_path;
    bool m_writable;
    sqlite3* m_db = nullptr;
    std::string m_installKey;
    std::int64_t m_installId = -1; // -1 until the installation's row is known
    TValues m_meta;
    TValues m_globals;
    std::vector<TValues> m_users;
    std::vector<TChange> m_pending;
};

} // namespace HV50

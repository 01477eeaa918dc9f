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
// The selected installation is read into memory; reads come from there. Writes change the memory
// at once and are queued; Commit applies the queued changes to the file as it is at that moment,
// in one transaction, and then reads the installation again, so that another copy of the game
// working on the same file loses nothing: users are rows, and a user added here becomes a new row
// however many users the file holds by then. A file that is damaged (not SQLite, failing its quick
// check, another layout, more users than kMaxUsers) is renamed aside and a fresh one made. A file
// that cannot be opened, or stays locked past a short busy time-out, is logged; the values then
// live in memory and the queued changes are tried again at each commit, the last one (when the
// storage closes) waiting longer.
class TPrefsStorage
{
public:
    // The most users one installation may hold.
    static constexpr int kMaxUsers = 1000;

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

    // Applies the queued changes in one transaction and reads the installation again. True when
    // nothing is left queued.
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
        std::int64_t user; // the user's row id, or its placeholder below 0
        std::string key;
        std::string value;
    };

    bool OpenFile();
    void CloseFile();
    // An empty text when the open database can be used (created when new), else why not.
    std::string CheckLayout(bool& damaged);
    // Carries a file that numbers users by position over to rows, in one transaction.
    std::string CarryOverPositionLayout(bool& damaged);
    bool LoadMeta();
    bool LoadInstall();
    bool EnsureInstallRow();
    // Users added by this commit enter `added` (placeholder to row id).
    bool WriteChange(const TChange& change, std::map<std::int64_t, std::int64_t>& added);

    std::string m_path;
    bool m_writable;
    int m_busyTimeoutMs;
    sqlite3* m_db = nullptr;
    std::string m_installKey;
    std::int64_t m_installId = -1; // -1 until the installation's row is known
    TValues m_meta;
    TValues m_globals;
    struct TUser
    {
        std::int64_t id; // the row id, or a placeholder below 0 until a commit writes the row
        TValues values;
    };

    std::vector<TUser> m_users; // in user order
    std::int64_t m_nextPlaceholder = -1;
    std::vector<TChange> m_pending;
};

} // namespace HV50

#pragma once

#include "core/base/TCrypt.h"
#include "core/base/TString.h"
#include "core/state/TPrefsStorage.h"

#include <map>
#include <memory>
#include <string>

namespace HV50
{

// The players' preferences and a set of global values, in "user:prefsdb.dat". Values are text
// under text keys, either global or per numbered user; they are stored enciphered with the data
// cipher keyed by the setting "encryptionkey" (obfuscation: the key ships with the game), the keys
// in plain. One file serves several installations, each under its own install key.
//
// User arguments: -2 the current user (the global scope when there is none), -1 the global scope,
// 0 and above that user. The current user is the global value "curuser" (-1: none); the file
// keeps it as the user's row, so it stays the same player whatever other copies of the game add
// or remove. Values of the current user are cached, defaults included. Main thread only.
class TPrefsDB
{
public:
    // The highest number of users: writing to a user number at or past it stores nothing.
    static constexpr int kMaxUsers = TPrefsStorage::kMaxUsers;

    explicit TPrefsDB(bool writable, const TPrefsWaits& waits = TPrefsWaits());
    // Commits first when writable.
    ~TPrefsDB();

    TPrefsDB(const TPrefsDB&) = delete;
    TPrefsDB& operator=(const TPrefsDB&) = delete;

    TString GetString(const TString& key, const TString& defaultValue, int user);
    int GetInt(const TString& key, int defaultValue, int user);
    // Writing to a user number at or past the number of users first makes every user up to it.
    void SetString(const TString& key, const TString& value, int user, bool commit);
    void SetInt(const TString& key, int value, int user, bool commit);

    int GetCurrentUser();
    // Stores "curuser" without committing; the caller saves.
    void SetCurrentUser(int user);
    int GetNumUsers();
    // Removes the user (later users move down by one number) and commits. "curuser" and the cache
    // stay as they are: the caller picks the next current user.
    void DeleteUser(int user);
    void Commit();

    // The install key this database uses: from "install.txt", else from the setting "installkey".
    const std::string& GetInstallKey() const { return m_installKey; }

private:
    std::string ComputeInstallKey();
    TString ReadGlobal(const TString& key, const TString& defaultValue);
    TString ReadUser(int user, const TString& key, const TString& defaultValue);
    void WriteGlobal(const TString& key, const TString& value);
    void WriteUser(int user, const TString& key, const TString& value);
    TString Decode(const std::string& stored);

    TCrypt m_cipher;
    bool m_writable;
    std::unique_ptr<TPrefsStorage> m_storage;
    std::string m_installKey;
    // The cache holds the values of this user; it starts again when a global value was written.
    int m_cacheUser = -1;
    bool m_cacheStale = true;
    std::map<std::string, TString> m_cache;
};

} // namespace HV50

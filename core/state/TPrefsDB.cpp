/*
 * Keeps preferences for a global set and for numbered players, with the values enciphered on their
 * way into the storage and deciphered on the way out. The user argument picks the target: -1 is
 * the global set, -2 the current player, other numbers a given player; -2 falls back to the global
 * set while no player is current. Reads and changes begin with the storage's CatchUp. A cache
 * holds decoded values of the current player only, and GetCurrentUser empties it when it is stale
 * or the player changed, so that call has to precede a cache lookup.
 */
#include "core/state/TPrefsDB.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TFile.h"
#include "core/state/PlayerFiles.h"
#include "core/state/TPrefsStorage.h"

#include <algorithm>
#include <optional>

namespace HV50
{

namespace
{

constexpr const char* kFileName = "user:prefsdb.dat";
constexpr const char* kCurrentUserKey = "curuser";
constexpr const char* kLastKey = "lastkey";
constexpr int kMaxInstallFileBytes = 64 * 1024;

// The content of "install.txt" found through the file layer; nothing when it does not open.
std::optional<std::string> ReadInstallFile()
{
    TFile file;
    if (!file.Open("install.txt", TFileMode::Read))
        return std::nullopt;
    // Room for at most 65536 bytes is made first, then the text is cut to the count that Read
    // returns.
    std::string content(static_cast<std::size_t>(std::min(file.GetLength(), kMaxInstallFileBytes)), '\0');
    content.resize(file.Read(content.data(), content.size()));
    return content;
}

std::string UpToNul(const std::string& bytes)
{
    // Text without a NUL comes back whole, because substr takes a failed find as "up to the end".
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace

TPrefsDB::TPrefsDB(bool writable, const TPrefsWaits& waits)
    : m_cipher(GetSetting("encryptionkey")), m_writable(writable && m_cipher.HasKey())
{
    if (GetSetting("encryptionkey").IsEmpty())
        Log("ERROR: No encryption key set before TPrefsDB construction!");
    // Without a key every value would be stored as nothing: the players' file is left as it is.
    if (writable && !m_writable)
        Log("TPrefsDB: no usable encryption key: prefsdb.dat is not written");
    m_storage = std::make_unique<TPrefsStorage>(PlayerFilePath(kFileName, m_writable), m_writable, waits);
    // The storage must exist by now, and the last key must not be overwritten yet: with an empty
    // "install.txt" the key is taken from there.
    m_installKey = ComputeInstallKey();
    m_storage->SetMeta(kLastKey, m_installKey + '\0');
    m_storage->SelectInstall(m_installKey);
}

TPrefsDB::~TPrefsDB() = default;

std::string TPrefsDB::ComputeInstallKey()
{
    TString source;
    // An unopened file and an empty one are told apart: without a file the "installkey" setting is
    // used, or "unknown"; with an empty one the key saved last time.
    if (const std::optional<std::string> content = ReadInstallFile())
    {
        if (content->empty())
        {
            const std::optional<std::string> last = m_storage->FindMeta(kLastKey);
            // The saved key was enciphered when it was made, so it is returned directly, without
            // passing through the steps at the end again.
            return last ? UpToNul(*last) : std::string("unknown");
        }
        // Line breaks stay part of the key.
        source = TString(content->c_str(), static_cast<int>(content->size()));
    }
    else
    {
        source = GetSetting("installkey");
        if (source.IsEmpty())
            source = "unknown";
    }
    // Install texts that differ only in letter case lead to the same key.
    source.ToLower();
    return m_cipher.EncryptString(source).c_str();
}

TString TPrefsDB::Decode(const std::string& stored)
{
    const std::string text = DecipherBytes(m_cipher, stored);
    // The text ends at its first NUL, if any.
    return TString(text.c_str(), static_cast<int>(text.size()));
}

TString TPrefsDB::ReadGlobal(const TString& key, const TString& defaultValue)
{
    if (key == kCurrentUserKey)
    {
        // The number may sit in the storage's own place or in an older global row; the default is
        // given only when both are missing.
        const bool stored = m_storage->FindCurrentUser() || m_storage->FindGlobal(kCurrentUserKey);
        return stored ? TString::Printf("%d", GetCurrentUser()) : defaultValue;
    }
    const std::optional<std::string> stored = m_storage->FindGlobal(key.c_str());
    return stored ? Decode(*stored) : defaultValue;
}

TString TPrefsDB::ReadUser(int user, const TString& key, const TString& defaultValue)
{
    const std::optional<std::string> stored = m_storage->FindUserValue(user, key.c_str());
    return stored ? Decode(*stored) : defaultValue;
}

void TPrefsDB::WriteGlobal(const TString& key, const TString& value)
{
    // A write to any global key, not just the current player's, makes the next GetCurrentUser
    // empty the cache.
    m_cacheStale = true;
    if (key == kCurrentUserKey)
    {
        m_storage->SetCurrentUser(value.ToInt());
        return;
    }
    m_storage->SetGlobal(key.c_str(), EncipherBytes(m_cipher, std::string(value.c_str())));
}

void TPrefsDB::WriteUser(int user, const TString& key, const TString& value)
{
    // The range check also bounds the loop below, which fills gaps: with 1 player stored, writing
    // for user 3 adds players 1, 2 and 3.
    if (user < 0 || user >= kMaxUsers)
    {
        Log(TString::Printf("TPrefsDB::SetString: user %d is outside 0 to %d; \"%s\" not stored", user,
                            kMaxUsers - 1, key.c_str()));
        return;
    }
    while (m_storage->GetNumUsers() <= user)
        m_storage->AddUser();
    m_storage->SetUserValue(user, key.c_str(), EncipherBytes(m_cipher, std::string(value.c_str())));
}

TString TPrefsDB::GetString(const TString& key, const TString& defaultValue, int user)
{
    m_storage->CatchUp();
    if (user == -1)
        return ReadGlobal(key, defaultValue);
    const int current = GetCurrentUser();
    // Another player's value goes around the cache, whose keys carry no user number.
    if (user != -2 && user != current)
        return ReadUser(user, key, defaultValue);
    if (current == -1)
        return ReadGlobal(key, defaultValue);

    if (!(key == kCurrentUserKey))
    {
        const auto cached = m_cache.find(key.c_str());
        // An empty cached text counts as a miss and is read from the storage again.
        if (cached != m_cache.end() && cached->second.NotEmpty())
            return cached->second;
    }
    const TString value = ReadUser(current, key, defaultValue);
    m_cache[key.c_str()] = value;
    return value;
}

int TPrefsDB::GetInt(const TString& key, int defaultValue, int user)
{
    return GetString(key, TString::Printf("%d", defaultValue), user).ToInt();
}

void TPrefsDB::SetString(const TString& key, const TString& value, int user, bool commit)
{
    m_storage->CatchUp();
    const int current = user == -1 ? -1 : GetCurrentUser();
    // With player 2 current, -1 writes the global set, -2 and 2 write player 2 and the cache, and
    // 0 writes player 0 without touching the cache.
    if (user == -1 || (user == -2 && current == -1))
    {
        WriteGlobal(key, value);
    }
    else if (user != -2 && user != current)
    {
        WriteUser(user, key, value);
    }
    else
    {
        WriteUser(current, key, value);
        m_cache[key.c_str()] = value;
    }
    // The storage holds the change either way. With commit false it waits for a later Commit,
    // which lets several changes share one.
    if (commit && m_writable)
        m_storage->Commit();
}

void TPrefsDB::SetInt(const TString& key, int value, int user, bool commit)
{
    SetString(key, TString::Printf("%d", value), user, commit);
}

int TPrefsDB::GetCurrentUser()
{
    m_storage->CatchUp();
    std::optional<int> current = m_storage->FindCurrentUser();
    if (!current)
    {
        // A file written before players were kept by their rows holds the number, enciphered.
        const std::optional<std::string> earlier = m_storage->FindGlobal(kCurrentUserKey);
        current = earlier ? Decode(*earlier).ToInt() : -1;
        if (earlier)
            m_storage->SetCurrentUser(*current);
    }
    // Anything below -1 becomes -1, so a stored -2 cannot be confused with the marker for the
    // current player.
    const int user = std::max(*current, -1);
    if (m_cacheStale || user != m_cacheUser)
    {
        m_cache.clear();
        m_cacheUser = user;
        m_cacheStale = false;
    }
    return user;
}

void TPrefsDB::SetCurrentUser(int user)
{
    // Goes through WriteGlobal, which hands the number to the storage; nothing is committed here,
    // so the caller has to call Commit to keep the choice.
    SetInt(kCurrentUserKey, user, -1, false);
    m_cache.clear();
    m_cacheUser = GetCurrentUser();
}

int TPrefsDB::GetNumUsers()
{
    m_storage->CatchUp();
    return m_storage->GetNumUsers();
}

void TPrefsDB::DeleteUser(int user)
{
    m_storage->CatchUp();
    // -1 and -2 have no special meaning here: like any number outside the stored players, they are
    // ignored.
    if (user < 0 || user >= m_storage->GetNumUsers())
        return;
    m_storage->RemoveUser(user);
    if (m_writable)
        m_storage->Commit();
}

void TPrefsDB::Commit()
{
    if (m_writable)
        m_storage->Commit();
}

} // namespace HV50

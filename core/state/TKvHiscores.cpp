#include "core/state/TKvHiscores.h"

#include "compat/AtomicFile.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TGuid.h"
#include "core/files/XmlFile.h"
#include "core/state/HiscoreEndpoint.h"
#include "core/state/HiscoreFile.h"
#include "core/state/HiscoreLineage.h"
#include "core/state/HiscoreMerge.h"
#include "core/state/PlayerFiles.h"
#include "core/state/THiscoreServerState.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace HV50
{

namespace
{

constexpr const char* kFileName = "user:hiscore.dat";
// A save waits this long for another copy's save to end; the last try, at destruction, longer.
constexpr int kLockWaitMs = 5000;
constexpr int kLastLockWaitMs = 10000;

TString ChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? TString(text) : TString();
}

enum class TStoredState
{
    Nothing,    // no file, or one of 8 bytes or fewer
    Loaded,     // the data holds the file's records
    Unreadable, // logged; the data is left empty
};

// Reads the file into the (empty) data; a file that loaded leaves its bytes in bytes.
TStoredState ReadStoredData(const std::string& path, TCrypt& cipher, THiscoreData& data, std::string& bytes)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error == std::errc::no_such_file_or_directory)
        return TStoredState::Nothing;
    if (!error && size > kMaxHiscoreFileBytes)
    {
        Log(TString::Printf("HiScores: %s is larger than %zu bytes: ignored", path.c_str(),
                            kMaxHiscoreFileBytes));
        return TStoredState::Unreadable;
    }
    std::optional<std::string> read = error ? std::nullopt : ReadWholeFile(path, kMaxHiscoreFileBytes);
    if (!read)
    {
        Log(TString::Printf("HiScores: %s cannot be read: ignored", path.c_str()));
        return TStoredState::Unreadable;
    }
    switch (DecodeHiscoreFile(*read, cipher, data))
    {
    case THiscoreFileState::Empty:
        return TStoredState::Nothing;
    case THiscoreFileState::Loaded:
        bytes = std::move(*read);
        return TStoredState::Loaded;
    case THiscoreFileState::Damaged:
        Log("HiScores: Checksum did not match! Ignoring saved score data.");
        return TStoredState::Unreadable;
    case THiscoreFileState::Unreadable:
        break;
    }
    Log(TString::Printf("HiScores: %s does not hold readable score data: ignored", path.c_str()));
    return TStoredState::Unreadable;
}

// Keeps a file that cannot be read as "<path>.bad...", so that a save does not destroy what may
// still be recovered. Under the file's lock: another copy's save may be replacing it otherwise.
bool SetAsideUnreadFile(const std::string& path)
{
    const std::string aside = SetAsideDamagedFile(path);
    if (aside.empty())
        return false;
    Log(TString::Printf("HiScores: %s kept as %s", path.c_str(), aside.c_str()));
    return true;
}

} // namespace

TKvHiscores::TKvHiscores(bool save)
{
    const TString key = GetSetting("encryptionkey");
    if (key.IsEmpty())
        Log("ERROR: No encryption key set before TKvHiscores construction!");
    m_state = std::make_unique<THiscoreServerState>(key, save);
    // No endpoint is built in: only "hiscoreserver.txt" names one.
    m_state->gameHandle = GetSetting("kvgamehandle");
    if (m_state->gameHandle.IsEmpty())
        m_state->gameHandle = GetSetting("gamename");
    m_state->version = GetSetting("version");
    if (m_state->cipher.HasKey())
    {
        Load();
        if (m_state->save)
            m_shutdownTurn.Take();
    }
    else
    {
        // Every file would read as damaged and be set aside: the player's file is left as it is.
        Log("HiScores: no usable encryption key: hiscore.dat is neither read nor written");
        m_state->save = false;
    }
    m_state->localServer = THiscoreLocalServer::Load();
    ReadSettingsFile();
    if (const TString endpoint = ReadHiscoreEndpointFile(); endpoint.NotEmpty())
        m_state->endpoint = endpoint;
}

TKvHiscores::~TKvHiscores()
{
    // The last try for changes that no save could write.
    if (!HasUnsavedChanges())
        return;
    SaveWaiting(kLastLockWaitMs);
    if (HasUnsavedChanges())
        Log("HiScores: gave up saving hiscore.dat; the changes since the last save are lost");
}

bool TKvHiscores::HasUnsavedChanges() const
{
    return m_state->save && !(m_state->data == m_state->saved);
}

void TKvHiscores::Load()
{
    const std::string path = PlayerFilePath(kFileName);
    if (path.empty())
        return;
    // While this copy holds the lock no other copy saves: temporary files are a killed save's, and
    // a file that cannot be read is not one that is being replaced. The start does not wait for
    // it: when another copy holds it, the next save sets such a file aside.
    std::optional<TPlayerFileLock> lock;
    if (m_state->save)
    {
        lock.emplace(path, 0);
        if (lock->IsHeld())
            RemoveLeftoverTemporaryFiles(path);
    }
    THiscoreData stored;
    std::string bytes;
    const TStoredState state = ReadStoredData(path, m_state->cipher, stored, bytes);
    if (state == TStoredState::Loaded)
    {
        m_state->data = stored;
        m_state->saved = std::move(stored);
        m_state->savedLineage = HiscoreLineage(bytes, ReadPlayerFileNote(path));
    }
    else if (state == TStoredState::Unreadable && lock && lock->IsHeld())
    {
        SetAsideUnreadFile(path);
    }
}

void TKvHiscores::Save()
{
    SaveWaiting(kLockWaitMs);
}

void TKvHiscores::SaveWaiting(int lockWaitMs)
{
    if (!m_state->save)
        return;
    const std::string path = PlayerFilePath(kFileName);
    if (path.empty())
        return;
    // A save that changes nothing only takes in what other copies saved: it does not wait for them.
    const bool changed = HasUnsavedChanges();
    TPlayerFileLock lock(path, changed ? lockWaitMs : 0);
    if (!lock.IsHeld())
    {
        if (changed)
            Log(TString::Printf("HiScores: %s is not saved now; the changes wait for the next save", path.c_str()));
        return;
    }
    // Another copy of the game may have saved since this one read the file: its records are read
    // again and joined with this copy's changes. What this copy held and the file lacks was removed
    // by another copy only when the file descends from the one this copy last read or wrote; a file
    // that is gone, cannot be read or began anew never held it.
    THiscoreData onDisk;
    std::string bytes;
    const TStoredState state = ReadStoredData(path, m_state->cipher, onDisk, bytes);
    if (state == TStoredState::Unreadable && !SetAsideUnreadFile(path))
        return;
    const std::string lineage =
        state == TStoredState::Loaded ? HiscoreLineage(bytes, ReadPlayerFileNote(path)) : NewHiscoreLineage();
    THiscoreData merged =
        MergeHiscoreData(m_state->saved, m_state->data, onDisk, lineage == m_state->savedLineage, kMaxRows);
    // A save that changes nothing on disk leaves the file as it is: no write, no sync.
    if (merged == onDisk)
    {
        m_state->saved = merged;
        m_state->savedLineage = lineage;
        m_state->data = std::move(merged);
        return;
    }
    const std::string written = EncodeHiscoreFile(merged, m_state->cipher);
    if (written.empty())
    {
        Log("TKvHiscores: the cipher produced nothing; hiscore.dat not written");
        return;
    }
    // Only what was written becomes this copy's: after a failed write the next save joins the same
    // changes again, and the other copy's records are not taken for this copy's own.
    if (!WriteFileAtomically(path, written))
        return;
    lock.WriteNote(HiscoreLineageNote(lineage, written));
    m_state->saved = merged;
    m_state->savedLineage = lineage;
    m_state->data = std::move(merged);
}

void TKvHiscores::ReadSettingsFile()
{
    TiXmlDocument document;
    if (!LoadXmlFile(document, "settings.xml"))
        return;
    const TiXmlElement* settings = document.FirstChildElement("settings");
    if (!settings)
        return;
    if (const TString language = ChildText(*settings, "hiscorelanguage"); language.NotEmpty())
    {
        m_state->language = language;
        m_state->languageFixed = true;
    }
    if (const TString error = ChildText(*settings, "hiscoredefaulterror"); error.NotEmpty())
        m_state->defaultError = error;
}

void TKvHiscores::SetPlayerValue(int kind, const TString& text)
{
    switch (kind)
    {
    case Language:
        if (!m_state->languageFixed)
            m_state->language = text;
        break;
    case PlayerName:
        m_state->playerName = text;
        m_state->lastAccount = TString();
        break;
    case TableName:
        m_state->tableName = text;
        break;
    default:
        break;
    }
}

void TKvHiscores::AddScore(int score, bool onePerPlayer, const TString& gameData)
{
    THiscoreRow added;
    added.score = score;
    added.name = m_state->playerName;
    added.gameData = gameData;
    added.version = m_state->version;
    added.guid = CreateGuidString();

    auto table = m_state->data.tables.find(m_state->tableName.c_str());
    if (table == m_state->data.tables.end())
    {
        added.rank = 1;
        m_state->data.tables[m_state->tableName.c_str()] = {added};
        Save();
        return;
    }
    std::vector<THiscoreRow>& rows = table->second;
    if (onePerPlayer)
    {
        const auto best =
            std::find_if(rows.begin(), rows.end(),
                         [&](const THiscoreRow& row) { return row.name == m_state->playerName; });
        if (best != rows.end())
        {
            if (best->score >= score)
            {
                Save();
                return;
            }
            added.guid = best->guid;
            rows.erase(best);
        }
    }
    const std::size_t count = std::min(rows.size() + 1, static_cast<std::size_t>(kMaxRows));
    // Before the first lower score: among equal scores the older row stays ahead.
    const auto place =
        std::find_if(rows.begin(), rows.end(), [&](const THiscoreRow& row) { return row.score < score; });
    rows.insert(place, added);
    if (rows.size() > count)
        rows.resize(count);
    RecomputeRanks(rows);
    Save();
}

void TKvHiscores::DeleteUser(const TString& player)
{
    for (auto& [name, rows] : m_state->data.tables)
    {
        std::erase_if(rows, [&](const THiscoreRow& row) { return row.name == player; });
        RecomputeRanks(rows);
    }
    m_state->data.medals.erase(player.c_str());
    // The account and its password go with the player.
    m_state->data.accounts.erase(player.c_str());
    Save();
}

const THiscoreRow* TKvHiscores::FindBestRow(bool unsubmittedOnly) const
{
    const auto table = m_state->data.tables.find(m_state->tableName.c_str());
    if (table == m_state->data.tables.end())
        return nullptr;
    for (const THiscoreRow& row : table->second)
    {
        if (row.name == m_state->playerName && !(unsubmittedOnly && row.submitted))
            return &row;
    }
    return nullptr;
}

bool TKvHiscores::GetPlayerScore(int kind, int* score, int* rank, TString* gameData) const
{
    const THiscoreRow* row = nullptr;
    if (kind == BestUnsubmitted || kind == Best)
        row = FindBestRow(kind == BestUnsubmitted);
    else if (kind == ServerRow)
        row = FindServerRow();
    if (!row)
        return false;
    if (score)
        *score = row->score;
    if (rank)
        *rank = row->rank;
    if (gameData)
        *gameData = row->gameData;
    return true;
}

bool TKvHiscores::GetAccount(TString* account, TString* password) const
{
    const auto found = m_state->data.accounts.find(m_state->playerName.c_str());
    if (found == m_state->data.accounts.end())
        return false;
    if (account)
        *account = found->second.account;
    if (password)
        *password = found->second.password;
    return true;
}

const std::vector<TMedal>* TKvHiscores::PlayerMedals() const
{
    const auto found = m_state->data.medals.find(m_state->playerName.c_str());
    return found == m_state->data.medals.end() ? nullptr : &found->second;
}

int TKvHiscores::GetNumMedals() const
{
    const std::vector<TMedal>* medals = PlayerMedals();
    return medals ? static_cast<int>(medals->size()) : 0;
}

int TKvHiscores::GetNumUnsubmittedMedals() const
{
    const std::vector<TMedal>* medals = PlayerMedals();
    if (!medals)
        return 0;
    return static_cast<int>(
        std::count_if(medals->begin(), medals->end(), [](const TMedal& m) { return !m.submitted; }));
}

bool TKvHiscores::GetMedal(int index, TString* name, int* modeMedal, TString* mode, TString* gameData) const
{
    const std::vector<TMedal>* medals = PlayerMedals();
    if (!medals || index < 0 || index >= static_cast<int>(medals->size()))
        return false;
    const TMedal& medal = (*medals)[static_cast<std::size_t>(index)];
    if (name)
        *name = medal.name;
    if (modeMedal)
        *modeMedal = medal.type == "game" ? 0 : 1;
    if (mode)
        *mode = medal.mode;
    if (gameData)
        *gameData = medal.gameData;
    return true;
}

} // namespace HV50

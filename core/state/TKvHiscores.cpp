#include "core/state/TKvHiscores.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TGuid.h"
#include "core/files/XmlFile.h"
#include "core/state/HiscoreEndpoint.h"
#include "core/state/HiscoreFile.h"
#include "core/state/HiscoreMerge.h"
#include "core/state/PlayerFiles.h"
#include "core/state/THiscoreServerState.h"

#include <algorithm>
#include <filesystem>

namespace HV50
{

namespace
{

constexpr const char* kFileName = "user:hiscore.dat";
// A save waits this long for another copy's save to end.
constexpr int kLockWaitMs = 5000;

TString ChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? TString(text) : TString();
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
    Load();
    m_state->localServer = THiscoreLocalServer::Load();
    ReadSettingsFile();
    if (const TString endpoint = ReadHiscoreEndpointFile(); endpoint.NotEmpty())
        m_state->endpoint = endpoint;
}

TKvHiscores::~TKvHiscores() = default;

void TKvHiscores::Load()
{
    const std::string path = PlayerFilePath(kFileName);
    std::error_code error;
    const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    if (path.empty() || error)
        return;
    if (size > kMaxHiscoreFileBytes)
    {
        Log(TString::Printf("HiScores: %s is larger than %zu bytes: ignored", path.c_str(),
                            kMaxHiscoreFileBytes));
        SetAsideUnreadFile(path);
        return;
    }
    const std::optional<std::string> bytes = ReadWholeFile(path, kMaxHiscoreFileBytes);
    if (!bytes)
        return;
    m_state->data = ReadFileData(path, *bytes);
    m_state->saved = m_state->data;
}

THiscoreData TKvHiscores::ReadFileData(const std::string& path, const std::string& bytes) const
{
    THiscoreData data;
    const THiscoreFileState state = DecodeHiscoreFile(bytes, m_state->cipher, data);
    if (state == THiscoreFileState::Empty || state == THiscoreFileState::Loaded)
        return data;
    if (state == THiscoreFileState::Damaged)
        Log("HiScores: Checksum did not match! Ignoring saved score data.");
    else
        Log(TString::Printf("HiScores: %s does not hold readable score data: ignored", path.c_str()));
    SetAsideUnreadFile(path);
    return THiscoreData();
}

void TKvHiscores::SetAsideUnreadFile(const std::string& path) const
{
    // The next save must not destroy what may still be recovered.
    if (!m_state->save)
        return;
    if (const std::string aside = SetAsideDamagedFile(path); !aside.empty())
        Log(TString::Printf("HiScores: %s kept as %s; starting with an empty table", path.c_str(),
                            aside.c_str()));
}

void TKvHiscores::Save()
{
    if (!m_state->save)
        return;
    const std::string path = PlayerFilePath(kFileName);
    if (path.empty())
        return;
    // Another copy of the game may have saved since this one read the file: its records are
    // read again and joined with this copy's changes, all under the lock.
    const TPlayerFileLock lock(path, kLockWaitMs);
    THiscoreData onDisk;
    if (const std::optional<std::string> bytes = ReadWholeFile(path, kMaxHiscoreFileBytes))
        onDisk = ReadFileData(path, *bytes);
    THiscoreData merged = MergeHiscoreData(m_state->saved, m_state->data, onDisk, kMaxRows);
    const std::string bytes = EncodeHiscoreFile(merged, m_state->cipher);
    if (bytes.empty())
    {
        Log("TKvHiscores: the cipher produced nothing; hiscore.dat not written");
        return;
    }
    m_state->data = std::move(merged);
    if (WriteFileAtomically(path, bytes))
        m_state->saved = m_state->data;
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

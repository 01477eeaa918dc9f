#pragma once

#include "core/base/TCrypt.h"
#include "core/base/TString.h"
#include "core/net/TSimpleHttp.h"
#include "core/state/HiscoreRecords.h"
#include "core/state/THiscoreLocalServer.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{

// Everything TKvHiscores keeps: the game's identity, the local records and the state of the
// server request.
struct THiscoreServerState
{
    enum TRequestKind
    {
        Submission = 0,
        ScoreList = 1,
        TableList = 2,
    };

    THiscoreServerState(const TString& key, bool saveFile) : dataKey(key), save(saveFile), cipher(key) {}

    TString gameHandle;
    TString dataKey;
    TString language = "en";
    bool languageFixed = false;
    TString version;
    TString playerName;
    TString tableName;
    TString defaultError;
    bool save;
    TCrypt cipher; // obfuscation only: the key ships with the game
    THiscoreData data;
    THiscoreData saved; // what the file held when this copy last read or wrote it
    std::string savedLineage; // that file's lineage (HiscoreLineage.h); empty when there was none

    std::unique_ptr<TSimpleHttp> http = std::make_unique<TSimpleHttp>();
    std::unique_ptr<THiscoreLocalServer> localServer;
    TString endpoint;
    int pendingKind = Submission;
    bool requestStarted = false; // false: polling reports a failure
    TString lastReply;
    TString lastMessage;
    TString lastAccount;
    std::vector<THiscoreRow> serverRows;
    int ownServerRow = -1;
    std::vector<std::pair<TString, TString>> serverTables;
    std::optional<std::string> submittedTable;
    std::optional<std::string> submittedMedalsOwner; // the player whose medal list went along
};

} // namespace HV50

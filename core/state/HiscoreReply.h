#pragma once

#include "core/base/TString.h"
#include "core/state/HiscoreRecords.h"

#include <tinyxml.h>
#include <utility>
#include <vector>

// Replies of the hiscore service (and of the local server): an XML document with the root
// "hiscore". A "message" child carries a message for the player, a "protocolError" child an error
// that is logged (and shown only with the setting "hiscoreverbose" at "1"); either makes the
// request a failure.

namespace HV50
{

// Parses the reply into the document and empties the message; true when it passed. A failure may
// leave the message for the player in lastMessage.
bool CheckHiscoreReply(const char* reply, TiXmlDocument& document, TString& lastMessage);

// A score-list reply: one row per "hiscore"/"scores"/"score" element; ownIndex the first row with
// account="true", else -1. False (rows empty) when the reply failed.
bool ReadServerScoreList(const char* reply, std::vector<THiscoreRow>& rows, int& ownIndex,
                         TString& lastMessage);

// A table-list reply: one (table id, name) pair per "hiscore"/"tables"/"table" element.
bool ReadServerTableList(const char* reply, std::vector<std::pair<TString, TString>>& tables,
                         TString& lastMessage);

} // namespace HV50

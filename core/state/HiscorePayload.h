#pragma once

#include "core/base/TString.h"
#include "core/state/HiscoreRecords.h"

#include <vector>

// The XML the hiscore service receives. Everything goes through the XML writer, so names,
// account names and medal names holding quotes, "<" or "&" arrive escaped and cannot add
// attributes or elements.

namespace HV50
{

class TCrypt;

// The medal elements of a list, one after the other without separators: "medal" with the
// attributes "name" and "per" (the medal's type) and, when withType is set and the medal is of
// one game mode, "type" (its mode). This is the text the local server receives.
TString MedalElementText(const std::vector<TMedal>& medals, bool withType);

// The score payload: a "score" element for the row (guid, name when the account is not empty,
// password only when not empty, type, game when not empty, score, data and ver when not empty),
// holding the medal elements without type attributes when medals are given.
TString BuildScorePayload(const THiscoreRow& row, const TString& account, const TString& password,
                          const TString& table, const TString& gameHandle, const std::vector<TMedal>* medals);

// The medal payload: a "medals" element (name, password, game when not empty) holding the medal
// elements with their type attributes.
TString BuildMedalPayload(const TString& account, const TString& password, const TString& gameHandle,
                          const std::vector<TMedal>& medals);

// A payload as sent: its text (without a NUL) enciphered and base64-encoded.
TString EncodePayload(TCrypt& cipher, const TString& payload);

} // namespace HV50

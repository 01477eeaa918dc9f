#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace HV50
{

// One row of a score table, local or from the server.
struct THiscoreRow
{
    std::int32_t rank = 0; // competition rank within the table
    std::int32_t score = 0;
    TString name;
    TString gameData;
    TString version;
    bool anonymous = true; // always set on local rows
    bool submitted = false;
    TString guid; // 32 lower-case hexadecimal digits

    bool operator==(const THiscoreRow&) const = default;
};

// A medal a player has earned: of the whole game (type "game") or of one game mode (type "type").
struct TMedal
{
    TString name;
    TString type;
    TString mode;
    TString gameData;
    bool submitted = false;

    bool operator==(const TMedal&) const = default;
};

// A player's remembered hiscore-server account.
struct THiscoreAccount
{
    TString account;
    TString password;

    bool operator==(const THiscoreAccount&) const = default;
};

// Everything "hiscore.dat" holds. Maps are ordered byte-wise by their key: table name, player name.
struct THiscoreData
{
    std::map<std::string, std::vector<THiscoreRow>> tables; // rows in rank order
    std::map<std::string, std::vector<TMedal>> medals;
    std::map<std::string, THiscoreAccount> accounts;

    bool operator==(const THiscoreData&) const = default;
};

// Ranks rows in their order: a row scoring the same as the row before takes its rank, every other
// row its 1-based position (90, 80, 80, 70 rank 1, 2, 2, 4).
void RecomputeRanks(std::vector<THiscoreRow>& rows);

} // namespace HV50

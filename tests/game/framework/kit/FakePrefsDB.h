#pragma once

#include "game/framework/qlIPrefsDB.h"

#include <map>
#include <string>
#include <vector>

namespace HV50
{

// Preferences in memory: -1 the global row, -2 the current player's (the global row when there is
// none), writes past the last player add players up to it. Saves and commits are counted.
class FakePrefsDB : public qlIPrefsDB
{
public:
    void Save() override { ++saves; }
    void DeleteUser(int user) override;
    int GetNumUsers() override { return static_cast<int>(users.size()); }
    int GetCurrentUser() override;
    void SetCurrentUser(int user) override;
    void SetString(const TString& key, const TString& value, int user, bool commit) override;
    TString GetString(const TString& key, const TString& defaultValue, int user) override;
    void SetInt(const TString& key, int value, int user, bool commit) override;
    int GetInt(const TString& key, int defaultValue, int user) override;

    using TRow = std::map<std::string, std::string>;
    TRow global;
    std::vector<TRow> users;
    int saves = 0;
    // Writes asked to commit.
    int commits = 0;

private:
    // The row the user argument names; null for a player that does not exist.
    TRow* Row(int user, bool create);
    const std::string* Find(const TString& key, int user);
};

} // namespace HV50

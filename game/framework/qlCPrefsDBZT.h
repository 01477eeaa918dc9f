#pragma once

#include "game/framework/qlIPrefsDB.h"

namespace HV50
{

// Preferences before the engine runs: nothing stored, fixed answers.
class qlCPrefsDBZT : public qlIPrefsDB
{
public:
    void Save() override {}
    void DeleteUser(int /*user*/) override {}
    int GetNumUsers() override { return 0; }
    int GetCurrentUser() override { return 0; }
    void SetCurrentUser(int /*user*/) override {}
    void SetString(const TString&, const TString&, int, bool) override {}
    TString GetString(const TString&, const TString&, int) override { return "NULL"; }
    void SetInt(const TString&, int, int, bool) override {}
    int GetInt(const TString&, int, int) override { return 0; }
};

} // namespace HV50

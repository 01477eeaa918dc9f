#pragma once

#include "core/state/TPrefsDB.h"
#include "game/framework/qlIPrefsDB.h"

#include <memory>

namespace HV50
{

// The players' preferences over an engine database of its own, opened writable; deleting the
// binding commits and closes it.
class qlCPrefsDBKV : public qlIPrefsDB
{
public:
    qlCPrefsDBKV();
    // Over an existing database (tests, tools).
    explicit qlCPrefsDBKV(std::unique_ptr<TPrefsDB> database);

    void Save() override;
    void DeleteUser(int user) override;
    int GetNumUsers() override;
    int GetCurrentUser() override;
    void SetCurrentUser(int user) override;
    void SetString(const TString& key, const TString& value, int user, bool commit) override;
    TString GetString(const TString& key, const TString& defaultValue, int user) override;
    void SetInt(const TString& key, int value, int user, bool commit) override;
    int GetInt(const TString& key, int defaultValue, int user) override;

private:
    std::unique_ptr<TPrefsDB> m_database;
};

} // namespace HV50

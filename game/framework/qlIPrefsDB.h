#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The players' preferences: rows by player index, -1 the global row, -2 the current player's.
class qlIPrefsDB
{
public:
    virtual void Save() = 0;
    // An index not below the number of players is ignored.
    virtual void DeleteUser(int user) = 0;
    virtual int GetNumUsers() = 0;
    // -1 when there is none.
    virtual int GetCurrentUser() = 0;
    virtual void SetCurrentUser(int user) = 0;
    virtual void SetString(const TString& key, const TString& value, int user, bool commit) = 0;
    virtual TString GetString(const TString& key, const TString& defaultValue, int user) = 0;
    virtual void SetInt(const TString& key, int value, int user, bool commit) = 0;
    virtual int GetInt(const TString& key, int defaultValue, int user) = 0;
    virtual ~qlIPrefsDB() = default;
};

} // namespace HV50

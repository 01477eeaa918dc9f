/*
 * Forwards each preference call to one TPrefsDB that the binding owns, either made here or handed
 * in. Default values and commit flags pass through unchanged for the database to apply. No method
 * tests the pointer, so a database handed in must not be null.
 */
#include "game/framework/qlCPrefsDBKV.h"

namespace HV50
{

qlCPrefsDBKV::qlCPrefsDBKV() : m_database(std::make_unique<TPrefsDB>(true)) {}

qlCPrefsDBKV::qlCPrefsDBKV(std::unique_ptr<TPrefsDB> database) : m_database(std::move(database)) {}

void qlCPrefsDBKV::Save()
{
    m_database->Commit();
}

void qlCPrefsDBKV::DeleteUser(int user)
{
    // Valid users run from 0 to GetNumUsers() - 1: with 3 users, 2 is passed on, while 3 and -1
    // are ignored without a log line.
    if (user >= 0 && user < m_database->GetNumUsers())
    {
        m_database->DeleteUser(user);
    }
}

int qlCPrefsDBKV::GetNumUsers()
{
    return m_database->GetNumUsers();
}

int qlCPrefsDBKV::GetCurrentUser()
{
    return m_database->GetCurrentUser();
}

void qlCPrefsDBKV::SetCurrentUser(int user)
{
    m_database->SetCurrentUser(user);
}

void qlCPrefsDBKV::SetString(const TString& key, const TString& value, int user, bool commit)
{
    m_database->SetString(key, value, user, commit);
}

TString qlCPrefsDBKV::GetString(const TString& key, const TString& defaultValue, int user)
{
    return m_database->GetString(key, defaultValue, user);
}

void qlCPrefsDBKV::SetInt(const TString& key, int value, int user, bool commit)
{
    m_database->SetInt(key, value, user, commit);
}

int qlCPrefsDBKV::GetInt(const TString& key, int defaultValue, int user)
{
    return m_database->GetInt(key, defaultValue, user);
}

} // namespace HV50

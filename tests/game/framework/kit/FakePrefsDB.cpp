/*
 * Keeps preferences as text in one global map and one map per player. Row turns the user argument
 * into one of these maps, and both SetString and Find go through it; the integer calls only
 * convert to and from the text. The current player's index is itself the global entry "curuser",
 * so clearing the global map also leaves no player current.
 */
#include "tests/game/framework/kit/FakePrefsDB.h"

#include <cstdlib>

namespace HV50
{

void FakePrefsDB::DeleteUser(int user)
{
    if (user >= 0 && user < GetNumUsers())
    {
        // The current player stays the same player: a removed one leaves none current.
        const int current = GetCurrentUser();
        users.erase(users.begin() + user);
        // Players after the erased one move down by one: with player 3 current, deleting 1 makes
        // it 2, and deleting 3 makes it -1.
        if (current >= user)
            SetCurrentUser(current == user ? -1 : current - 1);
        ++commits;
    }
}

int FakePrefsDB::GetCurrentUser()
{
    const auto found = global.find("curuser");
    return found == global.end() ? -1 : std::atoi(found->second.c_str());
}

void FakePrefsDB::SetCurrentUser(int user)
{
    global["curuser"] = std::to_string(user);
}

FakePrefsDB::TRow* FakePrefsDB::Row(int user, bool create)
{
    if (user == -2)
    {
        user = GetCurrentUser();
    }
    if (user < 0)
    {
        return &global;
    }
    if (user >= GetNumUsers())
    {
        if (!create)
        {
            return nullptr;
        }
        // Growing the vector can move the rows, so a row pointer from an earlier call must not be
        // kept.
        users.resize(static_cast<size_t>(user) + 1);
    }
    return &users[static_cast<size_t>(user)];
}

void FakePrefsDB::SetString(const TString& key, const TString& value, int user, bool commit)
{
    (*Row(user, true))[key.c_str()] = value.c_str();
    if (commit)
    {
        ++commits;
    }
}

const std::string* FakePrefsDB::Find(const TString& key, int user)
{
    const TRow* row = Row(user, false);
    if (!row)
    {
        return nullptr;
    }
    const auto found = row->find(key.c_str());
    return found == row->end() ? nullptr : &found->second;
}

TString FakePrefsDB::GetString(const TString& key, const TString& defaultValue, int user)
{
    const std::string* value = Find(key, user);
    return value ? TString(value->c_str()) : defaultValue;
}

void FakePrefsDB::SetInt(const TString& key, int value, int user, bool commit)
{
    SetString(key, std::to_string(value).c_str(), user, commit);
}

int FakePrefsDB::GetInt(const TString& key, int defaultValue, int user)
{
    const std::string* value = Find(key, user);
    // Stored text that is not a number reads as 0, not as the default.
    return value ? std::atoi(value->c_str()) : defaultValue;
}

} // namespace HV50

#pragma once

#include "core/base/TString.h"

#include <map>

namespace HV50
{

class CPickableScene;

// The application's carried-items map: inventory picture path to item name, and item name +
// "combinedName" to the combined name. Null without an application object.
std::map<TString, TString>* GetCarriedItems();
// The entry's value; empty when the key is missing (nothing is entered).
TString FindCarriedItem(const TString& key);
// Stores an entry; an empty key or value is never stored, as it would end the saved list.
void StoreCarriedItem(const TString& key, const TString& value);

// Gives the scene its carried items back after the player's state was reloaded: a carried item of
// the scene gets its state, any other one comes as a restored item; an item picked here that is no
// longer carried was used up.
void RestoreCarriedItems(CPickableScene& scene);

} // namespace HV50

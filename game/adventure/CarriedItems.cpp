/*
 * Links the application's inventory map with the objects of a scene. Single entries are looked up
 * and stored by key, and without an application these calls find and store nothing.
 * RestoreCarriedItems replays the entries into a scene, then marks as used what was picked there
 * but has no picture.
 */
#include "game/adventure/CarriedItems.h"

#include "game/adventure/CPickableScene.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"

namespace HV50
{

namespace
{

constexpr char kCombinedName[] = "combinedName";

qlCPickableObject* FindObjectByName(CPickableScene& scene, const TString& name)
{
    for (const auto& object : scene.GetObjects())
    {
        if (object->GetName() == name)
        {
            return object.get();
        }
    }
    return nullptr;
}

void RestoreCarriedItem(CPickableScene& scene, const TString& picturePath, const TString& itemName)
{
    // Entries with this marker in the key hold combined names, not pictures, so no item is
    // restored from them.
    if (picturePath.Find(kCombinedName) >= 0)
    {
        return;
    }
    if (qlCPickableObject* object = FindObjectByName(scene, itemName))
    {
        // A name match of another class is left as it is, and no second object is added under that
        // name.
        if (auto* item = dynamic_cast<qlCInventoryObject*>(object))
        {
            item->RestoreCarried(picturePath);
        }
        return;
    }
    scene.GetObjects().push_back(std::make_unique<qlCRestoredInventoryObject>(&scene, itemName, picturePath));
    scene.FindCurrentRange();
}

} // namespace

std::map<TString, TString>* GetCarriedItems()
{
    CGameApplication* game = GetGameApplication();
    return game ? &game->GetProgress().inventory : nullptr;
}

TString FindCarriedItem(const TString& key)
{
    const std::map<TString, TString>* carried = GetCarriedItems();
    if (!carried)
    {
        return TString();
    }
    const auto found = carried->find(key);
    return found == carried->end() ? TString() : found->second;
}

void StoreCarriedItem(const TString& key, const TString& value)
{
    std::map<TString, TString>* carried = GetCarriedItems();
    if (carried && key.NotEmpty() && value.NotEmpty())
    {
        (*carried)[key] = value;
    }
}

void RestoreCarriedItems(CPickableScene& scene)
{
    const std::map<TString, TString>* carried = GetCarriedItems();
    if (!carried)
    {
        return;
    }
    // A copy: restored items may register themselves while the entries are walked.
    const std::map<TString, TString> entries = *carried;
    for (const auto& [picturePath, itemName] : entries)
    {
        RestoreCarriedItem(scene, picturePath, itemName);
    }
    // Comes after the restoring loop, so an item still carried has been given its picture path
    // before an empty path is taken to mean used up.
    for (const auto& object : scene.GetObjects())
    {
        auto* item = dynamic_cast<qlCInventoryObject*>(object.get());
        if (item && item->IsFound() && item->IsInInventory() && !item->IsUsed() && item->GetImagePath().IsEmpty())
        {
            item->SetUsed(true);
        }
    }
}

} // namespace HV50

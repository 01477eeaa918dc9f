#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// An "inv-" layer: an item the player picks into the inventory bar and later uses on a "pre-" mask
// or combines with another item. Carried items are registered in the application's carried-items
// map under their inventory picture path, so later scenes and levels get them back.
class qlCInventoryObject : public qlCPickableObject
{
public:
    // Takes the combined name the carried-items map holds for the item.
    qlCInventoryObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene);

    bool MatchesLayerName(const TString& layerName) override;
    void CopyState(const qlCPickableObject& other) override;
    void LoadState(TString& text) override;
    void SaveState(TString& text) override;
    // Only an item first met in this scene is listed.
    bool IsListItem() override;
    TString GetListName() override;
    bool CanDeactivate() override;
    // The inventory picture path; the key output is left to the subclasses.
    virtual void GetInventoryImage(TString& picturePath, TString& itemKey);
    // Takes the combined name "inv-<item>-<partner>" and the matching picture.
    virtual void Combine(const TString& partnerName);

    void ResolveDisplayName();
    // Puts the item on the HUD's bar and marks it as in the inventory; nothing without a HUD.
    static void AddToInventoryPanel(qlCInventoryObject* item);
    // A carried-items entry of this item: picturePath is its key.
    void RestoreCarried(const TString& picturePath);
    bool CanCombineWith(const qlCInventoryObject& other, TString& partnerName) const;

    bool IsInInventory() const { return m_inInventory; }
    void SetInInventory(bool inInventory) { m_inInventory = inInventory; }
    bool IsUsed() const { return m_used; }
    void SetUsed(bool used) { m_used = used; }
    const TString& GetImagePath() const { return m_imagePath; }
    const TString& GetCombinedName() const { return m_combinedName; }
    const TString& GetDisplayName() const { return m_displayName; }
    // The combined name, else the name, without marker and group: inv-lens-frame gives frame.
    TString GetItemKey() const;

protected:
    // Registers the item as carried when it is found, in the inventory and not used.
    void RegisterCarried();
    void SetImagePath(const TString& imagePath) { m_imagePath = imagePath; }
    void SetCombinedName(const TString& combinedName) { m_combinedName = combinedName; }
    // The picture of the combined item next to the current one.
    void MoveImageToCombined();

private:
    // Takes the combined name from the carried-items map when it holds one.
    void TakeCarriedCombinedName();

    bool m_inInventory = false;
    TString m_imagePath;
    TString m_displayName;
    TString m_combinedName;
    bool m_used = false;
};

// A carried item that the current scene does not contain: no sprite, only on the bar.
class qlCRestoredInventoryObject : public qlCInventoryObject
{
public:
    // Puts itself on the bar, found and in the inventory.
    qlCRestoredInventoryObject(IPickableObjectOwner* owner, const TString& itemName, const TString& picturePath);

    std::unique_ptr<qlCRestoredInventoryObject> Clone();

    // Writes no record; only registers itself as carried while unused.
    void SaveState(TString& text) override;
    bool CanDeactivate() override;
    bool IsFindable() override;
    // The key is the last segment of the combined name, else of the name.
    void GetInventoryImage(TString& picturePath, TString& itemKey) override;

private:
    struct CloneTag
    {
    };
    qlCRestoredInventoryObject(CloneTag, IPickableObjectOwner* owner, const TString& itemName,
                               std::uint16_t subScene);
};

} // namespace HV50

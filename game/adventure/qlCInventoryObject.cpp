/*
 * Keeps an inventory item's state through picking, combining, saving and moving between scenes.
 * SaveState writes the record and, through RegisterCarried, puts a held item into the
 * carried-items map; a later scene gives it back through the constructor, which looks up the
 * combined name, and RestoreCarried, which sets the picture path. A non-empty picture path
 * therefore marks an item that was brought along. The display name is derived from the combined
 * name and must be resolved again whenever that changes.
 */
#include "game/adventure/qlCInventoryObject.h"

#include "game/adventure/CarriedItems.h"
#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/InventoryHud.h"
#include "game/adventure/InventoryNames.h"
#include "game/adventure/ObjectRecord.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"

namespace HV50
{

namespace
{

constexpr char kCombinedName[] = "combinedName";

TString WithUnderscores(TString text)
{
    text.Replace(" ", "_", TStringFlags::All);
    return text;
}

const char* FlagText(bool flag)
{
    // The leading blank separates the flag from the field before it.
    return flag ? " 1" : " 0";
}

} // namespace

qlCInventoryObject::qlCInventoryObject(const TString& layerName, IPickableObjectOwner* owner,
                                       std::uint16_t subScene)
    : qlCPickableObject(layerName, owner, subScene)
{
    TakeCarriedCombinedName();
}

void qlCInventoryObject::TakeCarriedCombinedName()
{
    // The key is the item name with the suffix attached, as in "inv-lens-framecombinedName", and
    // must match the one RegisterCarried stores under.
    const TString combined = FindCarriedItem(GetName() + kCombinedName);
    if (combined.NotEmpty())
    {
        m_combinedName = combined;
        ResolveDisplayName();
    }
}

bool qlCInventoryObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "inv-");
}

void qlCInventoryObject::CopyState(const qlCPickableObject& other)
{
    qlCPickableObject::CopyState(other);
    const auto* item = dynamic_cast<const qlCInventoryObject*>(&other);
    if (!item)
    {
        // Another kind of object has only the base state to give, and that is already copied.
        return;
    }
    m_used = item->m_used;
    m_inInventory = item->m_inInventory;
    m_combinedName = item->m_combinedName;
    m_imagePath = item->m_imagePath;
    ResolveDisplayName();
    // The bar may still hold the object the state came from, so it is told to use this one.
    if (IInventoryHud* hud = FindInventoryHud())
    {
        hud->ReplaceBarObject(this);
    }
}

void qlCInventoryObject::LoadState(TString& text)
{
    const ObjectRecord record = ObjectRecord::Find(text, GetName());
    const std::optional<bool> used = record.FlagAt(5);
    const std::optional<bool> inInventory = record.FlagAt(7);
    // Both flags are taken or neither, so a record lacking one cannot leave a half-restored pair.
    if (used && inInventory)
    {
        m_used = *used;
        m_inInventory = *inInventory;
    }
    qlCPickableObject::LoadState(text);
}

void qlCInventoryObject::SaveState(TString& text)
{
    // The base record has to be written first, because the two flags are appended behind it.
    qlCPickableObject::SaveState(text);
    text += FlagText(m_used);
    text += FlagText(m_inInventory);
    RegisterCarried();
}

void qlCInventoryObject::RegisterCarried()
{
    if (!IsFound() || !m_inInventory || m_used)
    {
        return;
    }
    TString picturePath;
    TString itemKey;
    GetInventoryImage(picturePath, itemKey);
    // The map is keyed by picture path with the item name as the value; the combined name below
    // goes the other way, keyed by item name.
    StoreCarriedItem(picturePath, GetName());
    if (m_combinedName.NotEmpty())
    {
        StoreCarriedItem(GetName() + kCombinedName, m_combinedName);
    }
}

TString qlCInventoryObject::GetItemKey() const
{
    return InventoryItemKey(m_combinedName.NotEmpty() ? m_combinedName : GetName());
}

bool qlCInventoryObject::IsListItem()
{
    // The path is empty until the item is restored from the carried items, so brought items stay
    // off the find list.
    return m_imagePath.IsEmpty();
}

TString qlCInventoryObject::GetListName()
{
    return m_displayName.NotEmpty() ? m_displayName : qlCPickableObject::GetListName();
}

bool qlCInventoryObject::CanDeactivate()
{
    // An item that is found but no longer in the inventory is the one case that answers no.
    return m_inInventory || !IsFound();
}

void qlCInventoryObject::GetInventoryImage(TString& picturePath, TString& /*itemKey*/)
{
    if (m_imagePath.NotEmpty())
    {
        picturePath = m_imagePath;
        return;
    }
    // With the scene picture "scenes/attic/room", the item "inv-lens-old frame" gives
    // "scenes/attic/old_frame". Blanks in the folder are replaced as well.
    const TString item = DropLeadingSegments(m_combinedName.NotEmpty() ? m_combinedName : GetName(), 2);
    const TString folder = PathFolder(GetOwner() ? GetOwner()->GetPictureName() : TString());
    picturePath = WithUnderscores(TString::Printf("%s/%s", folder.c_str(), item.c_str()));
}

void qlCInventoryObject::Combine(const TString& partnerName)
{
    // The group comes from the original name: "inv-lens-frame" with the partner "glass" becomes
    // "inv-lens-glass". The two calls below read this new name, so it must be set first.
    m_combinedName = TString::Printf("inv-%s-%s", NameSegment(1, GetName()).c_str(), partnerName.c_str());
    ResolveDisplayName();
    MoveImageToCombined();
}

void qlCInventoryObject::MoveImageToCombined()
{
    if (m_imagePath.IsEmpty())
    {
        return;
    }
    // The picture sits next to the current one; a path without a folder is replaced whole.
    const int slash = m_imagePath.FindChar(U'/', TStringFlags::Backward);
    // For "pics/frame" the slash is at 4, so the first 5 characters, "pics/", are kept. Without a
    // slash the index is -1 and the kept length 0.
    m_imagePath = m_imagePath.Substr(0, slash + 1) + WithUnderscores(DropLeadingSegments(m_combinedName, 2));
}

void qlCInventoryObject::ResolveDisplayName()
{
    // Clearing first keeps an old text from surviving when there is no combined name or no string
    // table.
    m_displayName = TString();
    if (m_combinedName.IsEmpty())
    {
        return;
    }
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> table = platform ? platform->CreateStringTable() : nullptr;
    if (table)
    {
        m_displayName = table->GetString(m_combinedName);
    }
}

void qlCInventoryObject::AddToInventoryPanel(qlCInventoryObject* item)
{
    IInventoryHud* hud = FindInventoryHud();
    if (hud && item)
    {
        hud->AddBarItem(item);
        // The flag is set only after the item reached a bar, so without a HUD it keeps its earlier
        // value.
        item->m_inInventory = true;
    }
}

void qlCInventoryObject::RestoreCarried(const TString& picturePath)
{
    m_imagePath = picturePath;
    // A combined name already loaded or copied wins over the one in the map.
    if (m_combinedName.IsEmpty())
    {
        TakeCarriedCombinedName();
    }
    if (!IsFound())
    {
        return;
    }
    if (m_inInventory)
    {
        AddToInventoryPanel(this);
    }
    // A found item must not show in the scene as well.
    if (GetSprite())
    {
        GetSprite()->SetVisible(false);
    }
}

bool qlCInventoryObject::CanCombineWith(const qlCInventoryObject& other, TString& partnerName) const
{
    // Items combine only within one group, the second name segment. The original names are
    // compared here, not the combined ones.
    const TString segment = NameSegment(1, GetName());
    if (segment != NameSegment(1, other.GetName()))
    {
        return false;
    }
    // Items of a "g" group combine without a partner name.
    if (segment.CharAt(0) == U'g')
    {
        return true;
    }
    const TString own = DropLeadingSegments(GetName(), 2);
    const TString others = DropLeadingSegments(other.GetName(), 2);
    // One item name must contain the other. For "inv-lens-frame" and "inv-lens-frame-glass",
    // "frame" lies in "frame-glass", and erasing "frame-" leaves the partner name "glass".
    if (others.Find(own) >= 0)
    {
        partnerName = others;
        const int at = partnerName.Find(own + "-");
        // When the shorter name stands last, as in "glass-frame", there is no "frame-" to erase
        // and the partner name stays whole.
        if (at >= 0)
        {
            partnerName.Erase(at, (own + "-").Length());
        }
        return true;
    }
    // The same test with the roles swapped, so the result does not depend on which item is asked.
    if (own.Find(others) >= 0)
    {
        partnerName = own;
        const int at = partnerName.Find(others + "-");
        if (at >= 0)
        {
            partnerName.Erase(at, (others + "-").Length());
        }
        return true;
    }
    return false;
}

// --- restored items ---------------------------------------------------------------------------

qlCRestoredInventoryObject::qlCRestoredInventoryObject(IPickableObjectOwner* owner, const TString& itemName,
                                                       const TString& picturePath)
    : qlCInventoryObject(itemName, owner, 0)
{
    // The path is set before the item goes on the bar, so GetInventoryImage already has an answer
    // for the HUD. The inventory flag is set separately, since AddToInventoryPanel skips it
    // without a HUD.
    SetImagePath(picturePath);
    SetInInventory(true);
    AddToInventoryPanel(this);
    SetFound(true);
}

// The tag selects a constructor that leaves the bar alone, so cloning does not add a second entry.
qlCRestoredInventoryObject::qlCRestoredInventoryObject(CloneTag, IPickableObjectOwner* owner,
                                                       const TString& itemName, std::uint16_t subScene)
    : qlCInventoryObject(itemName, owner, subScene)
{
}

std::unique_ptr<qlCRestoredInventoryObject> qlCRestoredInventoryObject::Clone()
{
    auto copy = std::unique_ptr<qlCRestoredInventoryObject>(
        new qlCRestoredInventoryObject(CloneTag{}, GetOwner(), GetName(), GetSubScene()));
    copy->SetImagePath(GetImagePath());
    copy->SetCombinedName(GetCombinedName());
    copy->ResolveDisplayName();
    copy->SetInInventory(true);
    return copy;
}

void qlCRestoredInventoryObject::SaveState(TString& /*text*/)
{
    // The scene has no layer for this item, so the carried-items map is what brings it back.
    RegisterCarried();
}

bool qlCRestoredInventoryObject::CanDeactivate()
{
    return false;
}

bool qlCRestoredInventoryObject::IsFindable()
{
    return false;
}

void qlCRestoredInventoryObject::GetInventoryImage(TString& picturePath, TString& itemKey)
{
    picturePath = GetImagePath();
    itemKey = LastNameSegment(GetCombinedName().NotEmpty() ? GetCombinedName() : GetName());
}

} // namespace HV50

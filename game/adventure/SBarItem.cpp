/*
 * Ties the sprite of a bar item to the inventory object behind it and merges two items into one.
 * What an item shows is judged by the file name of its sprite's texture, which is compared with a
 * normalised object name. Combining changes the staying object first, then renews its picture, and
 * lastly has the HUD drop the other item and lay out the bar again.
 */
#include "game/adventure/SBarItem.h"

#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/InventoryNames.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"

namespace HV50
{

namespace
{

// The file part of the sprite's texture name with blanks for '-'.
TString PictureName(const std::shared_ptr<qlISprite>& sprite)
{
    const std::shared_ptr<qlITexture> texture = sprite ? sprite->GetTexture() : nullptr;
    TString name = texture ? texture->GetName() : TString();
    // Without a slash the search gives -1, so the cut starts at 0 and keeps the whole name. A
    // texture named "items/oil-lamp" gives "oil lamp".
    const int slash = name.FindChar(U'/', TStringFlags::Backward);
    name = name.Substr(slash + 1);
    name.Replace("-", " ", TStringFlags::All);
    return name;
}

} // namespace

TString NormaliseItemName(const TString& name)
{
    // The act segment goes before the key is taken. The blanks then match those PictureName puts
    // in, so both sides of the comparison have one form.
    TString text = InventoryItemKey(StripActSegment(name));
    text.Replace("-", " ", TStringFlags::All);
    return text;
}

SBarItem::SBarItem(qlCInventoryObject* object, const std::shared_ptr<qlISprite>& barSprite) : object(object)
{
    LoadPicture(barSprite);
}

SBarItem::~SBarItem() = default;

void SBarItem::LoadPicture(const std::shared_ptr<qlISprite>& barSprite)
{
    qlIEngineFactory* factory = GetEngineFactory();
    if (!factory || !object)
    {
        return;
    }
    TString picturePath;
    TString itemKey;
    object->GetInventoryImage(picturePath, itemKey);
    // This replaces the sprite pointer but does not take an earlier sprite off the bar. A caller
    // renewing a picture has to remove the old child first, as CombineBarItems does.
    sprite = factory->CreateSpriteFromTexture(factory->LoadTexture(picturePath), 1);
    if (barSprite && sprite)
    {
        barSprite->AddChild(sprite);
    }
}

bool SBarItem::ShowsName(const qlCInventoryObject& shown) const
{
    return PictureName(sprite) == NormaliseItemName(shown.GetName());
}

bool SBarItem::ShowsCombinedName(const qlCInventoryObject& shown) const
{
    return PictureName(sprite) == NormaliseItemName(shown.GetCombinedName());
}

qlV3d SBarItem::GetPosition() const
{
    return sprite ? sprite->GetPosition() : qlV3d();
}

TString SBarItem::GetBaseKey() const
{
    if (!object)
    {
        return TString();
    }
    return object->GetItemKey();
}

bool CombineBarItems(CHiddenObjectGameGUI& hud, SBarItem& held, SBarItem& clicked,
                     const std::shared_ptr<qlISprite>& barSprite)
{
    TString partner;
    // CanCombineWith also fills in partner, the name used for the combination below.
    if (!held.object || !clicked.object || !held.object->CanCombineWith(*clicked.object, partner))
    {
        return false;
    }
    // The held item stays when partner contains its base key; otherwise the clicked one does. With
    // partner "lens-frame" and a held item whose key is "frame", the held one stays.
    const bool heldStays = partner.Find(held.GetBaseKey()) != -1;
    SBarItem& staying = heldStays ? held : clicked;
    qlCInventoryObject* leaving = heldStays ? clicked.object : held.object;
    // The object is combined before LoadPicture runs, because the new picture's path is asked from
    // the object.
    staying.object->Combine(partner);
    if (barSprite && staying.sprite)
    {
        barSprite->RemoveChild(staying.sprite);
    }
    staying.LoadPicture(barSprite);
    // Only the staying item's object is needed from here on: the other record goes now.
    qlCInventoryObject* stayingObject = staying.object;
    // held, clicked and staying may refer to a record that goes in this call, so none of them may
    // be used after it. The cast gives null when the owner is not a CPickableScene.
    hud.RemoveBarItem(leaving, dynamic_cast<CPickableScene*>(stayingObject->GetOwner()));
    hud.LayoutBar();
    return true;
}

} // namespace HV50

/*
 * Runs the unlocking of a blocked spot: a click takes the wanted item from the inventory bar, or
 * shows a tip if it is not held. After a successful use, the optional animation, effect and sound
 * start and the mask's own sprite is hidden. If nothing is left running, the click itself marks
 * the mask found. Otherwise the click reports no pick, and the per-frame Activate draws the
 * playback, marks the mask found when it ends and tells the list masks.
 */
#include "game/adventure/qlCPrerequisteInventoryMaskObject.h"

#include "game/adventure/CPickableScene.h"
#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/InventoryHud.h"
#include "game/adventure/InventoryNames.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"

namespace HV50
{

// A missing engine factory counts as a missing file. The file object is local, so it is released
// on return and callers open the path again themselves.
bool GameFileExists(const TString& path)
{
    qlIEngineFactory* factory = GetEngineFactory();
    const std::shared_ptr<qlIFile> file = factory ? factory->CreateFile() : nullptr;
    return file && file->Open(path, 0);
}

bool qlCPrerequisteInventoryMaskObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "pre-");
}

bool qlCPrerequisteInventoryMaskObject::IsListItem()
{
    return false;
}

TString qlCPrerequisteInventoryMaskObject::RequiredItemName() const
{
    // For "pre-golden_key-door" the first dash is at 3, so four characters go and
    // "golden_key-door" remains. Its last dash is at 10, so the tail is erased and "golden_key"
    // becomes "golden key". With a single dash, as in "pre-key", the second cut is skipped and
    // "key" is the result.
    TString required = GetName();
    const int first = required.FindChar(U'-');
    if (first >= 0)
    {
        required.Erase(0, first + 1);
    }
    const int last = required.FindChar(U'-', TStringFlags::Backward);
    if (last >= 0)
    {
        required.Erase(last, required.Length() - last);
    }
    required.Replace("_", " ", TStringFlags::All);
    return required;
}

TString qlCPrerequisteInventoryMaskObject::UseFilePath(const char* extension)
{
    const TString folder = PathFolder(GetOwner() ? GetOwner()->GetPictureName() : TString());
    TString path = TString::Printf("%s/%s%s", folder.c_str(), GetListName().c_str(), extension);
    // The replacement runs over the finished path, so blanks in the folder become '_' as well as
    // those in the list name.
    path.Replace(" ", "_", TStringFlags::All);
    return path;
}

void qlCPrerequisteInventoryMaskObject::CreateUseEffect()
{
    const TString path = UseFilePath(".lua");
    qlIEngineFactory* factory = GetEngineFactory();
    // The script is optional. Without the file m_useEffect is left alone, and a null effect counts
    // as finished in MarkFound and Activate.
    if (factory && GameFileExists(path))
    {
        m_useEffect = factory->CreateFxSprite(path, 0);
    }
}

void qlCPrerequisteInventoryMaskObject::CreateUseAnimation()
{
    const TString path = UseFilePath(".xml");
    qlIEngineFactory* factory = GetEngineFactory();
    if (!factory || !GameFileExists(path))
    {
        return;
    }
    m_useAnimation = factory->CreateAnimatedSprite(0);
    if (!m_useAnimation)
    {
        return;
    }
    std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(path);
    m_useAnimation->SetTexture(texture);
    // The animation takes the place of the mask's sprite. The position is read once, here, and a
    // later move of the sprite is not followed.
    qlV3d position = GetSpritePosition();
    m_useAnimation->SetPosition(&position);
    m_useAnimation->PlayAnimation();
}

void qlCPrerequisteInventoryMaskObject::PlayFoundSound()
{
    const TString sound = TString::Printf("audio/sfx/%s.ogg", GetListName().c_str());
    if (GetOwner() && GameFileExists(sound))
    {
        GetOwner()->PlaySoundEffect(sound);
        return;
    }
    qlCPickableObject::PlayFoundSound();
}

bool qlCPrerequisteInventoryMaskObject::MarkFound(qlPoint* /*point*/)
{
    const TString required = RequiredItemName();
    IInventoryHud* hud = FindInventoryHud();
    if (!hud)
    {
        return false;
    }
    // This call decides the click: success means the item has left the bar, so everything below
    // must carry the use through to the end. The scene argument is null when the owner is not a
    // CPickableScene.
    if (hud->RemoveHeldItemByName(required, dynamic_cast<CPickableScene*>(GetOwner())))
    {
        CreateUseAnimation();
        CreateUseEffect();
        PlayFoundSound();
        if (GetSprite())
        {
            GetSprite()->SetVisible(false);
        }
        // While something still plays, found stays false on purpose: Activate is called only for
        // objects not found, and it has to draw the playback and finish the job.
        if ((m_useAnimation && m_useAnimation->IsAnimating()) || (m_useEffect && !m_useEffect->IsDone()))
        {
            return false;
        }
        SetFound(true);
        return true;
    }
    hud->ShowHintDialogue(TipFor(hud->BarObjects()));
    return false;
}

TString qlCPrerequisteInventoryMaskObject::TipFor(const std::vector<qlCInventoryObject*>& bar)
{
    const TString label = TString::Printf("%s%s", "hint-", GetListName().c_str());
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> table = platform ? platform->CreateStringTable() : nullptr;
    if (!table)
    {
        return label;
    }
    // The first item in bar order with its own text wins. For a list name "door" and an item key
    // "lens" the key tried is "hint-door-lens"; if no item has a text, "hint-door" is looked up
    // and its result returned unchecked.
    for (const qlCInventoryObject* item : bar)
    {
        const TString text = table->GetString(label + "-" + item->GetItemKey());
        if (text != table->GetMissingText())
        {
            return text;
        }
    }
    return table->GetString(label);
}

void qlCPrerequisteInventoryMaskObject::Activate()
{
    // Drawing comes before the end tests, so the frame in which the playback finishes is still
    // drawn.
    if (m_useAnimation)
    {
        m_useAnimation->Draw();
    }
    if (m_useEffect)
    {
        m_useEffect->Draw();
    }
    // Neither object exists until the item has been used, so an untouched mask must leave here or
    // it would be marked found by itself.
    if (!m_useAnimation && !m_useEffect)
    {
        return;
    }
    if (m_useEffect && !m_useEffect->IsDone())
    {
        return;
    }
    if ((m_useAnimation && m_useAnimation->IsAnimating()) || IsFound())
    {
        return;
    }
    // Found is set before the list masks are told, and the test above stops a second notification.
    // MarkFound does not notify them itself, so a use that ends here has to.
    SetFound(true);
    if (auto* scene = dynamic_cast<CPickableScene*>(GetOwner()))
    {
        NotifyListMasks(scene->GetObjects(), *this);
    }
}

} // namespace HV50

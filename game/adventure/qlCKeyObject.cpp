/*
 * Opens a card when a key item is picked and fills it from the item's name. MarkFound runs
 * ShowKeyItemDialog first and then the base class's pick. The last name segment serves both as the
 * string-table key and as the picture's file name. Text and picture are filled independently, so a
 * missing part leaves the other intact.
 */
#include "game/adventure/qlCKeyObject.h"

#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

constexpr char kOpenCard[] = "DoModal('scripts/keyitem.lua')";

// The folder of a picture path: everything before its last '/'.
TString FolderOf(const TString& path)
{
    const int slash = path.FindChar(U'/', TStringFlags::Backward);
    // A path without a slash has no folder and gives an empty string.
    return slash < 0 ? TString() : path.Substr(0, slash);
}

} // namespace

bool qlCKeyObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "key-");
}

bool qlCKeyObject::MarkFound(qlPoint* point)
{
    ShowKeyItemDialog();
    return qlCPickableObject::MarkFound(point);
}

void qlCKeyObject::ShowKeyItemDialog()
{
    qlIWindowManager* windows = GetWindowManager();
    if (!windows)
        return;
    windows->RunLuaString(windows->GetTopModal(), kOpenCard);
    // The top modal window is read again because the script has just put the card there; the
    // earlier one was only its parent.
    const std::shared_ptr<qlIModalWindow> card = windows->GetTopModal();
    if (!card || !card->GetEngineWindow())
        return;
    const TString key = LastNameSegment(GetName());

    TWindow* description = card->GetChild("description")->GetEngineWindow();
    qlIPlatform* platform = GetPlatform();
    if (description && description->IsKindOf(TText::ClassId()) && platform)
    {
        const std::shared_ptr<qlIText> text = qlCTextKV::Create(description);
        text->SetText(platform->CreateStringTable()->GetString(key));
        text->LayoutText();
    }

    TWindow* image = card->GetChild("image")->GetEngineWindow();
    qlIEngineFactory* factory = GetEngineFactory();
    // The kind check makes the static_cast below valid, and the owner is needed for the folder.
    if (image && image->IsKindOf(TImage::ClassId()) && factory && GetOwner())
    {
        // For "key-attic-lamp" in a scene with the picture "scenes/attic/room" this gives
        // "scenes/attic/lamp".
        const TString path = TString::Printf("%s/%s", FolderOf(GetOwner()->GetPictureName()).c_str(), key.c_str());
        // If the load fails, the card keeps the picture it opened with.
        if (const std::shared_ptr<qlITexture> texture = factory->LoadTexture(path))
            qlCImageKV(static_cast<TImage*>(image)).SetTexture(texture, 1.0f);
    }
}

} // namespace HV50

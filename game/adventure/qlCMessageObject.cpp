/*
 * Turns a click on a tip spot into a line in the HUD's hint dialogue. MarkFound does not call the
 * base class, so the spot is neither hidden nor recorded as found.
 */
#include "game/adventure/qlCMessageObject.h"

#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIStringTable.h"

namespace HV50
{

bool qlCMessageObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "msg-");
}

bool qlCMessageObject::IsListItem()
{
    return false;
}

bool qlCMessageObject::CanDeactivate()
{
    return true;
}

bool qlCMessageObject::IsFindable()
{
    return false;
}

bool qlCMessageObject::MarkFound(qlPoint* /*point*/)
{
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> strings = platform ? platform->CreateStringTable() : nullptr;
    if (hud && strings)
    {
        // For "msg-attic-door" the string key is "tip-door". Without a HUD or a string table the
        // click shows nothing.
        hud->ShowHintDialogue(strings->GetString(TString::Printf("%s%s", "tip-", LastNameSegment(GetName()).c_str())));
    }
    // The spot stays clickable.
    return false;
}

} // namespace HV50

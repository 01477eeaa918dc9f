/*
 * Provides scenery that is placed like other objects but refuses hits, picks, listing and hints.
 * Placement depends only on act and sub-scene, so a layer marked found is still added.
 */
#include "game/adventure/qlCSceneObject.h"

namespace HV50
{

std::unique_ptr<qlCSceneObject> qlCSceneObject::Create(const TString& layerName, IPickableObjectOwner* owner,
                                                       std::uint16_t subScene)
{
    return std::make_unique<qlCSceneObject>(layerName, owner, subScene);
}

bool qlCSceneObject::HitTest(qlPoint* /*point*/, int /*alphaThreshold*/)
{
    return false;
}

bool qlCSceneObject::OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool /*force*/,
                            const TString& actName)
{
    // MatchesAct is stricter than the base OnPick: a layer with an act tag is refused when actName
    // is empty.
    if (!MatchesAct(actName) || !IsInCurrentSubScene())
    {
        return false;
    }
    AddSpriteTo(parentSprite);
    return true;
}

bool qlCSceneObject::IsListItem()
{
    return false;
}

bool qlCSceneObject::IsFindable()
{
    return false;
}

bool qlCSceneObject::MarkFound(qlPoint* /*point*/)
{
    return false;
}

} // namespace HV50

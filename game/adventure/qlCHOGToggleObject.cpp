/*
 * Claims "TOG-" layers and answers no to both listing and finding, leaving the click to the base
 * class.
 */
#include "game/adventure/qlCHOGToggleObject.h"

#include "game/adventure/SceneObjectNames.h"

namespace HV50
{

bool qlCHOGToggleObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "TOG-");
}

bool qlCHOGToggleObject::IsListItem()
{
    return false;
}

bool qlCHOGToggleObject::IsFindable()
{
    return false;
}

} // namespace HV50

/*
 * Recognises layers whose name carries the "EMP-" marker; otherwise behaves as a pickable object.
 */
#include "game/adventure/qlCEmptySceneObject.h"

#include "game/adventure/SceneObjectNames.h"

namespace HV50
{

bool qlCEmptySceneObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "EMP-");
}

} // namespace HV50

/*
 * Recognises layers marked "req-" and leaves all other behaviour to qlCPickableObject.
 */
#include "game/adventure/qlCRequiredObject.h"

#include "game/adventure/SceneObjectNames.h"

namespace HV50
{

bool qlCRequiredObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "req-");
}

} // namespace HV50

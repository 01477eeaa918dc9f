#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A list object marked "EMP-".
class qlCEmptySceneObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
};

} // namespace HV50

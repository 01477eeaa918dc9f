#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A list object marked "req-"; the lock of the lock-and-key game.
class qlCRequiredObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
};

} // namespace HV50

#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// An object marked "TOG-": hidden by a click like a find, but neither listed nor hinted.
class qlCHOGToggleObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
    bool IsListItem() override;
    bool IsFindable() override;
};

} // namespace HV50

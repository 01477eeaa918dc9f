#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A tip spot ("msg-"): every click shows the string-table text "tip-<last name segment>" in the
// HUD's hint dialogue. It is never found and never listed.
class qlCMessageObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
    bool IsListItem() override;
    bool CanDeactivate() override;
    bool IsFindable() override;
    bool MarkFound(qlPoint* point) override;
};

} // namespace HV50

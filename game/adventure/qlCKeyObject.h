#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A "key-" layer: a find-list item whose pick opens a card ("scripts/keyitem.lua") with the
// item's picture and description. The card is opened before the item leaves the scene; the item
// does not wait for it to close.
class qlCKeyObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
    // Opens the card, then plays the find sound, hides the item and marks it found.
    bool MarkFound(qlPoint* point) override;

    // Opens the card over the top modal window and fills its "description" text with the
    // string of the name's last segment and its "image" with the picture of that name in the
    // scene picture's folder.
    void ShowKeyItemDialog();
};

} // namespace HV50

#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A background or unmarked layer: shown whenever its act and sub-scene are current, never clicked,
// not listed.
class qlCSceneObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    static std::unique_ptr<qlCSceneObject> Create(const TString& layerName, IPickableObjectOwner* owner,
                                                  std::uint16_t subScene);

    bool HitTest(qlPoint* point, int alphaThreshold) override;
    // Places the sprite whatever force and found say.
    bool OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool force, const TString& actName) override;
    bool IsListItem() override;
    bool IsFindable() override;
    bool MarkFound(qlPoint* point) override;
};

} // namespace HV50

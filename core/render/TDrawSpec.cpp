/*
 * Fills, copies and chains the draw parameters of a quad; DrawSpecConcat carries a parent's
 * transform, alpha, mirroring and blend override down to its child.
 */
#include "core/render/TDrawSpec.h"

namespace HV50
{

void DrawSpecInit(TDrawSpec& spec, const TVec2& position, float alpha, float scale, std::int32_t flags)
{
    spec.transform.SetIdentity();
    spec.pivot = TVec2(0.0f, 0.0f);
    spec.red = spec.green = spec.blue = 1.0f;
    spec.reserved = 1.0f;
    spec.alpha = alpha;
    spec.source = TRect();
    spec.flags = flags;
    spec.blendOverride = -1;
    if (scale != 1.0f)
        spec.transform.Scale(scale);
    spec.transform.m[2][0] = position.x;
    spec.transform.m[2][1] = position.y;
    spec.transform.m[2][2] = 1.0f;
}

TDrawSpec& DrawSpecCombine(TDrawSpec& destination, const TDrawSpec& source)
{
    destination = source;
    return destination;
}

void DrawSpecConcat(const TDrawSpec& child, TDrawSpec& result, const TDrawSpec& parent)
{
    // This copy is why result must not be the parent: its transform, alpha and flags would be
    // overwritten before they are read below.
    result = child;
    MultiplyMat3(result.transform, child.transform, parent.transform);
    result.alpha = child.alpha * parent.alpha;
    // A child with MirrorX under a parent with both bits ends up with MirrorY.
    result.flags = child.flags ^ (parent.flags & (TDrawSpec::MirrorX | TDrawSpec::MirrorY));
    if (child.blendOverride == -1)
        result.blendOverride = parent.blendOverride;
}

} // namespace HV50

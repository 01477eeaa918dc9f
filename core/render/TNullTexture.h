#pragma once

#include "core/render/TTexture.h"

#include <memory>

namespace HV50
{

// The empty placeholder texture: it has no pixels and no device storage. One instance is shared
// by the whole process (GetNullTexture).
class TNullTexture final : public TTexture
{
public:
    static const void* ClassId();

    const char* GetClassName() const override { return "TNullTexture"; }
    bool IsKindOf(const void* classId) const override;
    // A placeholder never goes into an atlas page.
    bool NoRotate() const override { return true; }
};

// The shared null texture, created on the first call.
std::shared_ptr<TNullTexture> GetNullTexture();

} // namespace HV50

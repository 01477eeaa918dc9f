#pragma once

#include "core/base/TMat4.h"
#include "core/base/TString.h"

namespace HV50
{

// What skinning needs of a skeleton: its name, its bones by their first name and each bone's
// current pose matrix (column layout, translation in the fourth column).
class TSkinPose
{
public:
    virtual ~TSkinPose() = default;

    virtual const TString& GetName() const = 0;
    // The index of the bone of that first name; -1 when the skeleton has none.
    virtual int FindBoneIndex(const TString& boneName) const = 0;
    virtual int GetBoneCount() const = 0;
    virtual const TMat4& GetPoseMatrix(int boneIndex) const = 0;
};

} // namespace HV50

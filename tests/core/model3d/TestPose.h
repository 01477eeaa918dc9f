/*
 * Supplies skinning code with a pose whose bones and matrices the test chooses, and counts the
 * name lookups made on it.
 */
#pragma once

#include "core/model3d/TSkinPose.h"

#include <vector>

namespace HV50
{

// A skeleton made by hand: bone names and pose matrices in column layout.
class TestPose : public TSkinPose
{
public:
    TestPose(const char* name, std::vector<TString> bones, std::vector<TMat4> poses)
        : name(name), bones(std::move(bones)), poses(std::move(poses))
    {
    }
    const TString& GetName() const override { return name; }
    // Scans in order, so the first of two equal names wins; an unknown name gives -1, which
    // GetPoseMatrix must not be given.
    int FindBoneIndex(const TString& boneName) const override
    {
        ++lookups;
        for (size_t b = 0; b < bones.size(); ++b)
            if (bones[b] == boneName)
                return static_cast<int>(b);
        return -1;
    }
    int GetBoneCount() const override { return static_cast<int>(bones.size()); }
    const TMat4& GetPoseMatrix(int boneIndex) const override { return poses[static_cast<size_t>(boneIndex)]; }

    TString name;
    std::vector<TString> bones;
    std::vector<TMat4> poses;
    // Mutable because the const FindBoneIndex counts here.
    mutable int lookups = 0;
};

} // namespace HV50

#pragma once
// A skeleton for fuzzed skins: bone i is joint i of the skin, every bone turned, stretched and
// moved, so that skinning touches every weight and index the input holds.

#include "core/model3d/TSkinPose.h"
#include "core/model3d/schema/skin.pb.h"

namespace HV50
{

class FuzzSkinPose : public TSkinPose
{
public:
    explicit FuzzSkinPose(const HvProtoBuf::Skin& skin) : m_skin(skin)
    {
        m_pose.Set(0, -2, 0, 1, 1, 0, 0, 2, 0, 0, 0.5f, 3, 0, 0, 0, 1);
    }
    const TString& GetName() const override { return m_name; }
    int FindBoneIndex(const TString& boneName) const override
    {
        for (int j = 0; j < m_skin.joints_size(); ++j)
            if (m_skin.joints(j) == boneName.c_str())
                return j;
        return -1;
    }
    int GetBoneCount() const override { return m_skin.joints_size(); }
    const TMat4& GetPoseMatrix(int) const override { return m_pose; }

private:
    const HvProtoBuf::Skin& m_skin;
    TString m_name = "fuzz";
    TMat4 m_pose;
};

} // namespace HV50

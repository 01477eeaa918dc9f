/*
 * Checks how a skeleton gets from animations to bone matrices. Blend or Animate sets the local
 * pose of each driven bone, UpdateWorld then chains the bones from parent to child, and
 * GetPoseMatrix returns the result that a skin reads. Bones that nothing drives fall back to their
 * bind matrix. Further tests cover saving and loading, the rule that a parent must come before its
 * child, and the whole path from a generated scene to deformed vertices.
 */
#include "core/model3d/TSkeleton.h"

#include "core/base/TClock.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "tests/core/model3d/ColumnMatrices.h"
#include "tests/core/render/LogCapture.h"
#include "tools/modelgen/TestScenes.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

void ExpectNear(const TVec3& actual, const TVec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The matrices here are in column layout, so the translation is the fourth entry of the first
// three rows, not the fourth row.
TVec3 ColumnTranslation(const TMat4& m)
{
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

void ExpectMatrixNear(const TMat4& actual, const TMat4& expected, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << what << " m" << r << c;
}

// A one-channel animation driving bone "b" with a single key.
std::shared_ptr<T3dAnimation> OneKey(const TQuat& rotation, const TVec3& translation, const TVec3& scale)
{
    // A single key holds at all times, so the sample times passed with these animations have no
    // effect on the expected values.
    TAnimationChannel channel;
    channel.bone = "b";
    channel.rotations = {rotation};
    channel.translations = {translation};
    channel.scales = {scale};
    return std::make_shared<TSkeletalAnimation>("key", std::vector<TAnimationChannel>{channel}, 1.0f);
}

// A bind matrix is relative to the parent bone, so bone c ends up at (1, 0, 0) + (0, 2, 0) + (0,
// 0, 3) = (1, 2, 3). The first check runs before any UpdateWorld call, so the constructor must
// already have chained the bones.
TEST(TSkeletonTest, WithoutAnimationsBonesChainTheirBindMatrices)
{
    TSkeleton skeleton("s",
                       {TBone("a", "a", -1, Translation(1, 0, 0)), TBone("b", "b", 0, Translation(0, 2, 0)),
                        TBone("c", "c", 1, Translation(0, 0, 3))});
    ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(2)), {1, 2, 3}, "built");
    skeleton.Blend({});
    skeleton.UpdateWorld();
    ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(2)), {1, 2, 3}, "after an empty blend");
    ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(1)), {1, 2, 0}, "middle");
}

TEST(TSkeletonTest, PoseIsSetOnlyByItsTranslationX)
{
    TBone parent("p", "p", -1, Translation(5, 0, 0));
    parent.UpdateWorld(nullptr);
    TBone bone("b", "b", 0, Translation(0, 1, 0));
    // A translation x of -FLT_MAX marks the pose as not set. The half turn and the 7s are then
    // ignored, and the bone uses its bind matrix under the parent: 5 along x from the parent, 1
    // along y from itself.
    bone.SetPose(TQuat(0, 0, 1, 0), TVec3(-FLT_MAX, 7, 7), TVec3(1, 1, 1));
    EXPECT_FALSE(bone.IsPoseSet());
    bone.UpdateWorld(&parent);
    ExpectMatrixNear(bone.GetPoseMatrix(), Translation(5, 1, 0), "bind chain");
}

// Because the root drops its scale of 2, the child inherits only the root's translation. Had the
// scale been passed on, the child would sit at y = 2 with 4, 6 and 8 on its diagonal.
TEST(TSkeletonTest, ARootIgnoresItsScaleAndAChildAppliesIt)
{
    TBone root("r", "r", -1, TMat4());
    root.SetPose(TQuat(), TVec3(1, 0, 0), TVec3(2, 2, 2));
    root.UpdateWorld(nullptr);
    ExpectMatrixNear(root.GetPoseMatrix(), Translation(1, 0, 0), "root");

    TBone child("c", "c", 0, TMat4());
    child.SetPose(TQuat(), TVec3(0, 1, 0), TVec3(2, 3, 4));
    child.UpdateWorld(&root);
    TMat4 expected = Translation(1, 1, 0);
    expected.m[0][0] = 2;
    expected.m[1][1] = 3;
    expected.m[2][2] = 4;
    ExpectMatrixNear(child.GetPoseMatrix(), expected, "child");
}

TEST(TSkeletonTest, SamplesBlendByWeight)
{
    TSkeleton skeleton("s", {TBone("root", "root", -1, TMat4()), TBone("b", "b", 0, Translation(9, 9, 9))});
    const auto still = OneKey(TQuat(), {0, 0, 0}, {1, 1, 1});
    const auto moved = OneKey(TQuat(), {4, 0, 0}, {3, 1, 1});
    // Each entry is an animation, a time and a weight. The weights that count are 1 and 3, so x is
    // (1 * 0 + 3 * 4) / 4 = 3 and the scale along x is (1 * 1 + 3 * 3) / 4 = 2.5. The entry
    // without an animation must not add its 5 to the total, which would pull both values down.
    skeleton.Blend({{still, 0.0f, 1.0f}, {moved, 0.0f, 3.0f}, {nullptr, 0.0f, 5.0f}, {moved, 0.0f, 0.0f}});
    const TBone& bone = skeleton.GetBones()[1];
    EXPECT_EQ(bone.GetTranslation(), TVec3(3, 0, 0));
    EXPECT_EQ(bone.GetScale(), TVec3(2.5f, 1, 1));
    // The root has no channel: left to its bind matrix.
    EXPECT_FALSE(skeleton.GetBones()[0].IsPoseSet());
    skeleton.UpdateWorld();
    // The blended pose replaces the bind matrix: none of its 9s are added.
    ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(1)), {3, 0, 0}, "posed");

    // Opposite signs of one rotation cancel; the sum stays zero rather than being normalised.
    const TQuat q(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    skeleton.Blend(
        {{OneKey(q, {}, {1, 1, 1}), 0.0f, 1.0f}, {OneKey(ScaleQuat(-1.0f, q), {}, {1, 1, 1}), 0.0f, 1.0f}});
    const TQuat sum = skeleton.GetBones()[1].GetRotation();
    EXPECT_EQ(sum.x, 0.0f);
    EXPECT_EQ(sum.y, 0.0f);
    EXPECT_EQ(sum.z, 0.0f);
    EXPECT_EQ(sum.w, 0.0f);

    // Nothing drives the bone any more: back to its bind matrix.
    skeleton.Blend({});
    skeleton.UpdateWorld();
    ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(1)), {9, 9, 9}, "bind again");
}

TEST(TSkeletonTest, AnimateBlendsTheRunningInstancesByWeight)
{
    TSkeleton skeleton("s", {TBone("b", "b", -1, TMat4())});
    const auto clock = TClock::Create();
    const auto still = std::make_shared<T3dAnimationInstance>(OneKey(TQuat(), {0, 0, 0}, {1, 1, 1}), clock);
    const auto moved = std::make_shared<T3dAnimationInstance>(OneKey(TQuat(), {4, 0, 0}, {1, 1, 1}), clock);
    // The other instance keeps its initial weight, which has to be 1 for the expected 4 * 3 / (1 +
    // 3) = 3.
    moved->SetWeight(3.0f);
    const auto ignored =
        std::make_shared<T3dAnimationInstance>(OneKey(TQuat(), {100, 0, 0}, {1, 1, 1}), clock);
    ignored->SetWeight(0.0f);
    const auto empty = std::make_shared<T3dAnimationInstance>(nullptr, clock);
    // The zero-weight instance, the one without an animation and the null pointer must all be
    // passed over. If the zero weight were ignored, the 100 along x would show up in the result.
    skeleton.Animate({still, moved, ignored, empty, nullptr});
    EXPECT_EQ(skeleton.GetBones()[0].GetTranslation(), TVec3(3, 0, 0));
}

TEST(TSkeletonTest, BindMatricesSurviveSaveAndLoad)
{
    const float half = std::sqrt(0.5f);
    TMat4 turned;
    TQuat(0, half, 0, half).ToMatrix(turned);
    turned.m[0][3] = 1;
    turned.m[2][3] = -2;
    const TSkeleton original(
        "Arm", {TBone("Root", "root", -1, Translation(0, 1, 0)), TBone("Tip", "tip", 0, turned)});
    HvProtoBuf::Skeleton message;
    original.SaveToMessage(message);
    // Parent 0 is what an absent field reads as, so it is left out of the message, while a root
    // has to write its -1 explicitly.
    EXPECT_FALSE(message.bones(1).has_parent());
    EXPECT_EQ(message.bones(0).parent(), -1);

    // The name stored in the message wins over the name passed in.
    const std::shared_ptr<TSkeleton> copy = TSkeleton::CreateFromMessage("unused", message);
    EXPECT_EQ(copy->GetName().c_str(), std::string("Arm"));
    ASSERT_EQ(copy->GetBoneCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const TBone& a = original.GetBones()[static_cast<std::size_t>(i)];
        const TBone& b = copy->GetBones()[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.GetName().c_str(), std::string(b.GetName().c_str()));
        EXPECT_EQ(a.GetId().c_str(), std::string(b.GetId().c_str()));
        EXPECT_EQ(a.GetParentIndex(), b.GetParentIndex());
        ExpectMatrixNear(b.GetBindMatrix(), a.GetBindMatrix(), "bone " + std::to_string(i));
    }
    // Names and ids are separate keys and both are case-sensitive; a failed lookup gives -1.
    EXPECT_EQ(copy->FindBoneIndex("Tip"), 1);
    EXPECT_EQ(copy->FindBoneIndex("tip"), -1);
    EXPECT_EQ(copy->FindBoneIndexById("tip"), 1);
}

// A parent index is kept only if it is lower than the bone's own, so one pass in index order finds
// each parent already updated. Other values become -1 and are logged, except -1 itself, which is
// the regular way to say root.
TEST(TSkeletonTest, ParentsThatAreNotEarlierBonesMakeRoots)
{
    LogCapture log;
    struct TCase
    {
        const char* what;
        int parent;
        bool logged;
    };
    // The bone under test is the second of three; its bind matrix lifts it by 1.
    const TCase cases[] = {{"earlier bone", 0, false}, {"itself", 1, true},    {"later bone", 2, true},
                           {"out of range", 7, true},  {"negative", -5, true}, {"root", -1, false}};
    for (const TCase& test : cases)
    {
        log.Clear();
        // Bone c adds nothing of its own, so its pose shows that of bone b: (10, 1, 0) when b
        // hangs on a, (0, 1, 0) when b has become a root.
        TSkeleton skeleton("s",
                           {TBone("a", "a", -1, Translation(10, 0, 0)),
                            TBone("b", "b", test.parent, Translation(0, 1, 0)), TBone("c", "c", 1, TMat4())});
        const bool chained = test.parent == 0;
        EXPECT_EQ(skeleton.GetBones()[1].GetParentIndex(), chained ? 0 : -1) << test.what;
        skeleton.UpdateWorld();
        // The second update would move a bone again if it were still its own parent.
        skeleton.UpdateWorld();
        ExpectNear(ColumnTranslation(skeleton.GetPoseMatrix(2)), {chained ? 10.0f : 0.0f, 1, 0}, test.what);
        EXPECT_EQ(log.Contains("not an earlier bone"), test.logged) << test.what;
    }

    // A first bone whose message has no parent reads 0, itself: a root, so its pose never compounds.
    HvProtoBuf::Skeleton message;
    message.set_name("s");
    HvProtoBuf::Skeleton::Bone& first = *message.add_bones();
    first.set_name("a");
    first.set_id("a");
    first.mutable_translation()->set_x(1);
    const std::shared_ptr<TSkeleton> skeleton = TSkeleton::CreateFromMessage("", message);
    skeleton->UpdateWorld();
    skeleton->UpdateWorld();
    ExpectNear(ColumnTranslation(skeleton->GetPoseMatrix(0)), {1, 0, 0}, "parentless first bone");
}

TEST(TSkeletonTest, TheBendAnimationPosesTheStripSkin)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("strip", scene.skins(0));
    ASSERT_TRUE(skin);
    const std::shared_ptr<TSkeleton> skeleton =
        TSkeleton::CreateFromMessage("strip", scene.models(0).skeleton());
    const std::shared_ptr<T3dAnimation> bend =
        TSkeletalAnimation::CreateFromMessage("strip", scene.animations(0));

    // At the end of the animation the tip has turned a quarter about z; the rotation matrix is
    // used in column layout, so x turns toward -y.
    skeleton->Blend({{bend, 1.0f, 1.0f}});
    skeleton->UpdateWorld();
    // The order matters: Blend changes only the local poses, UpdateWorld turns them into pose
    // matrices, and the skin reads those matrices at the moment of this call.
    skin->ApplySkeleton(*skeleton);
    const TNormalVertex* deformed = skin->GetNormalVertices();
    ASSERT_EQ(skin->GetVertexCount(), 10);
    // Vertices go in pairs (y = 0, y = 0.5) at x = 0, 0.5, 1, 1.5, 2.
    ExpectNear(deformed[2].position, {0.5f, 0, 0}, "root side");
    ExpectNear(deformed[4].position, {1, 0, 0}, "joint, lower");
    // This vertex starts at (1, 0.5, 0) with half its weight on each bone. The root leaves it
    // there; the tip turns the offset (0, 0.5) about x = 1 into (0.5, 0), giving (1.5, 0, 0). The
    // average is (1.25, 0.25, 0).
    ExpectNear(deformed[5].position, {1.25f, 0.25f, 0}, "joint, upper: half of each");
    ExpectNear(deformed[8].position, {1, -1, 0}, "tip end");
    ExpectNear(deformed[9].position, {1.5f, -1, 0}, "tip end, upper");

    // Halfway through the first key interval (0.25 s of 1 s, two keys) the tip is at 45 degrees.
    skeleton->Blend({{bend, 0.25f, 1.0f}});
    skeleton->UpdateWorld();
    skin->ApplySkeleton(*skeleton);
    const float d = std::sqrt(0.5f);
    // The tip end lies 1 beyond the joint, and at 45 degrees that offset becomes (d, -d), which is
    // added to the joint at x = 1.
    ExpectNear(skin->GetNormalVertices()[8].position, {1 + d, -d, 0}, "tip end at 45 degrees");
}

} // namespace
} // namespace HV50

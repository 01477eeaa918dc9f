/*
 * Checks how a skin moves the vertices of its inner mesh by the bones of a pose. Each joint's pose
 * matrix is combined with the joint's own matrix, and a vertex blends the results by its weights.
 * The output goes to a separate copy, computed afresh from the untouched inner mesh on each
 * ApplySkeleton call. Joints are matched to bones by name, and that match is kept until a skeleton
 * with another name arrives.
 */
#include "core/model3d/TSkinMesh.h"

#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkinPose.h"
#include "tests/core/model3d/ColumnMatrices.h"
#include "tests/core/model3d/TestPose.h"
#include "tools/modelgen/TestScenes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

// A quarter turn about z taking x to y, about the point (px, 0, 0).
TMat4 QuarterTurnAbout(float px)
{
    TMat4 turn;
    turn.Set(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    TMat4 moved;
    MultiplyMat4(moved, Translation(px, 0, 0), turn);
    TMat4 result;
    // The rightmost matrix acts first: shift the pivot to the origin, turn, shift back. With px =
    // 1 the point (2, 0, 0) goes to (1, 0, 0), then (0, 1, 0), then (1, 1, 0).
    return MultiplyMat4(result, moved, Translation(-px, 0, 0));
}

void ExpectNear(const TVec3& actual, const TVec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

std::shared_ptr<TSkinMesh> StripSkin()
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    return TSkinMesh::CreateFromMessage("strip", scene.skins(0));
}

// One vertex per entry at the given position and normal, each with its own influences.
std::shared_ptr<TSkinMesh> SkinOf(const std::vector<TNormalVertex>& vertices,
                                  std::vector<TSkinVertex> influences, std::vector<TString> joints)
{
    std::vector<std::uint16_t> indices;
    for (size_t i = 0; i < vertices.size(); ++i)
        indices.push_back(static_cast<std::uint16_t>(i));
    auto inner = std::make_shared<TMeshImpl>("inner", vertices, indices, 1);
    // The joint matrices stay at their default, so a pose matrix acts directly on the vertex
    // positions in these tests.
    return std::make_shared<TSkinMesh>("skin", inner, std::move(influences), joints,
                                       std::vector<TMat4>(joints.size()));
}

TEST(TSkinMeshTest, TwoJointStripBendsAQuarterTurn)
{
    const std::shared_ptr<TSkinMesh> skin = StripSkin();
    ASSERT_TRUE(skin);
    // The tip bone sits at x = 1; its pose turns it a quarter about its own origin.
    TMat4 tipPose;
    // The added shift by 1 is the tip's bind position. The skin's joint matrix takes it off again,
    // which leaves just the quarter turn about x = 1.
    MultiplyMat4(tipPose, QuarterTurnAbout(1), Translation(1, 0, 0));
    const TestPose pose("ArmSkeleton", {"Root", "Tip"}, {TMat4(), tipPose});
    skin->ApplySkeleton(pose);

    const TNormalVertex* deformed = skin->GetNormalVertices();
    ASSERT_TRUE(deformed);
    ASSERT_EQ(skin->GetVertexCount(), 10);
    // Vertices go in pairs (y = 0, y = 0.5) at x = 0, 0.5, 1, 1.5, 2.
    ExpectNear(deformed[0].position, TVec3(0, 0, 0), "root end");
    ExpectNear(deformed[3].position, TVec3(0.5f, 0.5f, 0), "root side");
    ExpectNear(deformed[4].position, TVec3(1, 0, 0), "joint, lower");
    // From (1, 0.5, 0) the root half stays put and the tip half goes to (0.5, 0, 0), so the
    // average is (0.75, 0.25, 0).
    ExpectNear(deformed[5].position, TVec3(0.75f, 0.25f, 0), "joint, upper: half of each");
    ExpectNear(deformed[6].position, TVec3(1, 0.5f, 0), "tip side");
    ExpectNear(deformed[8].position, TVec3(1, 1, 0), "tip end");
    ExpectNear(deformed[9].position, TVec3(0.5f, 1, 0), "tip end, upper");
    for (int i = 0; i < 10; ++i)
        ExpectNear(deformed[i].normal, TVec3(0, 0, -1), "normals turn about their own axis");
    EXPECT_FLOAT_EQ(deformed[9].u, 1.0f); // uv untouched

    // The bind-pose mesh is untouched.
    ExpectNear(skin->GetInnerMesh()->GetNormalVertices()[8].position, TVec3(2, 0, 0), "inner mesh");
}

TEST(TSkinMeshTest, NormalsGoThroughTheInverseTranspose)
{
    TSkinVertex one;
    // Only the joint is set, since the default weight is already 1.
    one.joints[0] = 0;
    const float s = std::sqrt(0.5f);
    const std::shared_ptr<TSkinMesh> skin = SkinOf({{{1, 1, 0}, {s, s, 0}, 0, 0}}, {one}, {"bone"});
    TMat4 stretch;
    stretch.m[0][0] = 2; // twice as wide along x
    skin->ApplySkeleton(TestPose("s", {"bone"}, {stretch}));
    const TNormalVertex& deformed = skin->GetNormalVertices()[0];
    ExpectNear(deformed.position, TVec3(2, 1, 0), "position");
    // The surface x + y = 2 becomes x / 2 + y = 2, whose normal is (0.5, 1, 0) normalised.
    const float length = std::sqrt(1.25f);
    // Sending the normal through the stretch itself would tilt it toward x, to (2, 1, 0)
    // normalised, which is no longer perpendicular to the surface.
    ExpectNear(deformed.normal, TVec3(0.5f / length, 1 / length, 0), "normal");
}

TEST(TSkinMeshTest, InfluencesEndAtZeroWeightAndUnknownJointsArePassedOver)
{
    TSkinVertex none; // the default entry: joint 65535, weight 1
    TSkinVertex stopped;
    stopped.joints[0] = 0;
    stopped.weights[0] = 0.5f;
    stopped.joints[1] = 0;
    stopped.weights[1] = 0.5f;
    stopped.joints[2] = 1;
    stopped.weights[2] = 0.0f;
    stopped.joints[3] = 1;
    stopped.weights[3] = 0.7f; // after the zero: unused
    TSkinVertex outside;
    outside.joints[0] = 7; // no such joint
    outside.weights[0] = 1.0f;
    const std::vector<TNormalVertex> vertices(3, TNormalVertex{{1, 2, 3}, {0, 1, 0}, 0, 0});
    const std::shared_ptr<TSkinMesh> skin = SkinOf(vertices, {none, stopped, outside}, {"a", "b"});

    skin->ApplySkeleton(TestPose("s", {"a", "b"}, {Translation(10, 0, 0), Translation(0, 100, 0)}));
    const TNormalVertex* deformed = skin->GetNormalVertices();
    ExpectNear(deformed[0].position, TVec3(1, 2, 3), "no influence keeps its bind pose");
    ExpectNear(deformed[0].normal, TVec3(0, 1, 0), "and its normal");
    // The two halves of joint a add up to its full shift of 10. Reading on past the zero weight
    // would add joint b's influence of 0.7 and lift y well above 2.
    ExpectNear(deformed[1].position, TVec3(11, 2, 3), "two halves of joint a only");
    ExpectNear(deformed[2].position, TVec3(1, 2, 3), "joint outside the skin");
}

TEST(TSkinMeshTest, DeformedCopyIsMadeOnceAndDrawnFromThen)
{
    const std::shared_ptr<TSkinMesh> skin = StripSkin();
    // The strip has normal vertices, so its colour vertex pointer is null; a skin offers one kind
    // or the other.
    EXPECT_FALSE(skin->GetColorVertices());
    TNormalVertex* first = skin->GetNormalVertices();
    ASSERT_TRUE(first);
    EXPECT_NE(first, skin->GetInnerMesh()->GetNormalVertices());
    const TestPose pose("ArmSkeleton", {"Root", "Tip"}, {Translation(1, 0, 0), Translation(2, 0, 0)});
    skin->ApplySkeleton(pose);
    skin->ApplySkeleton(pose);
    // The pointer obtained before skinning stays valid, because later calls write into the same
    // copy.
    EXPECT_EQ(skin->GetNormalVertices(), first);
    // Both bones are moved 1 along x from their bind places, so the tip end goes from 2 to 3.
    // Skinning the already skinned copy would give 4.
    ExpectNear(first[8].position, TVec3(3, 0, 0), "skinned twice from the bind pose, not compounded");
}

TEST(TSkinMeshTest, ColouredSkinsMoveTheirPositionsOnly)
{
    TSkinVertex one;
    one.joints[0] = 0;
    auto inner = std::make_shared<TMeshImpl>(
        "inner", std::vector<TColorVertex>{{{1, 0, 0}, TColor32(0xFF102030u), 0.25f, 0.5f}},
        std::vector<std::uint16_t>{0}, 1);
    TSkinMesh skin("coloured", inner, {one}, {"bone"}, {TMat4()});
    skin.ApplySkeleton(TestPose("s", {"bone"}, {Translation(0, 0, 4)}));
    // A coloured vertex has no normal to turn, and its colour and uv must come through unchanged.
    ASSERT_FALSE(skin.GetNormalVertices());
    const TColorVertex& deformed = skin.GetColorVertices()[0];
    ExpectNear(deformed.position, TVec3(1, 0, 4), "position");
    EXPECT_EQ(deformed.colour.argb, 0xFF102030u);
    EXPECT_EQ(deformed.u, 0.25f);
}

// Since the skeleton name alone decides whether the match is reused, skeletons that share a name
// must also share their bone order. The poses count their lookups, which shows when the matching
// runs.
TEST(TSkinMeshTest, JointBonesAreResolvedOncePerSkeletonName)
{
    const std::shared_ptr<TSkinMesh> skin = StripSkin();
    const TMat4 up = Translation(0, 1, 0);
    TestPose first("ArmSkeleton", {"Root", "Tip"}, {TMat4(), up});
    skin->ApplySkeleton(first);
    skin->ApplySkeleton(first);
    EXPECT_EQ(first.lookups, 2); // two joints, looked up on the first use only

    // Same name, bones in the other order: the cached resolution is used as it stands.
    TestPose sameName("ArmSkeleton", {"Tip", "Root"}, {TMat4(), up});
    skin->ApplySkeleton(sameName);
    EXPECT_EQ(sameName.lookups, 0);
    ExpectNear(skin->GetNormalVertices()[0].position, TVec3(0, 0, 0), "root joint reads bone 0");

    TestPose otherName("Other", {"Tip", "Root"}, {TMat4(), up});
    skin->ApplySkeleton(otherName);
    EXPECT_EQ(otherName.lookups, 2);
    // In this pose Root is bone 1, the one lifted by 1, so the vertex follows it up once the
    // joints have been matched again.
    ExpectNear(skin->GetNormalVertices()[0].position, TVec3(0, 1, 0), "root joint now reads bone 1");
}

TEST(TSkinMeshTest, JointsTheSkeletonLacksStayInBindPose)
{
    const std::shared_ptr<TSkinMesh> skin = StripSkin();
    // The pose has no bone called Tip, so that joint must leave its vertices alone instead of
    // reading a matrix the pose does not have.
    skin->ApplySkeleton(TestPose("Partial", {"Root"}, {Translation(0, 0, 1)}));
    ExpectNear(skin->GetNormalVertices()[0].position, TVec3(0, 0, 1), "root joint moves");
    ExpectNear(skin->GetNormalVertices()[8].position, TVec3(2, 0, 0), "tip joint keeps its place");
}

} // namespace
} // namespace HV50

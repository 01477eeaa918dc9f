/*
 * Checks that a scene read from COLLADA text behaves like the same scene taken straight from its
 * protobuf message. SceneToDae turns a TestScenes scene into XML for the reader, while the other
 * side is built with CreateFromMessage or loaded from a .q3d file. Meshes are compared as read,
 * then skinned under equal poses, and finally as whole models driven by their own animations.
 * Skinning rewrites a mesh's vertices in place, so a comparison has to follow directly on the pose
 * it is meant for.
 */
#include "tools/modelgen/DaeScenes.h"

#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinnedModel.h"
#include "tests/core/model3d/DaeTestSupport.h"
#include "tests/core/model3d/TestPose.h"
#include "tools/modelgen/TestScenes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The counts are asserted first because the loop indexes both buffers with the COLLADA mesh's
// count. A failed ASSERT leaves this helper but not the test that called it.
void ExpectSameIndices(TMesh& fromDae, TMesh& fromQ3d)
{
    ASSERT_EQ(fromDae.GetIndexCount(), fromQ3d.GetIndexCount());
    for (int i = 0; i < fromDae.GetIndexCount(); ++i)
        EXPECT_EQ(fromDae.GetIndices()[i], fromQ3d.GetIndices()[i]) << i;
}

// The scene-file mesh decides which vertex layout is compared, and the COLLADA mesh must offer the
// same one. Colours are compared exactly with the alpha bits masked off, so 0xFFFF0000 has to read
// back as 0x00FF0000. Floats may differ by 1e-5, which leaves room for the trip through text.
void ExpectSameVertices(TMesh& fromDae, TMesh& fromQ3d)
{
    ASSERT_EQ(fromDae.GetVertexCount(), fromQ3d.GetVertexCount());
    if (fromQ3d.GetColorVertices())
    {
        ASSERT_TRUE(fromDae.GetColorVertices());
        for (int i = 0; i < fromDae.GetVertexCount(); ++i)
        {
            const TColorVertex& a = fromDae.GetColorVertices()[i];
            const TColorVertex& b = fromQ3d.GetColorVertices()[i];
            EXPECT_NEAR(a.position.x, b.position.x, 1e-5) << i;
            EXPECT_NEAR(a.position.z, b.position.z, 1e-5) << i;
            // COLLADA colours carry no alpha: the reader leaves it 0.
            EXPECT_EQ(a.colour.argb, b.colour.argb & 0x00FFFFFFu) << i;
        }
        return;
    }
    ASSERT_TRUE(fromDae.GetNormalVertices());
    for (int i = 0; i < fromDae.GetVertexCount(); ++i)
    {
        const TNormalVertex& a = fromDae.GetNormalVertices()[i];
        const TNormalVertex& b = fromQ3d.GetNormalVertices()[i];
        EXPECT_NEAR(a.position.x, b.position.x, 1e-5) << i;
        EXPECT_NEAR(a.position.y, b.position.y, 1e-5) << i;
        EXPECT_NEAR(a.position.z, b.position.z, 1e-5) << i;
        EXPECT_NEAR(a.normal.x, b.normal.x, 1e-5) << i;
        EXPECT_NEAR(a.normal.y, b.normal.y, 1e-5) << i;
        EXPECT_NEAR(a.normal.z, b.normal.z, 1e-5) << i;
        EXPECT_NEAR(a.u, b.u, 1e-5) << i;
        EXPECT_NEAR(a.v, b.v, 1e-5) << i;
    }
}

class DaeScenesTest : public DaeReaderTest
{
};

TEST_F(DaeScenesTest, MeshesReadBackAsTheirSceneFileForm)
{
    for (const HvProtoBuf::Q3dFile& scene : {TestScenes::ColouredCubeScene(), TestScenes::LitCubeScene()})
    {
        Read(TestScenes::SceneToDae(scene));
        EXPECT_TRUE(m_reader->Succeeded());
        const auto meshes = Meshes();
        ASSERT_EQ(meshes.size(), 1u);
        const auto fromQ3d = TMeshImpl::CreateFromMessage("scene", scene.meshes(0));
        ASSERT_TRUE(fromQ3d);
        EXPECT_EQ(meshes[0]->GetName(), fromQ3d->GetName());
        ExpectSameVertices(*meshes[0], *fromQ3d);
        ExpectSameIndices(*meshes[0], *fromQ3d);
    }
}

TEST_F(DaeScenesTest, TheBendStripSkinsAlikeInBothFormats)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    Read(TestScenes::SceneToDae(scene));
    TDaeMeshRecords records;
    ASSERT_TRUE(m_reader->GetControllerRecords("Strip", "ArmSkeleton", records));
    ASSERT_EQ(records.size(), 1u);
    // The cast yields null when the record holds a plain mesh, so the assert below also proves
    // that the controller produced a skin.
    const auto fromDae = std::dynamic_pointer_cast<TSkinMesh>(records[0].mesh);
    const auto fromQ3d = TSkinMesh::CreateFromMessage("scene", scene.skins(0));
    ASSERT_TRUE(fromDae && fromQ3d);
    ExpectSameVertices(*fromDae, *fromQ3d);
    // The strip is written as its triangle list.
    EXPECT_EQ(fromDae->GetInnerMesh()->GetPrimitiveType(), 4);
    // A strip of n indices draws n - 2 triangles and a list spends three indices on each: 10 strip
    // indices become 24.
    EXPECT_EQ(fromDae->GetIndexCount(), 3 * (fromQ3d->GetIndexCount() - 2));

    // Bind pose, the tip bent a quarter turn, and half way there.
    TMat4 turn, halfTurn;
    // Values are given row by row with the translation in the last column, so x' = 1 - y and y' =
    // x. The joint stays at x = 1, and a point one unit beyond it, (1, 0, 0) in the tip's space,
    // lands at (1, 1, 0).
    turn.Set(0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The sine and cosine of 45 degrees are both the square root of one half, about 0.707.
    const float h = std::sqrt(0.5f);
    halfTurn.Set(h, -h, 0, 1, h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    TMat4 tipAtRest;
    tipAtRest.m[0][3] = 1.0f;
    // The quarter turn has to come last: the check after the loop reads the vertices as the final
    // ApplySkeleton left them.
    for (const TMat4& tip : {tipAtRest, halfTurn, turn})
    {
        const TestPose pose("ArmSkeleton", {"Root", "Tip"}, {TMat4(), tip});
        fromDae->ApplySkeleton(pose);
        fromQ3d->ApplySkeleton(pose);
        ExpectSameVertices(*fromDae, *fromQ3d);
    }
    // The bent pose moved the far end of the strip.
    EXPECT_NEAR(fromDae->GetNormalVertices()[8].position.y, 1.0f, 1e-5);
}

// The model's skin posed by the animation at a time.
TSkinMesh& PosedSkin(TSkinnedModel& model, const std::shared_ptr<TAnimation>& animation, float time)
{
    TSkeleton& skeleton = *model.GetSkeleton();
    skeleton.Blend({{T3dAnimation::Cast(animation), time, 1.0f}});
    // The world matrices are refreshed after the blend and before the skinning, so the skin does
    // not follow the pose of an earlier time.
    skeleton.UpdateWorld();
    // The cast is unchecked: the model's first mesh must be a TSkinMesh. The caller gets a
    // reference to the model's own mesh, so another call on the same model replaces the pose seen
    // through it.
    auto& skin = static_cast<TSkinMesh&>(*model.GetMeshes().Begin()->mesh);
    skin.ApplySkeleton(skeleton);
    return skin;
}

TEST_F(DaeScenesTest, TheBendStripModelPosesAlikeInBothFormats)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    WriteScene("bendstrip.q3d", scene);
    WriteBytes("bendstrip.dae", TestScenes::SceneToDae(scene));
    const auto q3d = TContainerFile::Open("bendstrip.q3d", true);
    const auto dae = TContainerFile::Open("bendstrip.dae", true);
    ASSERT_TRUE(q3d && dae);
    EXPECT_EQ(dae->GetLoadState(), TAsset::Loaded);
    const auto fromQ3d = std::dynamic_pointer_cast<TSkinnedModel>(q3d->FindModel("Arm"));
    const auto fromDae = std::dynamic_pointer_cast<TSkinnedModel>(dae->FindModel("Arm"));
    ASSERT_TRUE(fromQ3d && fromDae && fromDae->GetSkeleton());
    EXPECT_EQ(fromDae->GetSkeleton()->GetName(), TString("Root"));
    ASSERT_EQ(fromDae->GetMeshes().Size(), 1);
    EXPECT_TRUE(fromDae->GetMeshes().Begin()->mesh->IsKindOf(TSkinMesh::ClassId()));
    const auto bend = q3d->FindAnimation("Bend");
    const auto animation = dae->FindAnimation("animation");
    ASSERT_TRUE(bend && animation);
    EXPECT_FLOAT_EQ(T3dAnimation::Cast(animation)->GetDuration(), T3dAnimation::Cast(bend)->GetDuration());
    // Published under the file's base name.
    EXPECT_EQ(m_manager->FindAsset("bendstrip<Arm>"), fromDae);
    EXPECT_EQ(m_manager->FindAsset("bendstrip<animation>"), animation);

    // The animation bends the strip the other way from the hand-made matrix in the test above: at
    // 1.0 the far end is expected at y = -1, not +1.
    for (const float time : {0.0f, 0.25f, 0.4f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(time);
        // The two calls pose different models, so neither result overwrites the other.
        ExpectSameVertices(PosedSkin(*fromDae, animation, time), PosedSkin(*fromQ3d, bend, time));
    }
    // Fully bent, the far end of the strip has turned with the tip.
    EXPECT_NEAR(PosedSkin(*fromDae, animation, 1.0f).GetNormalVertices()[8].position.y, -1.0f, 1e-5f);
}

} // namespace
} // namespace HV50

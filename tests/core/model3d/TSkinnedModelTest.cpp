/*
 * Builds skinned models from messages or by hand and checks what they keep, save and draw. The
 * message tests create meshes before the model and hold on to them, because model entries find
 * their meshes by name. The draw tests run inside BeginDraw and Begin3d of the renderer fixture:
 * one gives the model meshes that note the world matrix and effect in force, the other reads posed
 * vertices back from the skin.
 */
#include "core/model3d/TSkinnedModel.h"

#include "core/base/TClock.h"
#include "core/model3d/DefaultModelEffect.h"
#include "core/model3d/MessageConversions.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "core/render/TBasicEffect.h"
#include "core/render/TRendererState.h"
#include "tests/core/model3d/ColumnMatrices.h"
#include "tests/core/model3d/Model3dTestSupport.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelgen/TestScenes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Gives the names in list order, so that a comparison also checks the order of the entries.
std::vector<std::string> EntryMeshNames(TModel& model)
{
    std::vector<std::string> names;
    TModel::TMeshDataList& entries = model.GetMeshes();
    for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
        names.push_back(entry->mesh->GetName().c_str());
    return names;
}

class TSkinnedModelMessageTest : public Model3dTest
{
protected:
    // A failed ASSERT ends this helper only; the calling test runs on.
    void Publish(const char* name)
    {
        // The asset manager does not own what it lists.
        m_meshes.push_back(TMeshImpl::CreateFromMessage("models/m", TestScenes::ColouredCubeMesh(name)));
        ASSERT_TRUE(m_meshes.back());
    }
    // Holds the published meshes until the test ends, so that a model can still find them by name.
    std::vector<std::shared_ptr<TMesh>> m_meshes;
};

TEST_F(TSkinnedModelMessageTest, EntriesFollowTheMessageAndSkipUnknownMeshes)
{
    Publish("A");
    Publish("B");
    HvProtoBuf::Model message;
    message.set_name("Pair");
    // The order differs from that of publishing, so the expected {"B", "A"} can come from the
    // message alone.
    for (const char* mesh : {"B", "Missing", "A"})
        message.add_meshes()->set_mesh(mesh);
    // Index 2 is "A" in the message but entry 1 in the model, since "Missing" is dropped; flag and
    // effect have to move with their mesh.
    message.mutable_meshes(2)->set_flag(true);
    // Calling mutable_effect2d is enough to set the field, so an effect with default contents is
    // present.
    message.mutable_meshes(2)->mutable_effect()->mutable_effect2d();
    const std::shared_ptr<TSkinnedModel> model = TSkinnedModel::CreateFromMessage("models/m", message);

    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(m_manager->FindAsset("models/m<Pair>"), model);
    EXPECT_FALSE(model->GetSkeleton());
    EXPECT_EQ(EntryMeshNames(*model), (std::vector<std::string>{"B", "A"}));
    ASSERT_TRUE(model->FindMeshEntry("A"));
    EXPECT_TRUE(model->FindMeshEntry("A")->flag);
    EXPECT_FALSE(model->FindMeshEntry("B")->flag);
    EXPECT_TRUE(model->FindMeshEntry("A")->effect);
    EXPECT_FALSE(model->FindMeshEntry("B")->effect);
    EXPECT_FALSE(model->FindMeshEntry("a"));
    EXPECT_TRUE(model->IsKindOf(TModelImpl::ClassId()));
    EXPECT_TRUE(model->IsKindOf(TModel::ClassId()));

    // Starts as something other than the identity, so the loop below shows that QueryMatrix wrote
    // the matrix.
    TMat4 queried = Translation(1, 2, 3);
    model->QueryMatrix(queried, 0, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(queried.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(TSkinnedModelMessageTest, SavingWritesSkeletonTransformAndEveryLabel)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    // The skin has to exist before the model is created and stay held, or the entry for "Strip"
    // would find no mesh.
    const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("models/m", scene.skins(0));
    ASSERT_TRUE(skin);
    HvProtoBuf::Model original = scene.models(0);
    TMat4 transform = Translation(0, 0, 0);
    transform.m[3][0] = 4; // row-vector layout: translation in the last row
    Mat4ToMessage(transform, *original.mutable_matrix());
    const std::shared_ptr<TSkinnedModel> model = TSkinnedModel::CreateFromMessage("models/m", original);
    ASSERT_TRUE(model->GetSkeleton());

    HvProtoBuf::Model saved;
    model->SaveToMessage(saved);
    EXPECT_EQ(saved.name(), "Arm");
    EXPECT_EQ(saved.skeleton().bones_size(), 2);
    EXPECT_EQ(saved.skeleton().bones(1).id(), "tip");
    EXPECT_EQ(saved.matrix().row3().x(), 4.0f);
    ASSERT_EQ(saved.meshes_size(), 1);
    EXPECT_EQ(saved.meshes(0).mesh(), "Strip");
    // An empty label is still written as present, which has_label tells apart from a field left
    // unset.
    EXPECT_TRUE(saved.meshes(0).has_label());
    EXPECT_EQ(saved.meshes(0).label(), "");
}

// A mesh that notes the world matrix in force when it is drawn.
class WorldNotingMesh : public TMeshImpl
{
public:
    WorldNotingMesh() : TMeshImpl("noting", std::vector<TNormalVertex>(3), {0, 1, 2}, 4) {}
    // Records instead of drawing. It sees what the model set and published just before the call,
    // and a second draw overwrites what the first one noted.
    void Draw() override
    {
        TRenderer::GetInstance().GetWorldMatrix(world);
        effect = TRendererState::GetPublished()->GetEffect();
    }
    TMat4 world;
    std::shared_ptr<TEffect> effect;
};

class TSkinnedModelDrawTest : public RendererFixture
{
};

TEST_F(TSkinnedModelDrawTest, AttachedMeshesRideTheirBoneAndTheWorldIsRestored)
{
    const auto skeleton =
        std::make_shared<TSkeleton>("s", std::vector<TBone>{TBone("Root", "root", -1, Translation(1, 0, 0)),
                                                            TBone("Hand", "hand", 0, Translation(0, 2, 0))});
    const auto riding = std::make_shared<WorldNotingMesh>();
    const auto loose = std::make_shared<WorldNotingMesh>();
    const auto unknown = std::make_shared<WorldNotingMesh>();
    const auto ownEffect = std::make_shared<TBasicEffect>();
    TModel::TMeshDataList entries;
    // The label "hand" equals the bone's second string, not "Hand". An empty label and one that
    // matches no bone both leave the mesh at the model's world.
    entries.PushBack({riding, "hand", ownEffect, true});
    entries.PushBack({loose, "", nullptr, true});
    entries.PushBack({unknown, "elbow", nullptr, true});
    TSkinnedModel model("m", skeleton, entries, TMat4());
    // The model keeps its own copy of the skeleton.
    EXPECT_NE(model.GetSkeleton(), skeleton);

    TMat4 world;
    // Added to the bone's pose, this puts the riding mesh at x = 1 + 10 = 11, while the other two
    // stay at x = 10.
    world.m[3][0] = 10;
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin3d());
    TMat4 before;
    // A z offset that no mesh or bone here uses: 7 afterwards, with x at 0, shows that Draw put
    // the caller's matrix back.
    before.m[3][2] = 7;
    renderer->SetWorldMatrix(before);
    model.Draw(model.GetMeshes(), {}, world);
    // Two meshes without an effect, drawn twice, make four such draws, yet the log must hold a
    // single warning.
    model.Draw(model.GetMeshes(), {}, world);
    TMat4 after;
    renderer->GetWorldMatrix(after);
    renderer->End3d();
    renderer->EndDraw();

    // Row-vector layout: the hand's pose (1, 2, 0) comes first, then the model's world.
    EXPECT_FLOAT_EQ(riding->world.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(riding->world.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(loose->world.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(loose->world.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(unknown->world.m[3][0], 10.0f);
    EXPECT_EQ(after.m[3][2], 7.0f);
    EXPECT_EQ(after.m[3][0], 0.0f);

    EXPECT_EQ(riding->effect, ownEffect);
    EXPECT_EQ(loose->effect, DefaultModelEffect());
    const std::string text = log.Text();
    std::size_t count = 0;
    for (std::size_t at = text.find("without an effect"); at != std::string::npos;
         at = text.find("without an effect", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(TSkinnedModelDrawTest, DrawingPosesTheSkinFromTheAnimations)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("strip", scene.skins(0));
    const auto bend = TSkeletalAnimation::CreateFromMessage("strip", scene.animations(0));
    TModel::TMeshDataList entries;
    entries.PushBack({skin, "", nullptr, true});
    TSkinnedModel model("Arm", TSkeleton::CreateFromMessage("strip", scene.models(0).skeleton()), entries,
                        TMat4());
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin3d());
    const auto bending = std::make_shared<T3dAnimationInstance>(bend, TClock::Create());
    bending->SetTime(1.0f);
    const auto idle = std::make_shared<T3dAnimationInstance>(bend, TClock::Create());
    // The zero weight and the null entry in the list below must leave the bend at time 1
    // undisturbed.
    idle->SetWeight(0.0f);
    model.Draw(model.GetMeshes(), {bending, idle, nullptr}, TMat4());
    renderer->End3d();
    renderer->EndDraw();
    // Drawing writes the posed vertices into the skin itself, so they are read after the draw.
    const TVec3 tipEnd = skin->GetNormalVertices()[8].position;
    EXPECT_NEAR(tipEnd.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tipEnd.y, -1.0f, 1e-5f);
}

} // namespace
} // namespace HV50

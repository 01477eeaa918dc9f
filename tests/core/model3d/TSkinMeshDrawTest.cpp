/*
 * Draws meshes through the renderer on a recording device and inspects the vertices that arrive
 * there. One test shows that a skin draws its bind pose until ApplySkeleton has run and the
 * deformed vertices afterwards. The other shows that a mesh without indices issues no draw call.
 */
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinPose.h"
#include "core/render/TEffect.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelgen/TestScenes.h"

#include <cstring>
#include <vector>

namespace HV50
{
namespace
{

// The strip's two bones lifted by the same height (column layout), the tip at x = 1.
class LiftedPose : public TSkinPose
{
public:
    // The tip keeps its x of 1 because that is where it sits in the bind pose; the skin cancels
    // that offset, so the whole strip rises by height without bending.
    explicit LiftedPose(float height)
    {
        m_poses[0].m[1][3] = height;
        m_poses[1].m[1][3] = height;
        m_poses[1].m[0][3] = 1;
    }
    const TString& GetName() const override { return m_name; }
    // Any name but Root gives bone 1, so this pose never reports a missing bone.
    int FindBoneIndex(const TString& boneName) const override { return boneName == "Root" ? 0 : 1; }
    int GetBoneCount() const override { return 2; }
    const TMat4& GetPoseMatrix(int bone) const override { return m_poses[bone]; }

private:
    TString m_name = "lifted";
    TMat4 m_poses[2];
};

// Meshes drawn on the recording device: what reaches the device is read back as vertices.
class TSkinMeshDrawTest : public RendererFixture
{
protected:
    // The vertices of the draws of one 3D frame.
    std::vector<TNormalVertex> DrawFrame(TMesh& mesh)
    {
        EXPECT_TRUE(renderer->BeginDraw());
        EXPECT_TRUE(renderer->Begin3d());
        renderer->SetEffect(std::make_shared<TEffect>());
        // Cleared after the frame and effect are set up, so that the draw count covers only what
        // follows.
        device->ClearCalls();
        mesh.Draw();
        renderer->End3d();
        renderer->EndDraw();
        const std::vector<std::uint8_t>& bytes = device->GetLastVertices();
        std::vector<TNormalVertex> vertices(bytes.size() / sizeof(TNormalVertex));
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!vertices.empty())
            std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(TNormalVertex));
        return vertices;
    }

    static bool HasPosition(const std::vector<TNormalVertex>& vertices, const TVec3& position)
    {
        for (const TNormalVertex& vertex : vertices)
        {
            const TVec3 d = vertex.position - position;
            // The limit is on the squared distance, so positions match within 1e-4.
            if (d.LengthSquared() < 1e-8f)
                return true;
        }
        return false;
    }
};

TEST_F(TSkinMeshDrawTest, DrawsTheBindPoseUntilTheFirstSkinning)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("strip", scene.skins(0));
    ASSERT_TRUE(skin);

    const std::vector<TNormalVertex> bind = DrawFrame(*skin);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_TRUE(HasPosition(bind, TVec3(2, 0.5f, 0)));

    skin->ApplySkeleton(LiftedPose(3));
    const std::vector<TNormalVertex> posed = DrawFrame(*skin);
    // A height of 3 takes the corner from y = 0.5 to 3.5; the old corner must be gone as well.
    EXPECT_TRUE(HasPosition(posed, TVec3(2, 3.5f, 0)));
    EXPECT_FALSE(HasPosition(posed, TVec3(2, 0.5f, 0)));
}

TEST_F(TSkinMeshDrawTest, AMeshWithoutIndicesDrawsNothing)
{
    TMeshImpl empty("empty", std::vector<TNormalVertex>(3), {}, 4);
    DrawFrame(empty);
    EXPECT_EQ(Draws(), 0u);
    // Nothing may be logged either: the empty mesh is skipped before it becomes a failed draw.
    EXPECT_FALSE(log.Contains("DrawIndexedVertices"));
}

} // namespace
} // namespace HV50

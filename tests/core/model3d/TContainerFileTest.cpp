#include "core/model3d/TContainerFile.h"

#include "core/model3d/TCamera.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TQ3dFile.h"
#include "tests/core/model3d/Model3dTestSupport.h"
#include "tools/modelgen/TestScenes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// An asset of another kind, registered by hand.
class PlainAsset : public TAsset
{
};

class TContainerFileTest : public Model3dTest
{
protected:
    void SetUp() override
    {
        Model3dTest::SetUp();
        WriteScene("models/a.q3d", TwinScene());
        WriteScene("x.dae/y.q3d", TestScenes::ColouredCubeScene());
        WriteScene("scene.Q3D", TestScenes::ColouredCubeScene());
    }

    // A camera and a mesh both named "Box", and the mesh "Cube".
    static HvProtoBuf::Q3dFile TwinScene()
    {
        HvProtoBuf::Q3dFile scene = TestScenes::ColouredCubeScene();
        *scene.add_meshes() = TestScenes::ColouredCubeMesh("Box");
        scene.add_cameras()->set_name("Box");
        return scene;
    }
};

TEST_F(TContainerFileTest, OpenDecidesByTheTextOfThePath)
{
    const std::shared_ptr<TContainerFile> nested = TContainerFile::Open("x.dae/y.q3d", true);
    ASSERT_TRUE(nested);
    EXPECT_STREQ(nested->GetClassName(), "TQ3dFile");
    EXPECT_TRUE(nested->IsKindOf(TContainerFile::ClassId()));
    EXPECT_EQ(nested->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(nested->GetFileName(), TString("x.dae/y.q3d"));
    EXPECT_EQ(m_manager->FindAsset("x.dae/y.q3d"), nested);

    // The extension test is case-sensitive: an upper-case one goes the generic way, which loads
    // no kind for it, and says so.
    EXPECT_FALSE(TContainerFile::Open("scene.Q3D", true));

    // A ".dae" name makes a COLLADA container even without a file; its load fails.
    const std::shared_ptr<TContainerFile> collada = TContainerFile::Open("scene.dae", true);
    ASSERT_TRUE(collada);
    EXPECT_STREQ(collada->GetClassName(), "TDaeFile");
    EXPECT_EQ(collada->GetLoadState(), TAsset::LoadFailed);
    EXPECT_FALSE(TContainerFile::Open("scene.DAE", true));
    // Both say why the file is not read.
    EXPECT_TRUE(Logged(
        "scene.Q3D is not read as a scene file: only names with \".dae\" or \".q3d\" in lower case are"));
    EXPECT_TRUE(Logged("scene.DAE is not read as a scene file"));

    // Without an extension the asset manager finds the file and comes back to Open.
    const std::shared_ptr<TContainerFile> probed = TContainerFile::Open("models/a", true);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->GetFileName(), TString("models/a.q3d"));
    EXPECT_EQ(probed->GetMeshes().Size(), 2);
    EXPECT_EQ(TContainerFile::Open("models/a.q3d", false), probed);
    EXPECT_EQ(probed->GetMeshes().Size(), 2); // loaded once, nothing appended
}

TEST_F(TContainerFileTest, ASecondOpenGivesTheSameContainer)
{
    const std::shared_ptr<TContainerFile> first = TContainerFile::Open("models/a.q3d", false);
    ASSERT_TRUE(first);
    EXPECT_EQ(TContainerFile::Open("models/a.q3d", true), first);
    EXPECT_EQ(first->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(first->GetMeshes().Size(), 2);
    EXPECT_EQ(first->GetCameras().Size(), 1);
}

TEST_F(TContainerFileTest, ListsWaitForTheBackgroundLoad)
{
    const std::shared_ptr<TContainerFile> container = TContainerFile::Open("models/a.q3d", false);
    ASSERT_TRUE(container);
    // Whether or not the loader thread has finished, the list comes complete.
    EXPECT_EQ(container->GetMeshes().Size(), 2);
    EXPECT_EQ(container->GetLoadState(), TAsset::Loaded);
}

TEST_F(TContainerFileTest, FindAssetTriesCamerasFirst)
{
    const std::shared_ptr<TContainerFile> container = TContainerFile::Open("models/a.q3d", true);
    ASSERT_TRUE(container);
    const std::shared_ptr<TAsset> box = container->FindAsset("Box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsKindOf(TCamera::ClassId()));
    EXPECT_EQ(box, container->FindCamera("Box"));
    EXPECT_TRUE(container->FindMesh("Box"));
    EXPECT_EQ(container->FindAsset("Cube"), container->FindMesh("Cube"));
    EXPECT_FALSE(container->FindAsset("cube")); // case-sensitive
    EXPECT_FALSE(container->FindModel("Cube"));
    EXPECT_FALSE(container->FindAnimation("Cube"));
}

TEST_F(TContainerFileTest, SubAssetNamesServeTheObjects)
{
    const std::shared_ptr<TAsset> cube = m_manager->LoadAsset("models/a<Cube>", true, false);
    ASSERT_TRUE(cube);
    EXPECT_TRUE(cube->IsKindOf(TMesh::ClassId()));
    EXPECT_STREQ(m_manager->LoadAsset("models/a.q3d<Box>", true, false)->GetClassName(), "TCameraImpl");
    EXPECT_FALSE(m_manager->LoadAsset("models/a<Nothing>", true, false));
}

TEST_F(TContainerFileTest, SubAssetNamesLastAsLongAsTheirObjects)
{
    std::shared_ptr<TContainerFile> container = TContainerFile::Open("models/a.q3d", true);
    ASSERT_TRUE(container);
    const std::shared_ptr<TAsset> cube = m_manager->FindAsset("models/a<Cube>");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube, container->FindMesh("Cube"));
    EXPECT_TRUE(m_manager->FindAsset("models/a<Box>"));

    // The container goes with its last holder, and with it every object nobody else holds.
    container.reset();
    m_manager->ServiceLoader();
    EXPECT_FALSE(m_manager->FindAsset("models/a.q3d"));
    EXPECT_FALSE(m_manager->FindAsset("models/a<Box>"));
    EXPECT_EQ(m_manager->FindAsset("models/a<Cube>"), cube);
}

TEST_F(TContainerFileTest, APathRegisteredForAnotherKindGivesNoContainer)
{
    const auto other = std::make_shared<PlainAsset>();
    m_manager->AddAsset("models/other.q3d", other, false);
    EXPECT_FALSE(TContainerFile::Open("models/other.q3d", true));
    EXPECT_TRUE(Logged("TContainerFile::Open: models/other.q3d is registered as a TAsset, not a container"));
}

} // namespace
} // namespace HV50

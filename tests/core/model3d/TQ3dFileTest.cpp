/*
 * Writes scene files to a test folder, loads them through TQ3dFile and checks the load state, the
 * object lists, the published names and the log. A load has two levels of failure: a file that
 * cannot be parsed or breaks a limit fails as a whole and leaves nothing behind, while an object
 * refused after parsing is left out of a load that succeeds. The first result of a load is final
 * for its TQ3dFile, so tests that change a file make a new object to read it again. The last test
 * covers how asset names are made from file paths.
 */
#include "core/model3d/TQ3dFile.h"

#include "core/anim/TAnimation.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/Q3dFileParser.h"
#include "core/model3d/TCameraImpl.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TModel.h"
#include "core/model3d/TSkinMesh.h"
#include "tests/core/model3d/Model3dTestSupport.h"
#include "tests/core/model3d/WireBytes.h"
#include "tools/modelgen/TestScenes.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class TQ3dFileTest : public Model3dTest
{
protected:
    // Keeps the order of the container's list, which some tests check along with the names.
    static std::vector<std::string> MeshNames(TContainerFile& container)
    {
        std::vector<std::string> names;
        TMeshList& meshes = container.GetMeshes();
        for (auto entry = meshes.Begin(); !(entry == meshes.End()); ++entry)
            names.push_back((*entry)->GetName().c_str());
        return names;
    }
    // Adds up the four kinds of objects a container lists, so 0 shows that a load left none of
    // them.
    static int ObjectCount(TContainerFile& container)
    {
        return container.GetCameras().Size() + container.GetMeshes().Size() + container.GetModels().Size() +
               container.GetAnimations().Size();
    }
    // The result of Load is dropped on purpose, as failing loads come through here too; callers
    // look at the load state.
    std::shared_ptr<TQ3dFile> LoadedFile(const char* path)
    {
        auto file = std::make_shared<TQ3dFile>(path);
        file->Load();
        return file;
    }
};

TEST_F(TQ3dFileTest, ZeroBytesLoadAsAnEmptyScene)
{
    // Protobuf reads zero bytes as a message with no fields set, so this file is valid and has no
    // objects.
    WriteBytes("models/empty.q3d", "");
    const std::shared_ptr<TQ3dFile> file = LoadedFile("models/empty.q3d");
    EXPECT_EQ(file->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(ObjectCount(*file), 0);
}

TEST_F(TQ3dFileTest, MeshesComeBeforeSkinsAndASkinsMeshIsPublishedOnly)
{
    // The scene already holds the skin when the two cubes are added, yet the cubes must be listed
    // first: meshes are built before skins, whatever order the scene was filled in.
    HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    *scene.add_meshes() = TestScenes::ColouredCubeMesh("Cube");
    *scene.add_meshes() = TestScenes::LitCubeMesh("LitCube");
    WriteScene("models/arm.q3d", scene);

    const std::shared_ptr<TQ3dFile> file = LoadedFile("models/arm.q3d");
    ASSERT_EQ(file->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(MeshNames(*file), (std::vector<std::string>{"Cube", "LitCube", "Strip"}));
    EXPECT_FALSE(file->FindMesh("StripMesh"));
    const std::shared_ptr<TAsset> inner = m_manager->FindAsset("models/arm<StripMesh>");
    ASSERT_TRUE(inner);
    // FindMesh returns the base type. The static cast is right because Strip comes from the
    // scene's skins.
    EXPECT_EQ(inner, std::static_pointer_cast<TSkinMesh>(file->FindMesh("Strip"))->GetInnerMesh());
    EXPECT_EQ(m_manager->FindAsset("models/arm<Cube>"), file->FindMesh("Cube"));
    EXPECT_EQ(m_manager->FindAsset("models/arm<Camera>"), file->FindCamera("Camera"));

    // The animation and the model are listed and published; the model found the skin.
    ASSERT_EQ(file->GetAnimations().Size(), 1);
    EXPECT_EQ(m_manager->FindAsset("models/arm<Bend>"), file->FindAnimation("Bend"));
    ASSERT_EQ(file->GetModels().Size(), 1);
    const std::shared_ptr<TModel> arm = file->FindModel("Arm");
    EXPECT_EQ(m_manager->FindAsset("models/arm<Arm>"), arm);
    ASSERT_TRUE(arm);
    ASSERT_TRUE(arm->FindMeshEntry("Strip"));
    // The model's entry must share the object in the file's list, not hold a second copy of the
    // skin.
    EXPECT_EQ(arm->FindMeshEntry("Strip")->mesh, file->FindMesh("Strip"));
}

TEST_F(TQ3dFileTest, AMissingRequiredFieldFailsTheWholeFile)
{
    struct TCase
    {
        const char* what;
        // Removes one field from a sound scene. The lambdas capture nothing, so they convert to a
        // plain function pointer.
        void (*spoil)(HvProtoBuf::Q3dFile&);
    };
    // The strip scene has no plain meshes of its own, so meshes(0) is the cube added in the loop.
    const TCase cases[] = {
        {"vertex without position",
         [](HvProtoBuf::Q3dFile& s) { s.mutable_meshes(0)->mutable_vertices(3)->clear_position(); }},
        {"bone without id", [](HvProtoBuf::Q3dFile& s)
         { s.mutable_models(0)->mutable_skeleton()->mutable_bones(1)->clear_id(); }},
        {"mesh entry without mesh",
         [](HvProtoBuf::Q3dFile& s) { s.mutable_models(0)->mutable_meshes(0)->clear_mesh(); }},
    };
    for (const TCase& test : cases)
    {
        HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
        *scene.add_meshes() = TestScenes::ColouredCubeMesh("Cube");
        test.spoil(scene);
        WriteScene("models/bad.q3d", scene);
        const std::shared_ptr<TQ3dFile> file = LoadedFile("models/bad.q3d");
        // LoadedFile has already called Load once, so this also shows that a later call repeats
        // the failure.
        EXPECT_FALSE(file->Load()) << test.what;
        EXPECT_EQ(file->GetLoadState(), TAsset::LoadFailed) << test.what;
        EXPECT_EQ(ObjectCount(*file), 0) << test.what;
        // The cube and the camera are intact in at least one of these cases and still must not
        // appear, so a bad file is refused before its objects are published.
        EXPECT_FALSE(m_manager->FindAsset("models/bad<Cube>")) << test.what;
        EXPECT_FALSE(m_manager->FindAsset("models/bad<Camera>")) << test.what;
        EXPECT_TRUE(Logged("TQ3dFile : models/bad.q3d is not a valid scene file")) << test.what;
    }
}

TEST_F(TQ3dFileTest, RefusedObjectsAreLeftOutOfALoadThatSucceeds)
{
    // One good mesh stands beside three objects that each fail in their own way: an unknown vertex
    // type, no vertices, and a skin whose inner mesh has an unknown type.
    HvProtoBuf::Q3dFile scene;
    *scene.add_meshes() = TestScenes::ColouredCubeMesh("Good");
    HvProtoBuf::Mesh& unknown = *scene.add_meshes();
    unknown = TestScenes::ColouredCubeMesh("Unknown");
    unknown.set_vertex_type(HvProtoBuf::VERTEX_TYPE_4);
    scene.add_meshes()->set_name("Empty");
    HvProtoBuf::Skin& skin = *scene.add_skins();
    skin = TestScenes::BendStripScene().skins(0);
    skin.mutable_mesh()->set_vertex_type(HvProtoBuf::VERTEX_TYPE_3);
    WriteScene("partial.q3d", scene);

    const std::shared_ptr<TQ3dFile> file = LoadedFile("partial.q3d");
    EXPECT_EQ(file->GetLoadState(), TAsset::Loaded);
    // The skin is missing from the list too, since a skin without a usable mesh is not built.
    EXPECT_EQ(MeshNames(*file), (std::vector<std::string>{"Good"}));
    EXPECT_TRUE(Logged("TSkinMesh : partial<Strip> has no usable mesh"));
}

TEST_F(TQ3dFileTest, LoadsOnceAndAnswersTheFirstResult)
{
    WriteScene("once.q3d", TestScenes::ColouredCubeScene());
    const std::shared_ptr<TQ3dFile> file = LoadedFile("once.q3d");
    ASSERT_EQ(file->GetMeshes().Size(), 1);
    // With the file gone, a second read would fail, so the checks below pass only if the first
    // result is kept.
    std::filesystem::remove(m_folder / "assets/once.q3d");
    // A background request puts the state back to 0; the file is not read again.
    file->LoadAndWait();
    EXPECT_EQ(file->GetLoadState(), TAsset::Loaded);
    EXPECT_TRUE(file->Load());
    EXPECT_EQ(file->GetMeshes().Size(), 1);

    const std::shared_ptr<TQ3dFile> missing = LoadedFile("missing.q3d");
    EXPECT_EQ(missing->GetLoadState(), TAsset::LoadFailed);
    // A failure is kept as well: the file exists now, but this object does not look for it again.
    WriteScene("missing.q3d", TestScenes::ColouredCubeScene());
    EXPECT_FALSE(missing->Load());

    TQ3dFile unnamed("");
    EXPECT_FALSE(unnamed.Load());
    // This refusal leaves the state at NotLoaded, unlike the missing file above, which ends as
    // LoadFailed.
    EXPECT_EQ(unnamed.GetLoadState(), TAsset::NotLoaded);
}

TEST_F(TQ3dFileTest, FilesOverTheLimitAreRefusedFromTheirLength)
{
    Asset("huge.q3d", "");
    // Resizing makes the file one byte too long without the test having to build that much content
    // in memory.
    std::filesystem::resize_file(m_folder / "assets/huge.q3d", MaxQ3dFileBytes + 1);
    BuildFileIndex();
    const std::shared_ptr<TQ3dFile> file = LoadedFile("huge.q3d");
    EXPECT_EQ(file->GetLoadState(), TAsset::LoadFailed);
    EXPECT_TRUE(Logged("TQ3dFile : huge.q3d is larger than the 64 MiB a scene file may hold"));
}

TEST_F(TQ3dFileTest, AFileOfEmptyRecordsIsRefusedWithALogLine)
{
    // One mesh holding two-byte empty vertices, 4 MiB of them.
    std::string mesh = WireBytes::Nested(1, "m");
    // 2 << 20 is 2097152 vertices. Each takes two bytes, a tag and a length of 0, which makes
    // 4194304 bytes, far below the file size limit. Parsing would turn each pair of bytes into a
    // whole message object, so the length alone does not bound the memory needed.
    for (int i = 0; i < (2 << 20); ++i)
        mesh += WireBytes::Nested(2, "");
    Asset("empty.q3d", WireBytes::Nested(3, mesh));
    BuildFileIndex();
    const std::shared_ptr<TQ3dFile> file = LoadedFile("empty.q3d");
    EXPECT_EQ(file->GetLoadState(), TAsset::LoadFailed);
    // These vertices also lack their required position, so the exact text matters: it shows that
    // the record limit refused the file.
    EXPECT_TRUE(Logged("TQ3dFile : empty.q3d holds more records than a scene file of its size can; refused"));
}

// Skinned scenes of coloured, textured vertices as the writer makes them, 1 MB and 3 MB.
TEST_F(TQ3dFileTest, LargeSkinnedScenesLoad)
{
    // The counterpart of the record limit: real scenes with many vertices must stay under it.
    // 60000 also stays below the 65535 vertices a mesh may have.
    for (const int vertices : {20000, 60000})
    {
        WriteScene("models/strip.q3d", TestScenes::ColouredStripScene(vertices));
        const std::shared_ptr<TQ3dFile> file = LoadedFile("models/strip.q3d");
        ASSERT_EQ(file->GetLoadState(), TAsset::Loaded) << vertices;
        const auto skin = std::static_pointer_cast<TSkinMesh>(file->FindMesh("ColouredStrip"));
        // The cast passes a null pointer through, so a mesh that was not found is caught here.
        ASSERT_TRUE(skin) << vertices;
        EXPECT_EQ(skin->GetVertexCount(), vertices);
        EXPECT_TRUE(file->FindModel("Arm")) << vertices;
    }
}

TEST_F(TQ3dFileTest, CamerasKeepTheirMatrixAsStored)
{
    HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    // Only the name is set, so the loaded camera shows what a missing matrix becomes: 16 zeros,
    // not an identity.
    scene.add_cameras()->set_name("Bare");
    WriteScene("cams.q3d", scene);
    const std::shared_ptr<TQ3dFile> file = LoadedFile("cams.q3d");

    const std::shared_ptr<TCamera> bare = file->FindCamera("Bare");
    ASSERT_TRUE(bare);
    for (const auto& row : bare->GetMatrix().m)
        for (const float value : row)
            EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(bare->IsKindOf(TCameraImpl::ClassId()));
    EXPECT_TRUE(bare->IsKindOf(TAsset::ClassId()));

    const std::shared_ptr<TCamera> camera = file->FindCamera("Camera");
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->GetMatrix().m[3][2], 5.0f);
    HvProtoBuf::Camera saved;
    camera->SaveToMessage(saved);
    // Comparing the serialized bytes covers each stored field, including which ones are present.
    EXPECT_EQ(saved.SerializeAsString(), scene.cameras(0).SerializeAsString());
    const std::shared_ptr<TCameraImpl> again = TCameraImpl::CreateFromMessage("x", saved);
    EXPECT_EQ(again->GetName(), camera->GetName());
    // Compares the bits of the 16 floats, which is stricter than ==, since 0 and -0 would differ.
    EXPECT_EQ(std::memcmp(again->GetMatrix().m, camera->GetMatrix().m, sizeof(TMat4::m)), 0);
}

TEST(ContainerNamesTest, BaseNames)
{
    // The ending is cut together with what follows it, such as ?opt or <Box>. Case counts, so .Q3D
    // stays, and an ending inside a folder name is left alone. Order counts too: a.q3d.dae loses
    // both endings, but a.dae.q3d loses only the last.
    const std::pair<const char*, const char*> cases[] = {
        {"models/house.dae", "models/house"},
        {"a.q3d.dae", "a"},
        {"dir/a.dae?opt", "dir/a"},
        {"dir/a", "dir/a"},
        {"m.q3d<Box>", "m"},
        {"x.dae/y.q3d?a<b", "x.dae/y"},
        {"scene.Q3D", "scene.Q3D"},
        {"a.dae.q3d", "a.dae"},
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(ContainerBaseName(file), TString(base)) << file;
    EXPECT_EQ(SubAssetName("models/house", "Box01"), TString("models/house<Box01>"));
}

} // namespace
} // namespace HV50

/*
 * Builds meshes and skins from protobuf messages, or straight from vertex lists, and checks what
 * is kept, computed, refused and published. Helpers make small messages, CreateFromMessage turns
 * them into objects, and the results are read through the getters, the asset manager, the log or a
 * message saved again. The asset name is the base name given to CreateFromMessage with the
 * message's own name in angle brackets, so a refused object can be looked up to show that it was
 * not published.
 */
#include "core/model3d/TMeshImpl.h"

#include "core/model3d/TSkinMesh.h"
#include "tests/core/model3d/Model3dTestSupport.h"
#include "tools/modelgen/TestScenes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Sets the position alone. The normal stays absent in the message, which is what makes the mesh
// compute one.
void AddVertex(HvProtoBuf::Mesh& mesh, float x, float y, float z)
{
    HvProtoBuf::Vec3& position = *mesh.add_vertices()->mutable_position();
    position.set_x(x);
    position.set_y(y);
    position.set_z(z);
}

// The vertices lie in a row on the x axis, so triangles over them have no area. That suits the
// tests about counts and indices, while the normal tests add their own positions.
HvProtoBuf::Mesh MeshOf(int vertexCount, std::initializer_list<unsigned> indices)
{
    HvProtoBuf::Mesh mesh;
    mesh.set_name("m");
    for (int i = 0; i < vertexCount; ++i)
        AddVertex(mesh, static_cast<float>(i), 0, 0);
    for (const unsigned index : indices)
        mesh.add_indices(index);
    return mesh;
}

using TMeshImplTest = Model3dTest;

TEST_F(TMeshImplTest, IndicesKeepTheirLow16BitsAndMustAddressAVertex)
{
    // 70000 - 65536 = 4464, which is the last valid index of 4465 vertices.
    const std::shared_ptr<TMeshImpl> built =
        TMeshImpl::CreateFromMessage("base", MeshOf(4465, {0, 70000, 1}));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetIndexList(), (std::vector<std::uint16_t>{0, 4464, 1}));
    EXPECT_EQ(m_manager->FindAsset("base<m>"), built);

    // With one vertex fewer the same cut index is just out of range. The range check works on the
    // 16-bit value, as the logged 4464 shows.
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("other", MeshOf(4464, {0, 70000})));
    EXPECT_TRUE(Logged("TMeshImpl : other<m> uses vertex 4464 of 4464"));
    EXPECT_FALSE(m_manager->FindAsset("other<m>"));
}

TEST_F(TMeshImplTest, RefusedMessagesPublishNothing)
{
    HvProtoBuf::Mesh unknownType = MeshOf(3, {0, 1, 2});
    unknownType.set_vertex_type(HvProtoBuf::VERTEX_TYPE_3);
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("a", unknownType));
    EXPECT_TRUE(Logged("TMeshImpl : Attempt to create a mesh with unknown vertex type 3"));
    EXPECT_FALSE(m_manager->FindAsset("a<m>"));

    ClearFileIndex();
    // Copied after the index is cleared, so only the call below could make the two texts differ.
    const std::string before = LogText();
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("b", MeshOf(0, {})));
    EXPECT_EQ(LogText(), before); // no vertices: silently nothing

    // 65535 vertices are the most a mesh may have, which makes 65534 the highest usable index.
    // Both sides of that limit are tried.
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("c", MeshOf(65536, {0})));
    EXPECT_TRUE(Logged("TMeshImpl : c<m> has 65536 vertices, more than 65535"));
    EXPECT_TRUE(TMeshImpl::CreateFromMessage("d", MeshOf(65535, {65534})));
}

TEST_F(TMeshImplTest, MissingNormalsComeFromTheTrianglesOnly)
{
    // A list of two triangles over 0..3; vertex 1 has its own normal, vertex 4 is unused.
    HvProtoBuf::Mesh mesh = MeshOf(0, {0, 1, 2, 2, 1, 3});
    // Vertices 0, 1 and 2 give (0,1,0) x (1,0,0) = (0,0,-1), and the second triangle 2, 1, 3 faces
    // the same way.
    AddVertex(mesh, 0, 0, 0);
    AddVertex(mesh, 0, 1, 0);
    AddVertex(mesh, 1, 0, 0);
    AddVertex(mesh, 1, 1, 0);
    AddVertex(mesh, 5, 5, 5);
    // A normal given in the message is kept, although both triangles touch this vertex.
    mesh.mutable_vertices(1)->mutable_normal()->set_x(1);
    mesh.mutable_vertices(1)->mutable_normal()->set_y(0);
    mesh.mutable_vertices(1)->mutable_normal()->set_z(0);
    const std::shared_ptr<TMeshImpl> built = TMeshImpl::CreateFromMessage("n", mesh);
    ASSERT_TRUE(built);
    const TNormalVertex* vertices = built->GetNormalVertices();
    EXPECT_EQ(vertices[0].normal, TVec3(0, 0, -1));
    EXPECT_EQ(vertices[1].normal, TVec3(1, 0, 0));
    EXPECT_EQ(vertices[2].normal, TVec3(0, 0, -1)); // two faces, summed and normalised
    EXPECT_EQ(vertices[3].normal, TVec3(0, 0, -1));
    // No triangle adds to this vertex, so its sum stays zero and must come through normalising as
    // zero.
    EXPECT_EQ(vertices[4].normal, TVec3(0, 0, 0));
}

TEST_F(TMeshImplTest, StripTrianglesKeepOneVertexOrderAndFansShareTheFirst)
{
    // The same four corners serve three meshes. The last constructor argument decides how the
    // indices are grouped into faces, and the normals show which grouping was used.
    const std::vector<TNormalVertex> square = {
        {{0, 0, 0}, {}, 0, 0}, {{0, 1, 0}, {}, 0, 0}, {{1, 0, 0}, {}, 0, 0}, {{1, 1, 0}, {}, 0, 0}};
    // Strip (0,1,2), (1,2,3): the second face points the other way, so 1 and 2 cancel out.
    const TMeshImpl strip("strip", square, {0, 1, 2, 3}, 5);
    TMeshImpl& stripMesh = const_cast<TMeshImpl&>(strip);
    EXPECT_EQ(stripMesh.GetNormalVertices()[0].normal, TVec3(0, 0, -1));
    // Vertices 1 and 2 belong to both faces, so (0,0,-1) + (0,0,1) leaves zero, while vertices 0
    // and 3 keep the normal of their single face.
    EXPECT_EQ(stripMesh.GetNormalVertices()[1].normal, TVec3(0, 0, 0));
    EXPECT_EQ(stripMesh.GetNormalVertices()[2].normal, TVec3(0, 0, 0));
    EXPECT_EQ(stripMesh.GetNormalVertices()[3].normal, TVec3(0, 0, 1));

    // Fan (0,1,3), (0,3,2): both faces point the same way.
    TMeshImpl fan("fan", square, {0, 1, 3, 2}, 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fan.GetNormalVertices()[i].normal, TVec3(0, 0, -1)) << i;

    // Lines form no triangles.
    TMeshImpl lines("lines", square, {0, 1, 2, 3}, 2);
    EXPECT_EQ(lines.GetNormalVertices()[0].normal, TVec3(0, 0, 0));
}

TEST_F(TMeshImplTest, BothVertexKindsRoundTrip)
{
    // The two saved messages are compared with each other and not with the original, because
    // building can add data, such as computed normals, that the original lacks.
    for (const HvProtoBuf::Mesh& original : {TestScenes::ColouredCubeMesh("c"), TestScenes::LitCubeMesh("l")})
    {
        const std::shared_ptr<TMeshImpl> built = TMeshImpl::CreateFromMessage("r", original);
        ASSERT_TRUE(built);
        HvProtoBuf::Mesh saved;
        built->SaveToMessage(saved);
        const std::shared_ptr<TMeshImpl> again = TMeshImpl::CreateFromMessage("r2", saved);
        ASSERT_TRUE(again);
        HvProtoBuf::Mesh savedAgain;
        again->SaveToMessage(savedAgain);
        EXPECT_EQ(saved.SerializeAsString(), savedAgain.SerializeAsString());
        EXPECT_EQ(saved.vertex_type(), original.vertex_type());
        EXPECT_EQ(saved.primitive_type(), HvProtoBuf::PRIMITIVE_TRIANGLE_LIST);
        EXPECT_EQ(saved.indices_size(), 36);
        // A cube has 6 faces of 4 corners. Corners are not shared between faces, so each face can
        // have its own normal.
        ASSERT_EQ(saved.vertices_size(), 24);
        const bool coloured = original.vertex_type() == HvProtoBuf::VERTEX_COLOR_UV;
        EXPECT_EQ(saved.vertices(0).has_color(), coloured);
        EXPECT_EQ(saved.vertices(0).has_normal(), !coloured);
        EXPECT_TRUE(saved.vertices(0).has_uv());
        if (coloured)
            EXPECT_EQ(saved.vertices(0).color().argb(), original.vertices(0).color().argb());
        else // the computed face normal was saved
            EXPECT_EQ(saved.vertices(0).normal().x(), TestScenes::CubeFaceNormals[0][0]);
    }
}

TEST_F(TMeshImplTest, VertexFieldsOfTheOtherKindAreIgnored)
{
    // The message leaves the vertex type unset, which builds normal vertices. The colour set below
    // is present but must have no effect.
    HvProtoBuf::Mesh mesh = MeshOf(1, {0});
    HvProtoBuf::Vertex& vertex = *mesh.mutable_vertices(0);
    vertex.mutable_color()->set_argb(0xFF123456u);
    vertex.mutable_normal()->set_x(0);
    vertex.mutable_normal()->set_y(1);
    vertex.mutable_normal()->set_z(0);
    const std::shared_ptr<TMeshImpl> normal = TMeshImpl::CreateFromMessage("k", mesh);
    ASSERT_TRUE(normal && normal->GetNormalVertices());
    EXPECT_FALSE(normal->GetColorVertices());
    EXPECT_EQ(normal->GetNormalVertices()[0].normal, TVec3(0, 1, 0));
    // The message has no texture coordinates, so they read as 0.
    EXPECT_EQ(normal->GetNormalVertices()[0].u, 0.0f);

    mesh.set_vertex_type(HvProtoBuf::VERTEX_COLOR_UV);
    // This is the same message under the same name as before. The result must follow the new
    // vertex type and not repeat the earlier mesh.
    const std::shared_ptr<TMeshImpl> coloured = TMeshImpl::CreateFromMessage("k", mesh);
    ASSERT_TRUE(coloured && coloured->GetColorVertices());
    EXPECT_FALSE(coloured->GetNormalVertices());
    EXPECT_EQ(coloured->GetColorVertices()[0].colour.argb, 0xFF123456u);
}

// One skin message per case: the influences it keeps, read back through saving.
TEST_F(TMeshImplTest, SkinDataIsClampedToWhatTheMeshCanUse)
{
    // A pair holds the bone indices and the weights of one vertex. The two lists may differ in
    // length, since that is one of the faults tried.
    struct TCase
    {
        const char* what;
        std::vector<std::pair<std::vector<unsigned>, std::vector<float>>> entries;
        int jointNames;
        int matrices;
        // What saving must give back, one pair for each of the two mesh vertices.
        std::vector<std::pair<std::vector<unsigned>, std::vector<float>>> kept;
        int joints;
    };
    // Influences are cut to the first four in stored order, without merging repeated joints or
    // rescaling: five weights of 0.2 leave four that sum to 0.8. A list also ends at the first
    // missing or zero weight. A vertex without an entry gets joint 65535 with weight 1, and the
    // joint count is the smaller of names and matrices, so 3 and 2 give 2.
    const TCase cases[] = {
        {"five influences",
         {{{0, 1, 0, 1, 0}, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}}, {{0}, {1}}},
         2,
         2,
         {{{0, 1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}}, {{0}, {1}}},
         2},
        {"missing weight", {{{0, 1}, {0.3f}}, {{1}, {1}}}, 2, 2, {{{0}, {0.3f}}, {{1}, {1}}}, 2},
        {"zero weight ends",
         {{{0, 1, 1}, {0.5f, 0, 0.5f}}, {{1}, {1}}},
         2,
         2,
         {{{0}, {0.5f}}, {{1}, {1}}},
         2},
        {"missing entry", {{{1}, {1}}}, 2, 2, {{{1}, {1}}, {{65535}, {1}}}, 2},
        {"extra entry", {{{1}, {1}}, {{0}, {1}}, {{0}, {1}}}, 2, 2, {{{1}, {1}}, {{0}, {1}}}, 2},
        {"more names", {{{0}, {1}}, {{0}, {1}}}, 3, 2, {{{0}, {1}}, {{0}, {1}}}, 2},
        {"more matrices", {{{0}, {1}}, {{0}, {1}}}, 1, 2, {{{0}, {1}}, {{0}, {1}}}, 1},
    };
    for (const TCase& test : cases)
    {
        HvProtoBuf::Skin message;
        message.set_name("s");
        *message.mutable_mesh() = MeshOf(2, {0, 1});
        for (const auto& [indices, weights] : test.entries)
        {
            // The indices and weights go into separate repeated fields, so nothing in the message
            // itself keeps them the same length.
            HvProtoBuf::Skin::VertexSkinData& entry = *message.add_vertex_weights();
            for (const unsigned index : indices)
                entry.add_bone_indices(index);
            for (const float weight : weights)
                entry.add_weights(weight);
        }
        for (int j = 0; j < test.jointNames; ++j)
            message.add_joints("j" + std::to_string(j));
        // The matrices are left empty, because the cases look only at how many are kept.
        for (int j = 0; j < test.matrices; ++j)
            message.add_inverse_bind_matrices();
        const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("skin", message);
        ASSERT_TRUE(skin) << test.what;
        HvProtoBuf::Skin saved;
        skin->SaveSkinToMessage(saved);
        ASSERT_EQ(saved.vertex_weights_size(), static_cast<int>(test.kept.size())) << test.what;
        for (size_t v = 0; v < test.kept.size(); ++v)
        {
            const auto& entry = saved.vertex_weights(static_cast<int>(v));
            // Saving writes just the influences in use, so the lists are compared whole and unused
            // slots would show as extra numbers.
            EXPECT_EQ(std::vector<unsigned>(entry.bone_indices().begin(), entry.bone_indices().end()),
                      test.kept[v].first)
                << test.what << " vertex " << v;
            // Exact comparison works because the weights pass through unchanged; any normalising
            // would show up here.
            EXPECT_EQ(std::vector<float>(entry.weights().begin(), entry.weights().end()), test.kept[v].second)
                << test.what << " vertex " << v;
        }
        EXPECT_EQ(saved.joints_size(), test.joints) << test.what;
        // Names and matrices are cut to the same length, so a saved skin has one matrix for each
        // joint name.
        EXPECT_EQ(saved.inverse_bind_matrices_size(), test.joints) << test.what;
        EXPECT_EQ(skin->GetJoints().size(), static_cast<size_t>(test.joints)) << test.what;
    }
}

TEST_F(TMeshImplTest, SkinPublishesItselfAndItsMeshOrNothing)
{
    const HvProtoBuf::Q3dFile scene = TestScenes::BendStripScene();
    const HvProtoBuf::Skin& strip = scene.skins(0);
    const std::shared_ptr<TSkinMesh> skin = TSkinMesh::CreateFromMessage("models/arm", strip);
    ASSERT_TRUE(skin);
    EXPECT_EQ(m_manager->FindAsset("models/arm<Strip>"), skin);
    EXPECT_EQ(m_manager->FindAsset("models/arm<StripMesh>"), skin->GetInnerMesh());
    EXPECT_TRUE(skin->IsKindOf(TSkinMesh::ClassId()));
    EXPECT_TRUE(skin->IsKindOf(TMesh::ClassId()));
    // The inner mesh is a plain mesh of its own, so code that finds it by name must not treat it
    // as a skin.
    EXPECT_FALSE(skin->GetInnerMesh()->IsKindOf(TSkinMesh::ClassId()));

    HvProtoBuf::Skin refused = strip;
    refused.set_name("Bad");
    // The added index addresses no vertex of the strip, so the inner mesh is refused and the skin
    // with it.
    refused.mutable_mesh()->add_indices(99);
    EXPECT_FALSE(TSkinMesh::CreateFromMessage("models/arm", refused));
    EXPECT_TRUE(Logged("TSkinMesh : models/arm<Bad> has no usable mesh"));
    // The inner mesh's name is not checked here, since the first skin was built with a mesh of
    // that name under the same base.
    EXPECT_FALSE(m_manager->FindAsset("models/arm<Bad>"));
}

} // namespace
} // namespace HV50

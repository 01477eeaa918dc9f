#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkinMesh.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A triangle geometry "g" (positions 0, 1, 2, with two normals so position 0 makes two vertices)
// and a controller "skin" over it with eight joints.
std::string SkinDocument(const std::string& weights, const std::string& vcount, const std::string& v,
                         const std::string& asset = "", const std::string& inverseBind0 = kIdentity)
{
    const std::string normals = DaeFloatSource("g-nrm", "0 0 1 0 1 0", 2, 3, DaeParams("XYZ"));
    const std::string triangles = "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" "
                                  "offset=\"0\"/><input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/>"
                                  "<p>0 0 1 0 2 0 0 1 1 0 2 0</p></triangles>";
    std::string matrices = inverseBind0;
    for (int j = 1; j < 8; ++j)
        matrices += std::string(" ") + kIdentity;
    const int weightCount = static_cast<int>(ParseDaeFloats(weights, 1000).size());
    return DaeDocument(
        asset + "<library_geometries>" + DaeGeometry("g", "0 0 0 1 0 0 0 1 0", 3, normals, triangles) +
        "</library_geometries><library_controllers><controller id=\"skin\"><skin source=\"#g\">"
        "<bind_shape_matrix>" +
        kIdentity +
        "</bind_shape_matrix>"
        "<source id=\"j\"><Name_array id=\"j-a\" count=\"8\">J0 J1 J2 J3 J4 J5 J6 "
        "a_joint_name_longer_than_thirty_one_chars</Name_array><technique_common><accessor source=\"#j-a\" "
        "count=\"8\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>" +
        DaeFloatSource("ibm", matrices, 8, 16, "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
        DaeFloatSource("w", weights, weightCount, 1, DaeParams("W")) +
        "<joints><input semantic=\"JOINT\" source=\"#j\"/><input semantic=\"INV_BIND_MATRIX\" "
        "source=\"#ibm\"/>"
        "</joints><vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#j\" offset=\"0\"/>"
        "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>" +
        vcount + "</vcount><v>" + v + "</v></vertex_weights></skin></controller></library_controllers>");
}

class TDaeReaderSkinTest : public DaeReaderTest
{
protected:
    std::shared_ptr<TSkinMesh> ReadSkin(const std::string& document)
    {
        Read(document);
        TDaeMeshRecords records;
        if (!m_reader->GetControllerRecords("skin", "Skeleton", records) || records.size() != 1)
            return nullptr;
        EXPECT_EQ(records[0].skeletonName, TString("Skeleton"));
        return std::dynamic_pointer_cast<TSkinMesh>(records[0].mesh);
    }
};

void ExpectEntry(const TSkinVertex& entry, std::vector<int> joints, std::vector<float> weights)
{
    for (int s = 0; s < TSkinVertex::MaxInfluences; ++s)
    {
        EXPECT_EQ(entry.joints[s], static_cast<std::uint16_t>(joints[s])) << "slot " << s;
        EXPECT_NEAR(entry.weights[s], weights[s], 1e-6) << "slot " << s;
    }
}

TEST_F(TDaeReaderSkinTest, InfluencesAreSortedCutToFourAndNormalised)
{
    // Position 0: (2, 0.2) (5, 0.5) (1, 0.3); position 1: six influences; position 2: equal weights
    // on joints 3 and 7.
    const char* weights = "0.2 0.5 0.3 0.1 0.2 0.3 0.4 0.05 0.6";
    const auto skin =
        ReadSkin(SkinDocument(weights, "3 6 2", "2 0 5 1 1 2  0 3 1 4 2 5 3 6 4 7 5 8  3 1 7 1"));
    ASSERT_TRUE(skin);
    EXPECT_TRUE(m_reader->Succeeded());
    EXPECT_EQ(skin->GetName(), TString("skin"));
    // Registered under the controller's id, as its geometry is under its own.
    EXPECT_EQ(m_manager->FindAsset("skin"), skin);
    EXPECT_TRUE(m_manager->FindAsset("g"));
    ASSERT_EQ(skin->GetVertexCount(), 4);
    // The vertices in making order: position 0, 1, 2, then position 0 with the second normal.
    // Reach the entries through the saved message: they are the skin's own influences.
    HvProtoBuf::Skin saved;
    skin->SaveSkinToMessage(saved);
    ASSERT_EQ(saved.vertex_weights_size(), 4);
    std::vector<TSkinVertex> entries;
    for (const auto& data : saved.vertex_weights())
        entries.push_back(SkinVertexFromMessage(data));
    ExpectEntry(entries[0], {5, 1, 2, -1}, {0.5f, 0.3f, 0.2f, 0.0f});
    // The split position keeps the same entry on both its vertices.
    ExpectEntry(entries[3], {5, 1, 2, -1}, {0.5f, 0.3f, 0.2f, 0.0f});
    // The four heaviest of 0.6 0.4 0.3 0.2 0.1 0.05, over their sum 1.5.
    ExpectEntry(entries[1], {5, 3, 2, 1}, {0.6f / 1.5f, 0.4f / 1.5f, 0.3f / 1.5f, 0.2f / 1.5f});
    // Equal weights: the higher joint first.
    ExpectEntry(entries[2], {7, 3, -1, -1}, {0.5f, 0.5f, 0.0f, 0.0f});

    // Joint names are whole; a second request copies the records without building again.
    ASSERT_EQ(saved.joints_size(), 8);
    EXPECT_EQ(saved.joints(7), "a_joint_name_longer_than_thirty_one_chars");
    TDaeMeshRecords again;
    ASSERT_TRUE(m_reader->GetControllerRecords("skin", "Other", again));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].mesh.get(), skin.get());
    EXPECT_EQ(again[0].skeletonName, TString("Other"));
    EXPECT_EQ(Meshes().size(), 2u);
    EXPECT_FALSE(m_reader->GetControllerRecords("missing", "Skeleton", again));
}

TEST_F(TDaeReaderSkinTest, VerticesWithoutWeightKeepTheBindPose)
{
    // Position 0 has no influence, position 1 only weights of 0, position 2 one influence.
    const auto skin = ReadSkin(SkinDocument("0 1", "0 2 1", "1 0 2 0 3 1"));
    ASSERT_TRUE(skin);
    HvProtoBuf::Skin saved;
    skin->SaveSkinToMessage(saved);
    ASSERT_EQ(saved.vertex_weights_size(), 4);
    ExpectEntry(SkinVertexFromMessage(saved.vertex_weights(0)), {-1, -1, -1, -1}, {1, 0, 0, 0});
    ExpectEntry(SkinVertexFromMessage(saved.vertex_weights(1)), {-1, -1, -1, -1}, {1, 0, 0, 0});
    ExpectEntry(SkinVertexFromMessage(saved.vertex_weights(2)), {3, -1, -1, -1}, {1, 0, 0, 0});
}

TEST_F(TDaeReaderSkinTest, TheUnitScalesTheInverseBindTranslation)
{
    const auto skin =
        ReadSkin(SkinDocument("1", "1 1 1", "0 0 0 0 0 0", "<asset><unit meter=\"0.01\"/></asset>",
                              "1 0 0 100 0 1 0 0 0 0 1 0 0 0 0 1"));
    ASSERT_TRUE(skin);
    const TMat4& inverseBind = skin->GetJoints()[0].inverseBind;
    EXPECT_NEAR(inverseBind.m[0][3], 1.0f, 1e-6);
    EXPECT_NEAR(inverseBind.m[1][3], 0.0f, 1e-6);
    EXPECT_NEAR(inverseBind.m[0][0], 1.0f, 1e-6);
    // The positions are scaled alike.
    EXPECT_NEAR(skin->GetInnerMesh()->GetNormalVertices()[1].position.x, 0.01f, 1e-7);
}

TEST_F(TDaeReaderSkinTest, BrokenWeightListsRefuseTheSkin)
{
    struct Case
    {
        const char* vcount;
        const char* v;
        const char* logged;
    };
    const Case cases[] = {
        {"1 -1 1", "0 0 0 0", "lie outside v"},
        {"1 1 5", "0 0 0 0 0 0", "lie outside v"},
        {"1 1 2000000000", "0 0", "lie outside v"},
    };
    for (const Case& c : cases)
    {
        const std::size_t logged = LogText().size();
        EXPECT_FALSE(ReadSkin(SkinDocument("1", c.vcount, c.v))) << c.vcount;
        EXPECT_NE(LogText().substr(logged).find(c.logged), std::string::npos) << c.vcount;
    }
    // A weight index past the weights reads 0: the vertex keeps its bind pose.
    const auto skin = ReadSkin(SkinDocument("1", "1 1 1", "0 7 1 9999 2 0"));
    ASSERT_TRUE(skin);
    HvProtoBuf::Skin saved;
    skin->SaveSkinToMessage(saved);
    ExpectEntry(SkinVertexFromMessage(saved.vertex_weights(0)), {-1, -1, -1, -1}, {1, 0, 0, 0});
    ExpectEntry(SkinVertexFromMessage(saved.vertex_weights(2)), {2, -1, -1, -1}, {1, 0, 0, 0});

    // A controller without a skin, or over a geometry without meshes, builds nothing.
    Read(
        DaeDocument("<library_controllers><controller id=\"a\"/><controller id=\"b\"><skin source=\"#none\"/>"
                    "</controller></library_controllers>"));
    TDaeMeshRecords records;
    EXPECT_FALSE(m_reader->GetControllerRecords("a", "", records));
    EXPECT_FALSE(m_reader->GetControllerRecords("b", "", records));
    EXPECT_TRUE(records.empty());
}

} // namespace
} // namespace HV50

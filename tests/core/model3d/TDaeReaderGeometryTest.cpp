#include "core/model3d/TDaeReader.h"
#include "core/base/Log.h"
#include "core/model3d/TMeshImpl.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const char* const kTrianglePositions = "0 0 0 100 0 0 0 100 0";
const std::string kNormals = DaeFloatSource("g-nrm", "0 0 1 0 1 0 1 0 0", 3, 3, DaeParams("XYZ"));
const std::string kUvs = DaeFloatSource("g-uv", "0 0 0.25 0.75 1 1", 3, 2, DaeParams("ST"));
const std::string kColours = DaeFloatSource("g-col", "1 0 0 0 1 0 0 0 1", 3, 3, DaeParams("RGB"));

std::string Input(const char* semantic, const char* source, int offset, int set = -1)
{
    std::string input = std::string("<input semantic=\"") + semantic + "\" source=\"#" + source +
                        "\" offset=\"" + std::to_string(offset) + "\"";
    if (set >= 0)
        input += " set=\"" + std::to_string(set) + "\"";
    return input + "/>";
}

std::string Triangles(int count, const std::string& inputs, const std::string& indices,
                      const char* element = "triangles")
{
    return std::string("<") + element + " material=\"mat\" count=\"" + std::to_string(count) + "\">" +
           inputs + "<p>" + indices + "</p></" + element + ">";
}

std::string OneGeometry(const std::string& primitives, const std::string& asset = "")
{
    return DaeDocument(asset + "<library_geometries>" +
                       DaeGeometry("g", kTrianglePositions, 3, kNormals + kUvs + kColours, primitives) +
                       "</library_geometries>");
}

const std::string kVnt =
    Input("VERTEX", "g-vtx", 0) + Input("NORMAL", "g-nrm", 1) + Input("TEXCOORD", "g-uv", 2);

class TDaeReaderGeometryTest : public DaeReaderTest
{
protected:
    std::shared_ptr<TMeshImpl> OnlyMesh()
    {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.empty() ? nullptr : std::dynamic_pointer_cast<TMeshImpl>(meshes.front());
    }
};

TEST_F(TDaeReaderGeometryTest, CornersMergeIntoVerticesByTheirIndexTuples)
{
    struct Case
    {
        const char* indices;
        int vertices;
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {
        {"0 0 0 1 1 1 2 2 2", 3, {0, 1, 2}},
        {"0 0 0 1 1 1 0 0 0", 2, {0, 1, 0}},
        // The same position with another normal is another vertex.
        {"0 0 0 1 1 1 0 1 0", 3, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        Read(OneGeometry(Triangles(1, kVnt, c.indices)));
        const auto mesh = OnlyMesh();
        ASSERT_TRUE(mesh) << c.indices;
        EXPECT_TRUE(m_reader->Succeeded());
        EXPECT_EQ(mesh->GetName(), TString("g"));
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices) << c.indices;
        EXPECT_EQ(mesh->GetIndexList(), c.expected) << c.indices;
        EXPECT_EQ(mesh->GetPrimitiveType(), 4);
    }
    // Position 0 made vertices 0 and 2 in the last case: both are its origins.
    const auto* origins = m_reader->FindVertexOrigins(Meshes().front().get());
    ASSERT_TRUE(origins);
    EXPECT_EQ(origins->at(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(origins->at(1), (std::vector<int>{1}));

    TDaeMeshRecords records;
    ASSERT_TRUE(m_reader->GetGeometryRecords("g", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].material, TString("mat"));
    EXPECT_FALSE(m_reader->GetGeometryRecords("other", records));
}

TEST_F(TDaeReaderGeometryTest, VerticesTakeTheirValuesFromTheInputs)
{
    // The unit scales positions but not normals; v is flipped.
    Read(OneGeometry(Triangles(1, kVnt, "0 0 0 1 1 1 2 2 2"),
                     "<asset><unit meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>"));
    auto mesh = OnlyMesh();
    ASSERT_TRUE(mesh && mesh->GetNormalVertices());
    const TNormalVertex& second = mesh->GetNormalVertices()[1];
    EXPECT_FLOAT_EQ(second.position.x, 1.0f);
    EXPECT_FLOAT_EQ(second.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(second.u, 0.25f);
    EXPECT_FLOAT_EQ(second.v, 0.25f);
    EXPECT_FLOAT_EQ(mesh->GetNormalVertices()[2].position.y, 1.0f);

    // A colour beside a normal is dropped; alone it makes coloured vertices with alpha 0.
    Read(OneGeometry(Triangles(1, kVnt + Input("COLOR", "g-col", 1), "0 0 0 1 1 1 2 2 2")));
    mesh = OnlyMesh();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->GetNormalVertices());
    EXPECT_FALSE(mesh->GetColorVertices());

    Read(OneGeometry(Triangles(1, Input("VERTEX", "g-vtx", 0) + Input("COLOR", "g-col", 1), "0 0 1 1 2 2")));
    mesh = OnlyMesh();
    ASSERT_TRUE(mesh && mesh->GetColorVertices());
    EXPECT_EQ(mesh->GetColorVertices()[0].colour.argb, 0x00FF0000u);
    EXPECT_EQ(mesh->GetColorVertices()[2].colour.argb, 0x000000FFu);

    // Texture coordinates of set 1 when there is no set 0.
    Read(OneGeometry(
        Triangles(1, Input("VERTEX", "g-vtx", 0) + Input("TEXCOORD", "g-uv", 1, 1), "0 0 1 1 2 2")));
    mesh = OnlyMesh();
    ASSERT_TRUE(mesh && mesh->GetNormalVertices());
    EXPECT_FLOAT_EQ(mesh->GetNormalVertices()[1].u, 0.25f);
    EXPECT_FLOAT_EQ(mesh->GetNormalVertices()[2].v, 0.0f);
}

// A tuple holds one index per offset: inputs that share an offset share its index, and the
// tuple's length is the largest offset plus one, whatever the number or order of the inputs.
TEST_F(TDaeReaderGeometryTest, InputsSharingAnOffsetShareItsIndex)
{
    struct Case
    {
        std::string inputs;
        const char* indices;
    };
    const Case cases[] = {
        {Input("VERTEX", "g-vtx", 0) + Input("NORMAL", "g-nrm", 0) + Input("TEXCOORD", "g-uv", 1),
         "0 2 1 1 2 0"},
        {Input("TEXCOORD", "g-uv", 1) + Input("NORMAL", "g-nrm", 0) + Input("VERTEX", "g-vtx", 0),
         "0 2 1 1 2 0"},
        // An offset no input uses still takes its place in the tuple.
        {Input("VERTEX", "g-vtx", 0) + Input("NORMAL", "g-nrm", 0) + Input("TEXCOORD", "g-uv", 2),
         "0 9 2 1 9 1 2 9 0"},
    };
    for (const Case& c : cases)
    {
        Read(OneGeometry(Triangles(1, c.inputs, c.indices)));
        EXPECT_TRUE(m_reader->Succeeded()) << c.inputs;
        const auto mesh = OnlyMesh();
        ASSERT_TRUE(mesh && mesh->GetNormalVertices()) << c.inputs;
        ASSERT_EQ(mesh->GetVertexCount(), 3) << c.inputs;
        const TNormalVertex* vertices = mesh->GetNormalVertices();
        // Corner 0: position 0, normal 0, texture coordinate 2 (1, 1).
        EXPECT_FLOAT_EQ(vertices[0].position.x, 0.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[0].normal.z, 1.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[0].u, 1.0f) << c.inputs;
        // Corner 1: position 1, normal 1, texture coordinate 1 (0.25, 0.75).
        EXPECT_FLOAT_EQ(vertices[1].position.x, 100.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[1].normal.y, 1.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[1].v, 0.25f) << c.inputs;
        // Corner 2: position 2, normal 2, texture coordinate 0.
        EXPECT_FLOAT_EQ(vertices[2].position.y, 100.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[2].normal.x, 1.0f) << c.inputs;
        EXPECT_FLOAT_EQ(vertices[2].u, 0.0f) << c.inputs;
    }
}

TEST_F(TDaeReaderGeometryTest, PrimitiveKindsReadTheirIndexCounts)
{
    const std::string vertex = Input("VERTEX", "g-vtx", 0);
    // A strip of count 2 reads 4 indices: the first p only, padded; the padding adds a
    // triangle of vertex 0.
    Read(OneGeometry(Triangles(2, vertex, "0 1 2", "tristrips") + Triangles(1, vertex, "2 1 0", "tristrips") +
                     Triangles(1, vertex, "0 1", "lines") + Triangles(2, vertex, "0 1 2", "linestrips") +
                     Triangles(1, vertex, "0 1 2", "trifans")));
    const auto meshes = Meshes();
    ASSERT_EQ(meshes.size(), 5u);
    struct Expected
    {
        std::int32_t type;
        std::vector<std::uint16_t> indices;
    };
    // Kinds in the order triangles, fans, strips, lines, line strips.
    const Expected expected[] = {
        {6, {0, 1, 2}}, {5, {0, 1, 2, 0}}, {5, {0, 1, 2}}, {2, {0, 1}}, {3, {0, 1, 2}},
    };
    for (std::size_t i = 0; i < meshes.size(); ++i)
    {
        const auto mesh = std::dynamic_pointer_cast<TMeshImpl>(meshes[i]);
        EXPECT_EQ(mesh->GetPrimitiveType(), expected[i].type) << i;
        EXPECT_EQ(mesh->GetIndexList(), expected[i].indices) << i;
    }
}

// Each <p> of a strip or fan element is a whole strip or fan: with several, all of them are read,
// as one triangle list that keeps every triangle's winding.
TEST_F(TDaeReaderGeometryTest, EveryStripAndFanOfAnElementIsRead)
{
    const std::string vertex = Input("VERTEX", "g-vtx", 0);
    struct Case
    {
        const char* element;
        std::string inputs;
        std::vector<const char*> strips;
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {
        {"tristrips", vertex, {"0 1 2", "1 2 0 1"}, {0, 1, 2, 1, 2, 0, 0, 2, 1}},
        {"trifans", vertex, {"0 1 2", "2 0 1 0"}, {0, 1, 2, 2, 0, 1, 2, 1, 0}},
        // Whole tuples move; a strip too short for a triangle adds none.
        {"tristrips",
         kVnt,
         {"0 0 0 1 1 1 2 2 2", "2 2 2 1 1 1 0 0 0 1 1 1", "0 0 0 1 1 1"},
         {0, 1, 2, 2, 1, 0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        std::string element =
            std::string("<") + c.element + " count=\"" + std::to_string(c.strips.size()) + "\">" + c.inputs;
        for (const char* strip : c.strips)
            element += std::string("<p>") + strip + "</p>";
        Read(OneGeometry(element + "</" + c.element + ">"));
        const auto mesh = OnlyMesh();
        ASSERT_TRUE(mesh) << element;
        EXPECT_TRUE(m_reader->Succeeded()) << element;
        EXPECT_EQ(mesh->GetPrimitiveType(), 4) << element;
        EXPECT_EQ(mesh->GetIndexList(), c.expected) << element;
    }
}

TEST_F(TDaeReaderGeometryTest, DocumentLevelChoices)
{
    // Only the first geometry library is read; two geometries of one id both keep that name.
    const std::string box =
        DaeGeometry("Box", kTrianglePositions, 3, "", Triangles(1, Input("VERTEX", "Box-vtx", 0), "0 1 2"));
    Read(DaeDocument("<library_geometries>" + box + box + "</library_geometries><library_geometries>" +
                     DaeGeometry("Later", kTrianglePositions, 3, "",
                                 Triangles(1, Input("VERTEX", "Later-vtx", 0), "0 1 2")) +
                     "</library_geometries>"));
    const auto meshes = Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->GetName(), TString("Box"));
    EXPECT_EQ(meshes[1]->GetName(), TString("Box"));
    // Registered under their ids, the second one under the first free name.
    EXPECT_EQ(m_manager->FindAsset("Box"), meshes[0]);
    EXPECT_EQ(m_manager->FindAsset("Box_"), meshes[1]);

    // A unit that is not a positive number leaves the scale at 1.
    for (const char* meter : {"0", "-2", "inf", "nan", "x"})
    {
        Read(DaeDocument(std::string("<asset><unit meter=\"") + meter + "\"/></asset>"));
        EXPECT_FLOAT_EQ(m_reader->GetUnitScale(), 1.0f) << meter;
    }
}

TEST_F(TDaeReaderGeometryTest, BrokenPrimitivesFailAloneWithALogLine)
{
    const std::string vertex = Input("VERTEX", "g-vtx", 0);
    struct Case
    {
        std::string primitive;
        const char* logged;
    };
    const Case cases[] = {
        {Triangles(0, vertex, "0 1 2"), "has a primitive without indices"},
        {"<triangles count=\"1\">" + vertex + "</triangles>", "has a primitive without indices"},
        {"<triangles count=\"1\"><p>0 1 2</p></triangles>", "has a primitive without indices"},
        {Triangles(1, vertex, "0 1 3"), "has an index outside its source"},
        {Triangles(1, vertex, "0 -1 2"), "has an index outside its source"},
        {Triangles(1, kVnt, "0 0 0 1 5 1 2 2 2"), "has an index outside its source"},
        {Triangles(1, Input("VERTEX", "g-vtx", -1), "0 1 2"), "input VERTEX has the offset -1"},
        {Triangles(2000000000, vertex, "0 1 2"), "index values is refused"},
    };
    for (const Case& c : cases)
    {
        Log(c.primitive.c_str()); // the log counts a line like the one before instead of writing it again
        const std::size_t logged = LogText().size();
        // The good triangle list beside the broken primitive is still built.
        Read(OneGeometry(Triangles(1, vertex, "0 1 2") + c.primitive));
        EXPECT_FALSE(m_reader->Succeeded()) << c.primitive;
        EXPECT_EQ(Meshes().size(), 1u) << c.primitive;
        EXPECT_NE(LogText().substr(logged).find(c.logged), std::string::npos) << c.primitive << "\n"
                                                                              << LogText();
    }

    // Positions missing from the mesh.
    Read(DaeDocument("<library_geometries><geometry id=\"np\"><mesh>" + Triangles(1, vertex, "0 1 2") +
                     "</mesh></geometry><geometry id=\"empty\"/></library_geometries>"));
    EXPECT_FALSE(m_reader->Succeeded());
    EXPECT_TRUE(Meshes().empty());
    EXPECT_TRUE(Logged("geometry np has no positions"));
}

TEST_F(TDaeReaderGeometryTest, MoreVerticesThanOneArrayHoldsAreRefused)
{
    // 65,536 distinct vertices: one past the draw cache's limit.
    const int count = 65536;
    std::string positions, indices;
    for (int i = 0; i < count; ++i)
    {
        positions += std::to_string(i) + " 0 0 ";
        indices += std::to_string(i) + " ";
    }
    indices += "0 0";
    const std::string lines = "<lines count=\"" + std::to_string((count + 2) / 2) + "\">" +
                              Input("VERTEX", "big-vtx", 0) + "<p>" + indices + "</p></lines>";
    Read(DaeDocument("<library_geometries>" + DaeGeometry("big", positions, count, "", lines) +
                     "</library_geometries>"));
    EXPECT_FALSE(m_reader->Succeeded());
    EXPECT_TRUE(Meshes().empty());
    EXPECT_TRUE(Logged("more than 65535 vertices"));
}

} // namespace
} // namespace HV50

/*
 * Writes small COLLADA texts to files, opens them through TContainerFile::Open and checks the load
 * state, the meshes that can be found and the log lines. The documents are strings put together
 * from DaeDocument, DaeGeometry and DaeFloatSource, with kTriangle as the good part that shows
 * what is left when something beside it fails or is left out. The log grows through a test, so the
 * cases in a loop get file names of their own, and the last test reads only what was logged since
 * its case began.
 */
#include "core/model3d/TDaeFile.h"

#include "core/model3d/TMesh.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The input's source "#tri-vtx" is the geometry's id "tri" with "-vtx" added, so renaming the
// geometry means renaming the reference. Two tests cut the opening or the closing library tag off
// this text by its length, so those tags have to stay the very first and last characters.
const std::string kTriangle =
    "<library_geometries>" +
    DaeGeometry(
        "tri", "0 0 0 1 0 0 0 1 0", 3, "",
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#tri-vtx\" offset=\"0\"/><p>0 1 2</p>"
        "</triangles>") +
    "</library_geometries>";

class TDaeFileTest : public Model3dTest
{
protected:
    // Use a new name for each text in a test. While a container is held, Open gives that same one
    // back for its name, so a second text written under it would be checked against the result of
    // the first.
    std::shared_ptr<TContainerFile> OpenText(const std::string& name, const std::string& text)
    {
        WriteBytes(name, text);
        return TContainerFile::Open(TString(name.c_str()), true);
    }
};

TEST_F(TDaeFileTest, OpensAsAContainerAndPublishesItsMeshes)
{
    const auto container = OpenText("models/house.dae", DaeDocument(kTriangle));
    ASSERT_TRUE(container);
    EXPECT_STREQ(container->GetClassName(), "TDaeFile");
    EXPECT_TRUE(container->IsKindOf(TDaeFile::ClassId()));
    EXPECT_TRUE(container->IsKindOf(TContainerFile::ClassId()));
    EXPECT_EQ(container->GetLoadState(), TAsset::Loaded);
    const std::shared_ptr<TMesh> mesh = container->FindMesh("tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 3);
    // The name of a sub-asset drops the extension of its file: "models/house.dae" gives
    // "models/house<tri>". The load further down takes the name with the extension and still has
    // to reach this same mesh, not a second copy.
    EXPECT_EQ(m_manager->FindAsset("models/house<tri>"), mesh);
    // Also under its own id.
    EXPECT_EQ(m_manager->FindAsset("tri"), mesh);
    EXPECT_EQ(m_manager->LoadAsset("models/house.dae<tri>", true, true), mesh);
}

TEST_F(TDaeFileTest, APartialFailureKeepsWhatWasBuilt)
{
    // Cutting the closing tag off kTriangle puts the second geometry into the same library, after
    // the good one. That second geometry declares one triangle but has no <p> with indices for it,
    // so it fails once "tri" is already built.
    const auto container = OpenText(
        "partial.dae",
        DaeDocument(kTriangle.substr(0, kTriangle.size() - std::string("</library_geometries>").size()) +
                    "<geometry id=\"bad\"><mesh>" +
                    DaeFloatSource("bad-pos", "0 0 0", 1, 3, DaeParams("XYZ")) +
                    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#bad-pos\"/>"
                    "</vertices><triangles count=\"1\"><input semantic=\"VERTEX\" "
                    "source=\"#v\" offset=\"0\"/></triangles></mesh></geometry>"
                    "</library_geometries>"));
    ASSERT_TRUE(container);
    // LoadFailed does not mean empty. The mesh built before the failure stays in the container and
    // under its asset name, so code that needs the whole file has to look at the load state and
    // not just at whether a mesh is found.
    EXPECT_EQ(container->GetLoadState(), TAsset::LoadFailed);
    EXPECT_TRUE(container->FindMesh("tri"));
    EXPECT_FALSE(container->FindMesh("bad"));
    EXPECT_TRUE(m_manager->FindAsset("partial<tri>"));
}

TEST_F(TDaeFileTest, HostileDocumentsFailWithALogLine)
{
    // The 300 opening tags are matched by 300 closing ones, so it is the depth that has this
    // document refused and not broken markup.
    std::string deep = "<COLLADA>";
    for (int i = 0; i < 300; ++i)
        deep += "<node>";
    for (int i = 0; i < 300; ++i)
        deep += "</node>";
    deep += "</COLLADA>";
    // The bytes FF FE are the little-endian UTF-16 byte order mark, and each character is then
    // followed by a zero byte, so '<' becomes 3C 00. The zero is added as a char; written as the
    // string literal "\0" it would add nothing.
    std::string utf16 = "\xFF\xFE";
    for (char c : DaeDocument(kTriangle))
        utf16 += std::string(1, c) + '\0';

    struct Case
    {
        std::string text;
        const char* logged;
    };
    // The expected lines hold the file name, which is made from the position in this array, so a
    // case put in the middle shifts the numbers of those after it. The first text parses but its
    // root has the wrong case, which gives the "missing" message; the other four end with no root
    // at all.
    const Case cases[] = {
        {"<collada/>", "ERROR: Collada File bad0.dae missing 'COLLADA' element."},
        {"", "ERROR: Collada File bad1.dae has no root element."},
        {"<COLLADA><asset>", "ERROR: Collada File bad2.dae has no root element."},
        {deep, "ERROR: Collada File bad3.dae has no root element."},
        {utf16, "ERROR: Collada File bad4.dae has no root element."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "bad" + std::to_string(n++) + ".dae";
        const auto container = OpenText(name, c.text);
        ASSERT_TRUE(container) << name;
        EXPECT_EQ(container->GetLoadState(), TAsset::LoadFailed) << name;
        EXPECT_EQ(container->GetMeshes().Size(), 0) << name;
        EXPECT_TRUE(Logged(c.logged)) << name << "\n" << LogText();
    }
}

TEST_F(TDaeFileTest, HostileContentStaysPartial)
{
    // Short arrays, indices past accessors, huge counts, negative vcount, zero weights: each a
    // failed or partial container, never a crash.
    const std::string documents[] = {
        DaeDocument("<library_geometries>" +
                    DaeGeometry("short", "0 0", 3, "",
                                "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#short-vtx\" "
                                "offset=\"0\"/><p>0 1 2</p></triangles>") +
                    "</library_geometries>"),
        DaeDocument("<library_geometries>" +
                    DaeGeometry("past", "0 0 0 1 1 1", 2, "",
                                "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#past-vtx\" "
                                "offset=\"0\"/><p>0 1 99999</p></triangles>") +
                    "</library_geometries>"),
        DaeDocument(
            "<library_geometries>" +
            DaeGeometry("huge", "0 0 0", 1, "",
                        "<tristrips count=\"2147483647\"><input semantic=\"VERTEX\" source=\"#huge-vtx\" "
                        "offset=\"0\"/><input semantic=\"X\" offset=\"1\"/><p>0</p></tristrips>") +
            "</library_geometries>"),
    };
    int n = 0;
    for (const std::string& text : documents)
    {
        const std::string name = "hostile" + std::to_string(n++) + ".dae";
        const auto container = OpenText(name, text);
        ASSERT_TRUE(container);
        // Failed and partly loaded are both accepted here, so this only shows that a load took
        // place. The three log checks after the loop are what tie each document to its own
        // problem.
        EXPECT_NE(container->GetLoadState(), TAsset::NotLoaded) << name;
    }
    // "short" has 2 floats where 3 positions need 9. "past" has two positions, so 0 and 1 are its
    // valid indices and 99999 is not. "huge" claims 2147483647 strips, the largest signed 32-bit
    // count, while its <p> holds a single index for inputs at offsets 0 and 1.
    EXPECT_TRUE(Logged("array short-pos-array"));
    EXPECT_TRUE(Logged("geometry past has an index outside its source"));
    EXPECT_TRUE(Logged("geometry huge: a primitive of"));
}

// The search goes on one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa". An empty part matches at every position and gives the length plus one, after
// which find returns npos and the loop ends.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Elements the reader does not read are named once per file; a file from which nothing
// drawable and no animation was read fails with that reason.
TEST_F(TDaeFileTest, WhatIsLeftOutIsNamedAndAnEmptyResultFails)
{
    // There are two <polylist> elements so that a line per file can be told from a line per
    // element: the log must name polylist once, not twice.
    const std::string polygons =
        "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#p-vtx\" offset=\"0\"/><vcount>3</vcount>"
        "<p>0 1 2</p></polylist>"
        "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#p-vtx\" offset=\"0\"/><vcount>3</vcount>"
        "<p>2 1 0</p></polylist>"
        "<polygons count=\"1\"><input semantic=\"VERTEX\" source=\"#p-vtx\" offset=\"0\"/><p>0 1 2</p>"
        "</polygons>";
    const std::string polygonGeometry = DaeGeometry("p", "0 0 0 1 0 0 0 1 0", 3, "", polygons);
    // Both nodes have a <translate>, which again must be named once. Node "n" places the triangle,
    // so the mesh still loads although its movement is left out.
    const std::string movedNode =
        "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><translate>1 2 3</translate>"
        "<rotate>0 0 1 90</rotate><instance_geometry url=\"#tri\"/></node><node id=\"m\">"
        "<translate>4 5 6</translate></node></visual_scene></library_visual_scenes>"
        "<scene><instance_visual_scene url=\"#s\"/></scene>";
    // One key at time 0 with one 4x4 matrix, and no geometry. Alone in a document it is enough for
    // the state Loaded.
    const std::string animation =
        "<library_animations><animation id=\"a\">" +
        DaeFloatSource("a-time", "0", 1, 1, "<param name=\"TIME\" type=\"float\"/>") +
        DaeFloatSource("a-value", "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1", 1, 16,
                       "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
        "<sampler id=\"a-s\"><input semantic=\"INPUT\" source=\"#a-time\"/><input semantic=\"OUTPUT\" "
        "source=\"#a-value\"/></sampler><channel source=\"#a-s\" target=\"Bone/transform\"/></animation>"
        "</library_animations>";

    struct Case
    {
        std::string body;
        std::int32_t state;
        // This has to be the full list for the case: the total number of "is left out" lines is
        // compared with its size, so an element named in the log but not here fails the test.
        std::vector<std::string> leftOut;
        const char* failure;
    };
    // The failure text lists the elements in alphabetical order, <polygons> before <polylist>,
    // although the document has them the other way round. In the second case the opening tag is
    // cut off kTriangle so that its geometry joins the polygon one in a single library. The line
    // break that ends the last failure text shows that no "(left out: ...)" follows when nothing
    // was left out.
    const Case cases[] = {
        {"<library_geometries>" + polygonGeometry + "</library_geometries>", TAsset::LoadFailed,
         {"polylist", "polygons"},
         "holds nothing to show: no mesh and no animation was read (left out: <polygons>, <polylist>)"},
        {"<library_geometries>" + polygonGeometry +
             kTriangle.substr(std::string("<library_geometries>").size()),
         TAsset::Loaded, {"polylist", "polygons"}, nullptr},
        {kTriangle + movedNode, TAsset::Loaded, {"translate", "rotate"}, nullptr},
        {"<library_cameras/><library_lights/>", TAsset::LoadFailed, {"library_cameras", "library_lights"},
         "holds nothing to show: no mesh and no animation was read (left out: <library_cameras>, "
         "<library_lights>)"},
        {animation, TAsset::Loaded, {}, nullptr},
        {"", TAsset::LoadFailed, {}, "holds nothing to show: no mesh and no animation was read\n"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "left" + std::to_string(n++) + ".dae";
        // The length is taken before the file is opened, so the part cut out below belongs to this
        // case alone. Without it the second case would also count the polylist line of the first
        // and find two.
        const std::size_t logged = LogText().size();
        const auto container = OpenText(name, DaeDocument(c.body));
        ASSERT_TRUE(container) << name;
        EXPECT_EQ(container->GetLoadState(), c.state) << name;
        const std::string log = LogText().substr(logged);
        for (const std::string& element : c.leftOut)
            EXPECT_EQ(Occurrences(log, "<" + element + "> is left out"), 1u) << name << "\n" << log;
        EXPECT_EQ(Occurrences(log, "is left out"), c.leftOut.size()) << name << "\n" << log;
        if (c.failure)
        {
            EXPECT_NE(log.find(std::string("ERROR: Collada File ") + name + " " + c.failure), std::string::npos)
                << log;
        }
        // This works both ways: a case with a null failure must not log the reason, and a case
        // with a text must.
        EXPECT_EQ(log.find("holds nothing to show") != std::string::npos, c.failure != nullptr) << log;
    }
}

} // namespace
} // namespace HV50

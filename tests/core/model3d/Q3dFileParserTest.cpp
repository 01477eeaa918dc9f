/*
 * Feeds the scene file parser hand-made wire bytes and generated scenes to fix what it accepts,
 * what it refuses and what it drops. Damaged input is put together from tags, varints and nested
 * messages, because the protobuf classes would not write it; valid scenes are serialized from
 * messages. Two guards stand before the parse itself: a limit on the file size and a check that
 * the number of records is plausible for the number of bytes.
 */
#include "core/model3d/Q3dFileParser.h"

#include "tests/core/model3d/WireBytes.h"
#include "tools/modelgen/TestScenes.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

bool Parse(const std::string& bytes, HvProtoBuf::Q3dFile& file)
{
    return ParseQ3dFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file);
}

// A mesh "m" with one vertex at the origin, then the extra fields.
std::string MeshBytes(const std::string& extra)
{
    // Field 1 is the name and field 2 a vertex whose own field 1 is the position. Parsing fails
    // without either of them, so they are supplied here and a test varies just the extra bytes.
    return WireBytes::Nested(1, "m") + WireBytes::Nested(2, WireBytes::Nested(1, WireBytes::Vec3(0, 0, 0))) +
           extra;
}

// A model whose mesh entry carries an effect nested through next_pass so that the deepest
// message sits `depth` levels below the root (model 1, entry 2, effect 3, ...).
std::string NestedModel(int depth)
{
    HvProtoBuf::Q3dFile file;
    HvProtoBuf::Model::MeshData& entry = *file.add_models()->add_meshes();
    entry.set_mesh("m");
    HvProtoBuf::Effect* effect = entry.mutable_effect();
    // The effect already sits at level 3, so the loop adds depth - 3 passes: 61 of them for a
    // depth of 64.
    for (int level = 3; level < depth; ++level)
        effect = effect->mutable_next_pass();
    return file.SerializeAsString();
}

TEST(Q3dFileParserTest, RawInputs)
{
    struct TCase
    {
        const char* what;
        std::string bytes;
        bool parses;
    };
    const std::string mesh = MeshBytes("");
    // The truncated cases end on a byte whose high bit promises another varint byte. Wire type 4
    // closes a group that was not opened. The length of 10 exceeds its own mesh, and the second
    // mesh that follows in the file must not make up the difference. Of the missing fields, the
    // model's name alone is optional.
    const TCase cases[] = {
        {"zero bytes", "", true},
        {"one mesh", WireBytes::Nested(3, mesh), true},
        {"truncated varint", WireBytes::Tag(3, 2) + "\x80", false},
        {"truncated tag", "\x9A", false},
        {"length past its parent",
         WireBytes::Nested(3, WireBytes::Tag(1, 2) + WireBytes::Varint(10) + "m") +
             WireBytes::Nested(3, mesh),
         false},
        {"stray group end", WireBytes::Nested(3, mesh) + WireBytes::Tag(1, 4), false},
        {"group end inside a message", WireBytes::Nested(3, mesh + WireBytes::Tag(9, 4)), false},
        {"64 levels", NestedModel(64), true},
        {"65 levels", NestedModel(65), false},
        {"vertex without position",
         WireBytes::Nested(3, WireBytes::Nested(1, "m") + WireBytes::Nested(2, "")), false},
        {"mesh without name",
         WireBytes::Nested(3, WireBytes::Nested(2, WireBytes::Nested(1, WireBytes::Vec3(0, 0, 0)))), false},
        {"bone without id",
         WireBytes::Nested(5, WireBytes::Nested(3, WireBytes::Nested(1, "s") +
                                                       WireBytes::Nested(2, WireBytes::Nested(1, "b")))),
         false},
        {"model mesh entry without mesh", WireBytes::Nested(5, WireBytes::Nested(2, "")), false},
        {"model without name", WireBytes::Nested(5, ""), true},
        {"unknown root field", WireBytes::VarintField(9, 5) + WireBytes::Nested(3, mesh), true},
    };
    for (const TCase& test : cases)
    {
        HvProtoBuf::Q3dFile file;
        EXPECT_EQ(Parse(test.bytes, file), test.parses) << test.what;
    }

    HvProtoBuf::Q3dFile empty;
    ASSERT_TRUE(Parse("", empty));
    EXPECT_EQ(empty.animations_size() + empty.cameras_size() + empty.meshes_size() + empty.skins_size() +
                  empty.models_size(),
              0);
}

TEST(Q3dFileParserTest, OutOfRangeEnumerationsAndUndeclaredFieldsAreDropped)
{
    HvProtoBuf::Q3dFile file;
    // Neither enumeration declares the number it is given here. The parser treats such a value
    // like an unknown field, so the presence flag stays off and the getter returns the default.
    ASSERT_TRUE(Parse(
        WireBytes::Nested(3, MeshBytes(WireBytes::VarintField(5, 7) + WireBytes::VarintField(3, 5))), file));
    ASSERT_EQ(file.meshes_size(), 1);
    EXPECT_FALSE(file.meshes(0).has_primitive_type());
    EXPECT_EQ(file.meshes(0).primitive_type(), HvProtoBuf::PRIMITIVE_TRIANGLE_LIST);
    EXPECT_FALSE(file.meshes(0).has_vertex_type());
    EXPECT_EQ(file.meshes(0).vertex_type(), HvProtoBuf::VERTEX_NORMAL_UV);

    // Bone field 4 and Effect3d field 1 do not exist.
    const std::string bone =
        WireBytes::Nested(1, "b") + WireBytes::Nested(2, "id") + WireBytes::VarintField(4, 3);
    const std::string skeleton = WireBytes::Nested(1, "s") + WireBytes::Nested(2, bone);
    const std::string effect =
        WireBytes::Nested(4, WireBytes::VarintField(1, 2) + WireBytes::VarintField(2, 3));
    const std::string entry = WireBytes::Nested(1, "m") + WireBytes::Nested(3, effect);
    ASSERT_TRUE(
        Parse(WireBytes::Nested(5, WireBytes::Nested(2, entry) + WireBytes::Nested(3, skeleton)), file));
    const HvProtoBuf::Model& model = file.models(0);
    EXPECT_EQ(model.skeleton().bones(0).id(), "id");
    EXPECT_EQ(model.skeleton().bones(0).parent(), 0);
    EXPECT_EQ(model.meshes(0).effect().effect3d().shade_mode(), HvProtoBuf::SHADE_GOURAUD);
}

TEST(Q3dFileParserTest, UnpackedIndicesAreReadToo)
{
    HvProtoBuf::Q3dFile file;
    // Each index carries its own tag here instead of sharing one packed block; a protobuf reader
    // has to take both forms. 70000 does not fit in 16 bits, so a narrowed index would show.
    ASSERT_TRUE(Parse(
        WireBytes::Nested(3, MeshBytes(WireBytes::VarintField(4, 0) + WireBytes::VarintField(4, 70000))),
        file));
    ASSERT_EQ(file.meshes(0).indices_size(), 2);
    EXPECT_EQ(file.meshes(0).indices(1), 70000u);
}

TEST(Q3dFileParserTest, RootBoneParentTakesTenBytes)
{
    HvProtoBuf::Skeleton::Bone bone;
    bone.set_name("b");
    bone.set_id("i");
    const size_t without = bone.ByteSizeLong();
    // A negative int32 is sign-extended to 64 bits before it is written as a varint. At 7 bits a
    // byte, 64 bits need 10 bytes.
    bone.set_parent(-1);
    EXPECT_EQ(bone.ByteSizeLong() - without, 11u); // the tag and ten bytes
}

TEST(Q3dFileParserTest, InputOverTheLimitIsRefusedUnread)
{
    // Only one byte exists behind the pointer: any read past it would be caught.
    const std::vector<std::uint8_t> one(1, 0);
    HvProtoBuf::Q3dFile file;
    EXPECT_FALSE(ParseQ3dFile(one.data(), MaxQ3dFileBytes + 1, file));
}

// A scene of one mesh "m" holding `count` vertices of the given bytes each.
std::string MeshOfVertices(int count, const std::string& vertex)
{
    std::string mesh = WireBytes::Nested(1, "m");
    // An empty vertex costs two bytes, its tag and a zero length, yet the parser would have to
    // create a whole vertex object for it.
    for (int i = 0; i < count; ++i)
        mesh += WireBytes::Nested(2, vertex);
    return WireBytes::Nested(3, mesh);
}

TEST(Q3dFileParserTest, RecordsBeyondWhatTheFileSizeCanHoldAreRefusedBeforeTheParse)
{
    const std::string vertex = WireBytes::Nested(1, WireBytes::Vec3(1, 2, 3));
    // Density alone does not decide: 2000 empty vertices pass where 200000 of the same two bytes
    // each are refused. A stray tag at the end must not hide the excess. In the last case the
    // vertices take 32 MB less 16 bytes, and the mesh's name and header add 8, so the file stays
    // just below 32 MB.
    const struct
    {
        const char* what;
        std::string bytes;
        bool fits;
    } cases[] = {
        {"empty vertices", MeshOfVertices(200000, ""), false},
        {"empty vertices in a byte string that ends badly", MeshOfVertices(200000, "") + "\x0a", false},
        {"vertices holding a position", MeshOfVertices(200000, vertex), true},
        {"a few empty vertices", MeshOfVertices(2000, ""), true},
        {"32 MB of empty vertices", MeshOfVertices((32 << 20) / 2 - 8, ""), false},
    };
    for (const auto& c : cases)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // The check is called directly because a failed parse would not prove it: an empty vertex
        // lacks its required position and is refused by the parse anyway. For the same reason the
        // few empty vertices that fit are not parsed below.
        EXPECT_EQ(Q3dRecordsFitSize(data, c.bytes.size()), c.fits) << c.what;
        HvProtoBuf::Q3dFile file;
        if (!c.fits)
        {
            EXPECT_FALSE(Parse(c.bytes, file)) << c.what;
        }
    }
    HvProtoBuf::Q3dFile file;
    // Counterpart to the refusals: the same number of vertices passes once they hold real data.
    ASSERT_TRUE(Parse(MeshOfVertices(200000, vertex), file));
    EXPECT_EQ(file.meshes(0).vertices_size(), 200000);
}

// The densest scenes the writer makes load at every size.
TEST(Q3dFileParserTest, LargeSkinnedScenesOfColouredVerticesParse)
{
    // Weights are stored apart from the vertices, one record for each, so these scenes hold twice
    // as many records as vertices. Tightening the record check must leave them loadable.
    for (const int vertices : {20000, 60000})
    {
        const std::string bytes = TestScenes::ColouredStripScene(vertices).SerializeAsString();
        HvProtoBuf::Q3dFile file;
        ASSERT_TRUE(Parse(bytes, file)) << vertices << " vertices in " << bytes.size() << " bytes";
        ASSERT_EQ(file.skins_size(), 1);
        EXPECT_EQ(file.skins(0).mesh().vertices_size(), vertices);
        EXPECT_EQ(file.skins(0).vertex_weights_size(), vertices);
    }
}

TEST(Q3dFileParserTest, GeneratedScenesParse)
{
    for (const HvProtoBuf::Q3dFile& scene :
         {TestScenes::ColouredCubeScene(), TestScenes::LitCubeScene(), TestScenes::BendStripScene()})
    {
        HvProtoBuf::Q3dFile file;
        ASSERT_TRUE(Parse(scene.SerializeAsString(), file));
        // Equal bytes after parsing and writing again show that no field of the scene was dropped
        // or altered.
        EXPECT_EQ(file.SerializeAsString(), scene.SerializeAsString());
    }
}

} // namespace
} // namespace HV50

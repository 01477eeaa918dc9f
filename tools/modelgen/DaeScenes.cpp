/*
 * Turns a protobuf scene into the text of a COLLADA document. SceneToDae runs the stages in a
 * fixed order, and each appends its XML to one shared string stream: geometries, the optional
 * material, controllers, visual scenes and animations. The stages are tied together only by ids
 * built from the scene's names, such as a geometry's id in a controller's source, so a change to
 * an id has to be made at both ends. Names go into the XML unescaped and must not hold markup
 * characters. WriteDae puts the finished text into a file.
 */
#include "tools/modelgen/DaeScenes.h"

#include "core/base/TQuat.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace HV50::TestScenes
{

namespace
{

// Nine significant digits are enough for any finite float to read back as the same value. The
// longest such text, like -1.17549435e-38, fits the buffer easily.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// `values` is the finished text of the numbers, separated by spaces, and `count` is the number of
// elements, not of floats. Each character of `names` becomes one float parameter; a float4x4
// source ignores `names`.
void FloatSource(std::ostringstream& out, const std::string& id, const std::string& values, int count,
                 const std::string& names, const char* type = "float")
{
    // The array's count is in floats and the accessor's in elements: 24 vertices of "XYZ" have
    // stride 3, so 72 and 24. The comparison goes through std::string to compare the text and not
    // the pointers.
    const int stride = type == std::string("float4x4") ? 16 : static_cast<int>(names.size());
    out << "<source id=\"" << id << "\"><float_array id=\"" << id << "-array\" count=\"" << count * stride
        << "\">" << values << "</float_array><technique_common><accessor source=\"#" << id
        << "-array\" count=\"" << count << "\" stride=\"" << stride << "\">";
    if (stride == 16)
        out << "<param name=\"TRANSFORM\" type=\"float4x4\"/>";
    else
        for (char name : names)
            out << "<param name=\"" << name << "\" type=\"float\"/>";
    out << "</accessor></technique_common></source>";
}

// The element and the index list of a mesh. Strips and fans go out as triangle lists: the
// engine reads a strip's first `p` only, n x count + 2 values for n inputs, which cannot hold a
// strip of three inputs.
std::pair<const char*, std::vector<unsigned>> PrimitiveOf(const HvProtoBuf::Mesh& mesh)
{
    const std::vector<unsigned> indices(mesh.indices().begin(), mesh.indices().end());
    std::vector<unsigned> triangles;
    switch (mesh.primitive_type())
    {
    case HvProtoBuf::PRIMITIVE_TRIANGLE_STRIP:
        // Each index from the third on closes a triangle with the two before it, so fewer than
        // three indices give an empty list.
        for (std::size_t i = 2; i < indices.size(); ++i)
        {
            // Every second triangle of a strip runs the other way round, so its last two corners
            // are swapped to keep one winding. Indices 0 1 2 3 become 0 1 2 and then 1 3 2.
            const bool odd = (i % 2) != 0;
            triangles.insert(triangles.end(),
                             {indices[i - 2], indices[odd ? i : i - 1], indices[odd ? i - 1 : i]});
        }
        return {"triangles", triangles};
    case HvProtoBuf::PRIMITIVE_TRIANGLE_FAN:
        // All triangles share the first index: 0 1 2 3 becomes 0 1 2 and 0 2 3.
        for (std::size_t i = 2; i < indices.size(); ++i)
            triangles.insert(triangles.end(), {indices[0], indices[i - 1], indices[i]});
        return {"triangles", triangles};
    case HvProtoBuf::PRIMITIVE_LINE_LIST:
        return {"lines", indices};
    case HvProtoBuf::PRIMITIVE_LINE_STRIP:
        return {"linestrips", indices};
    // A triangle list is written as it stands, and so is a type not named above.
    default:
        return {"triangles", indices};
    }
}

// `element` must be a name returned by PrimitiveOf. For triangles and lines the division rounds
// down, so left-over indices are not counted: 7 indices still make 2 triangles.
int PrimitiveCount(const std::string& element, std::size_t indexCount)
{
    if (element == "triangles")
        return static_cast<int>(indexCount / 3);
    if (element == "lines")
        return static_cast<int>(indexCount / 2);
    return static_cast<int>(indexCount) - 1;
}

// The material symbol every primitive carries when the scene is textured.
constexpr const char* TexturedSymbol = "skin";

// One geometry; every input reads the mesh's own vertex index.
void Geometry(std::ostringstream& out, const HvProtoBuf::Mesh& mesh, bool textured)
{
    const std::string& id = mesh.name();
    // A vertex supplies either a colour or a normal. Both have three components and share the
    // "-attributes" source, so this flag must choose the values, the parameter names and the input
    // semantic alike.
    const bool coloured = mesh.vertex_type() == HvProtoBuf::VERTEX_COLOR_UV;
    std::ostringstream positions, attributes, uvs;
    for (const HvProtoBuf::Vertex& vertex : mesh.vertices())
    {
        positions << Number(vertex.position().x()) << ' ' << Number(vertex.position().y()) << ' '
                  << Number(vertex.position().z()) << ' ';
        if (coloured)
        {
            // Alpha is dropped and each channel scaled to 0 to 1: 0xFFE06010 gives about 0.878,
            // 0.376 and 0.063.
            const unsigned argb = vertex.color().argb();
            attributes << Number(static_cast<float>((argb >> 16) & 0xFF) / 255.0f) << ' '
                       << Number(static_cast<float>((argb >> 8) & 0xFF) / 255.0f) << ' '
                       << Number(static_cast<float>(argb & 0xFF) / 255.0f) << ' ';
        }
        else
            attributes << Number(vertex.normal().x()) << ' ' << Number(vertex.normal().y()) << ' '
                       << Number(vertex.normal().z()) << ' ';
        // COLLADA's t runs upwards; the engine's v downwards.
        uvs << Number(vertex.uv().x()) << ' ' << Number(1.0f - vertex.uv().y()) << ' ';
    }
    const int count = mesh.vertices_size();
    out << "<geometry id=\"" << id << "\"><mesh>";
    FloatSource(out, id + "-positions", positions.str(), count, "XYZ");
    FloatSource(out, id + "-attributes", attributes.str(), count, coloured ? "RGB" : "XYZ");
    FloatSource(out, id + "-uvs", uvs.str(), count, "ST");
    const auto [element, indices] = PrimitiveOf(mesh);
    out << "<vertices id=\"" << id << "-vertices\"><input semantic=\"POSITION\" source=\"#" << id
        << "-positions\"/></vertices><" << element << " count=\"" << PrimitiveCount(element, indices.size())
        << "\"" << (textured ? std::string(" material=\"") + TexturedSymbol + "\"" : std::string()) << ">"
        << "<input semantic=\"VERTEX\" source=\"#" << id << "-vertices\" offset=\"0\"/><input semantic=\""
        << (coloured ? "COLOR" : "NORMAL") << "\" source=\"#" << id << "-attributes\" offset=\"1\"/>"
        << "<input semantic=\"TEXCOORD\" source=\"#" << id << "-uvs\" offset=\"2\" set=\"0\"/><p>";
    // The inputs at offsets 0, 1 and 2 each take an index of their own from the list, so vertex 5
    // is written as "5 5 5". Adding an input at a new offset means writing the index once more
    // here.
    for (const unsigned index : indices)
        out << index << ' ' << index << ' ' << index << ' ';
    out << "</p></" << element << "></mesh></geometry>";
}

// Writes the binding of a skin to its joints. The `source` names the skin's own mesh, which
// SceneToDae must also write as a geometry. Joint order matters: the inverse bind matrices pair
// with the joint names by position, and the bone indices of the vertices count into the same list.
void Controller(std::ostringstream& out, const HvProtoBuf::Skin& skin)
{
    const std::string& id = skin.name();
    std::ostringstream joints, matrices, weights, vcount, v;
    // The name array is split at white space, so a joint name must not contain any.
    for (const std::string& joint : skin.joints())
        joints << joint << ' ';
    for (const HvProtoBuf::Mat4& matrix : skin.inverse_bind_matrices())
        for (const HvProtoBuf::Vec4* row : {&matrix.row0(), &matrix.row1(), &matrix.row2(), &matrix.row3()})
            matrices << Number(row->x()) << ' ' << Number(row->y()) << ' ' << Number(row->z()) << ' '
                     << Number(row->w()) << ' ';
    // Numbers the weights across all vertices, so that each influence refers to a weight of its
    // own and equal weights are not shared.
    int weightCount = 0;
    for (const HvProtoBuf::Skin::VertexSkinData& entry : skin.vertex_weights())
    {
        // Bone indices and weights are paired by position, and the surplus of the longer list is
        // left out. A vertex with no pairs gets a count of 0 and adds nothing to the index list.
        const int n = std::min(entry.bone_indices_size(), entry.weights_size());
        vcount << n << ' ';
        for (int i = 0; i < n; ++i)
        {
            weights << Number(entry.weights(i)) << ' ';
            // Each pair is a joint index and a weight index. Two vertices, the first on joints 0
            // and 3 and the second on joint 0, give the counts "2 1" and the pairs "0 0 3 1 0 2".
            v << entry.bone_indices(i) << ' ' << weightCount++ << ' ';
        }
    }
    out << "<controller id=\"" << id << "\"><skin source=\"#" << skin.mesh().name()
        << "\"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>"
        << "<source id=\"" << id << "-joints\"><Name_array id=\"" << id << "-joints-array\" count=\""
        << skin.joints_size() << "\">" << joints.str()
        << "</Name_array><technique_common><accessor source=\"#" << id << "-joints-array\" count=\""
        << skin.joints_size()
        << "\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>";
    // The stride of a float4x4 is fixed at 16, so there are no parameter names to pass.
    FloatSource(out, id + "-bind", matrices.str(), skin.inverse_bind_matrices_size(), "", "float4x4");
    FloatSource(out, id + "-weights", weights.str(), weightCount, "W");
    out << "<joints><input semantic=\"JOINT\" source=\"#" << id
        << "-joints\"/><input semantic=\"INV_BIND_MATRIX\" "
        << "source=\"#" << id << "-bind\"/></joints><vertex_weights count=\"" << skin.vertex_weights_size()
        << "\"><input semantic=\"JOINT\" source=\"#" << id
        << "-joints\" offset=\"0\"/><input semantic=\"WEIGHT\" "
        << "source=\"#" << id << "-weights\" offset=\"1\"/><vcount>" << vcount.str() << "</vcount><v>"
        << v.str() << "</v></vertex_weights></skin></controller>";
}

// Sixteen numbers row by row, which puts the translation set by JointMatrix at the 4th, 8th and
// 12th place.
std::string MatrixText(const HV50::TMat4& matrix)
{
    std::string text;
    for (const auto& row : matrix.m)
        for (const float value : row)
            text += Number(value) + ' ';
    return text;
}

// A joint matrix in COLLADA's order (translation in the fourth column), its rows scaled, from
// the keys of the scene-file form.
HV50::TMat4 JointMatrix(const HvProtoBuf::Quat& rotation, const HvProtoBuf::Vec3& translation,
                        const HvProtoBuf::Vec3* scale)
{
    const HvProtoBuf::Vec4& q = rotation.xyzw();
    HV50::TMat4 matrix;
    // Without a rotation the matrix keeps the values its default constructor gave it.
    if (rotation.has_xyzw())
        HV50::TQuat(q.x(), q.y(), q.z(), q.w()).ToMatrix(matrix);
    // A null scale stands for 1 on each axis, which leaves the rotation unchanged.
    const float scales[3] = {scale ? scale->x() : 1.0f, scale ? scale->y() : 1.0f, scale ? scale->z() : 1.0f};
    // Only the upper 3x3 part is scaled, so the translation keeps its length. With a scale of (2,
    // 1, 1) the first row doubles and the others stay.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.m[row][column] *= scales[row];
    matrix.m[0][3] = translation.x();
    matrix.m[1][3] = translation.y();
    matrix.m[2][3] = translation.z();
    return matrix;
}

// The bones below `parent` as nested nodes: id the bone's id, sid its name.
void BoneNodes(std::ostringstream& out, const HvProtoBuf::Skeleton& skeleton, int parent)
{
    // Scans the whole bone list at each level, so a child may stand before its parent in the list.
    // The first call passes -1 to start at the root.
    for (int b = 0; b < skeleton.bones_size(); ++b)
    {
        const HvProtoBuf::Skeleton::Bone& bone = skeleton.bones(b);
        // A bone with no parent field hangs below bone 0.
        const int boneParent = bone.has_parent() ? bone.parent() : 0;
        // Bone 0 is the root whatever its parent field says, and is taken only for -1. Without
        // this case its default parent of 0 would make it its own child and the recursion would
        // never end. With bone 1 lacking a parent and bone 2 naming 1, the nodes nest as 0, 1, 2.
        if (b == 0 ? parent != -1 : boneParent != parent)
            continue;
        out << "<node id=\"" << bone.id() << "\" sid=\"" << bone.name() << "\" type=\"JOINT\"><matrix>"
            << MatrixText(JointMatrix(bone.rotation(), bone.translation(), nullptr)) << "</matrix>";
        BoneNodes(out, skeleton, b);
        out << "</node>";
    }
}

// Models refer to meshes and skins by name through the same field, so the name has to be looked up
// to tell which kind an entry is.
bool IsSkin(const HvProtoBuf::Q3dFile& scene, const std::string& name)
{
    return std::any_of(scene.skins().begin(), scene.skins().end(),
                       [&](const HvProtoBuf::Skin& skin) { return skin.name() == name; });
}

// A model becomes a visual scene of its name: the skeleton's node tree, then one node that
// instances the model's meshes and skins.
// The image, effect and material of a textured scene: a phong diffuse sampling the picture.
void TexturedMaterial(std::ostringstream& out, const std::string& picture)
{
    // The parts form a chain of references: material, effect, sampler, surface, image. Their ids
    // are fixed, so a document can hold this block only once, and the whole scene shares one
    // picture.
    out << "<library_images><image id=\"picture\"><init_from>" << picture
        << "</init_from></image></library_images><library_effects><effect id=\"skin-effect\"><profile_COMMON>"
           "<newparam sid=\"picture-surface\"><surface type=\"2D\"><init_from>picture</init_from></surface>"
           "</newparam><newparam sid=\"picture-sampler\"><sampler2D><source>picture-surface</source>"
           "<magfilter>LINEAR</magfilter></sampler2D></newparam><technique sid=\"common\"><phong>"
           "<ambient><color>0.3 0.3 0.3 1</color></ambient><diffuse><texture texture=\"picture-sampler\" "
           "texcoord=\"uv\"/></diffuse></phong></technique></profile_COMMON></effect></library_effects>"
           "<library_materials><material id=\"skin-material\"><instance_effect url=\"#skin-effect\"/>"
           "</material></library_materials>";
}

// Ties the symbol that Geometry puts on its primitives to the material written by
// TexturedMaterial. Both sides use TexturedSymbol, and without a match the primitives would have
// no material. Untextured scenes get an empty string, so callers can append the result
// unconditionally.
std::string MaterialBinding(bool textured)
{
    return textured ? std::string("<bind_material><technique_common><instance_material symbol=\"") +
                          TexturedSymbol +
                          "\" target=\"#skin-material\"/></technique_common></bind_material>"
                    : std::string();
}

void VisualScene(std::ostringstream& out, const HvProtoBuf::Q3dFile& scene, const HvProtoBuf::Model& model,
                 bool textured)
{
    out << "<visual_scene id=\"" << model.name() << "\">";
    // A skeleton without bones counts as none, because the controller branch below reads bone 0 as
    // the root joint.
    const bool hasSkeleton = model.has_skeleton() && model.skeleton().bones_size() > 0;
    if (hasSkeleton)
        BoneNodes(out, model.skeleton(), -1);
    // The meshes hang from a node beside the bone tree, not inside it; the suffix keeps its id
    // apart from that of the visual scene.
    out << "<node id=\"" << model.name() << "-meshes\">";
    for (const HvProtoBuf::Model::MeshData& entry : model.meshes())
    {
        if (IsSkin(scene, entry.mesh()) && hasSkeleton)
            out << "<instance_controller url=\"#" << entry.mesh() << "\"><skeleton>#"
                << model.skeleton().bones(0).id() << "</skeleton>" << MaterialBinding(textured)
                << "</instance_controller>";
        else if (textured)
            out << "<instance_geometry url=\"#" << entry.mesh() << "\">" << MaterialBinding(textured)
                << "</instance_geometry>";
        else
            out << "<instance_geometry url=\"#" << entry.mesh() << "\"/>";
    }
    out << "</node></visual_scene>";
}

// An animation becomes a library of its own, one matrix channel per bone. The engine keeps only
// the last key time, as the length; the keys are spread evenly up to it.
void AnimationLibrary(std::ostringstream& out, const HvProtoBuf::SkeletalAnimation& animation)
{
    out << "<library_animations>";
    for (const auto& channel : animation.channels())
    {
        const std::string id = animation.name() + "-" + channel.bone();
        // The rotations decide how many keys a channel has; translations or scales beyond that
        // number are not written.
        const int keys = channel.rotations_size();
        std::ostringstream times, matrices;
        for (int k = 0; k < keys; ++k)
        {
            // With a length of 2 and 5 keys the times are 0, 0.5, 1, 1.5 and 2. A single key is
            // placed at the length itself, which avoids dividing by zero and keeps the last key
            // time equal to the length.
            times << Number(keys > 1
                                ? animation.length() * static_cast<float>(k) / static_cast<float>(keys - 1)
                                : animation.length())
                  << ' ';
            // A list shorter than the rotations repeats its last value: with 2 translations, key 3
            // uses index 1. An empty list gives -1, which selects a default translation here and a
            // null scale below.
            const int t = std::min(k, channel.translations_size() - 1);
            const int s = std::min(k, channel.scales_size() - 1);
            matrices << MatrixText(JointMatrix(channel.rotations(k),
                                               t >= 0 ? channel.translations(t) : HvProtoBuf::Vec3(),
                                               s >= 0 ? &channel.scales(s) : nullptr));
        }
        out << "<animation id=\"" << id << "\">";
        FloatSource(out, id + "-times", times.str(), keys, "T");
        FloatSource(out, id + "-matrices", matrices.str(), keys, "", "float4x4");
        out << "<sampler id=\"" << id << "-sampler\"><input semantic=\"INPUT\" source=\"#" << id
            << "-times\"/><input semantic=\"OUTPUT\" source=\"#" << id
            << "-matrices\"/></sampler><channel source=\"#" << id << "-sampler\" target=\"" << channel.bone()
            << "/transform\"/></animation>";
    }
    out << "</library_animations>";
}

} // namespace

std::string SceneToDae(const HvProtoBuf::Q3dFile& scene, const std::string& picture)
{
    // An empty `picture` turns texturing off throughout: no material library, no symbol on the
    // primitives and no binding in the visual scenes.
    const bool textured = !picture.empty();
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"><asset><unit "
           "meter=\"1\"/>"
           "<up_axis>Y_UP</up_axis></asset><library_geometries>";
    for (const HvProtoBuf::Mesh& mesh : scene.meshes())
        Geometry(out, mesh, textured);
    // A skin carries its mesh inside itself, apart from the scene's mesh list, so that mesh is
    // written here for the skin's controller to refer to.
    for (const HvProtoBuf::Skin& skin : scene.skins())
        Geometry(out, skin.mesh(), textured);
    out << "</library_geometries>";
    if (textured)
        TexturedMaterial(out, picture);
    out << "<library_controllers>";
    for (const HvProtoBuf::Skin& skin : scene.skins())
        Controller(out, skin);
    out << "</library_controllers><library_visual_scenes>";
    for (const HvProtoBuf::Model& model : scene.models())
        VisualScene(out, scene, model, textured);
    out << "</library_visual_scenes>";
    for (const HvProtoBuf::SkeletalAnimation& animation : scene.animations())
        AnimationLibrary(out, animation);
    for (const HvProtoBuf::Model& model : scene.models())
        out << "<scene><instance_visual_scene url=\"#" << model.name() << "\"/></scene>";
    out << "</COLLADA>\n";
    return out.str();
}

bool WriteDae(const HvProtoBuf::Q3dFile& scene, const std::string& path, const std::string& picture)
{
    // Binary mode keeps the line ends as SceneToDae wrote them on every platform.
    std::ofstream file(path, std::ios::binary);
    // If the file could not be opened, the stream is already in a failed state, this write does
    // nothing and the function returns false.
    file << SceneToDae(scene, picture);
    return static_cast<bool>(file);
}

} // namespace HV50::TestScenes

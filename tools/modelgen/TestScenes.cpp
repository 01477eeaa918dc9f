/*
 * Builds small scenes as protobuf messages in memory and serialises them to disk. The cube scenes
 * come from one mesh routine that settles winding and corner order; the strip scenes fill a skin's
 * mesh and weights, then add the shared joints and a model that shows the skin. Meshes, skins,
 * bones and animation channels refer to one another by plain strings or by index, so a changed
 * name or order has to be changed at both ends. No state is kept between calls: a builder returns
 * its scene by value, ready for WriteScene.
 */
#include "tools/modelgen/TestScenes.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace HV50::TestScenes
{

namespace
{

struct Point
{
    float x, y, z;
};

void SetVec3(HvProtoBuf::Vec3& vec, Point p)
{
    vec.set_x(p.x);
    vec.set_y(p.y);
    vec.set_z(p.z);
}

void SetVec4(HvProtoBuf::Vec4& vec, float x, float y, float z, float w)
{
    vec.set_x(x);
    vec.set_y(y);
    vec.set_z(z);
    vec.set_w(w);
}

// The identity with (x, y, z) in the fourth column, the layout of joint matrices.
void SetColumnTranslation(HvProtoBuf::Mat4& matrix, float x, float y, float z)
{
    SetVec4(*matrix.mutable_row0(), 1, 0, 0, x);
    SetVec4(*matrix.mutable_row1(), 0, 1, 0, y);
    SetVec4(*matrix.mutable_row2(), 0, 0, 1, z);
    SetVec4(*matrix.mutable_row3(), 0, 0, 0, 1);
}

Point Sub(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The triple product (a x b) . n. Its sign tells whether the turn from a to b agrees with n, which
// is how CubeMesh detects a face wound the wrong way.
float DotCross(Point a, Point b, const float n[3])
{
    return (a.y * b.z - a.z * b.y) * n[0] + (a.z * b.x - a.x * b.z) * n[1] + (a.x * b.y - a.y * b.x) * n[2];
}

// Four corners per face, ordered so that (c1 - c0) x (c2 - c0) points outward, then two
// triangles (0, 1, 2) and (0, 2, 3) per face.
HvProtoBuf::Mesh CubeMesh(const std::string& name, bool coloured)
{
    HvProtoBuf::Mesh mesh;
    mesh.set_name(name);
    mesh.set_vertex_type(coloured ? HvProtoBuf::VERTEX_COLOR_UV : HvProtoBuf::VERTEX_NORMAL_UV);
    mesh.set_primitive_type(HvProtoBuf::PRIMITIVE_TRIANGLE_LIST);
    for (int face = 0; face < 6; ++face)
    {
        const float* n = CubeFaceNormals[face];
        // The axis the normal lies along. The two axes after it, taken cyclically, span the face:
        // for +y (axis 1) they are z and x.
        const int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
        const int uAxis = (axis + 1) % 3;
        const int vAxis = (axis + 2) % 3;
        Point corners[4];
        // The corners go round the square, so neighbours share an edge and corners 0 and 2 are
        // opposite. The two triangles and the texture coordinates of TexturedCubeScene both rely
        // on that ring.
        const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int c = 0; c < 4; ++c)
        {
            float p[3] = {n[0], n[1], n[2]};
            p[uAxis] = signs[c][0];
            p[vAxis] = signs[c][1];
            corners[c] = {p[0], p[1], p[2]};
        }
        // The sign table suits only half of the faces. For +x the corners start (1,-1,-1),
        // (1,-1,1), (1,1,1), whose cross product is (-4,0,0), against the normal. Swapping corners
        // 1 and 3 reverses the ring and leaves the diagonal from 0 to 2 in place.
        if (DotCross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]), n) < 0)
            std::swap(corners[1], corners[3]);
        // Taken before the face's vertices are added, so it is the index of its first corner. Face
        // 2 starts at 8 and gets the indices 8, 9, 10, 8, 10, 11. Vertices are not shared between
        // faces, which lets each face have its own colour.
        const int first = mesh.vertices_size();
        for (const Point& corner : corners)
        {
            HvProtoBuf::Vertex& vertex = *mesh.add_vertices();
            SetVec3(*vertex.mutable_position(), corner);
            if (coloured)
                vertex.mutable_color()->set_argb(CubeFaceColours[face]);
        }
        for (const int corner : {0, 1, 2, 0, 2, 3})
            mesh.add_indices(static_cast<unsigned>(first + corner));
    }
    return mesh;
}

// The joints of the strip scenes, with their bind matrices, on the skin.
void AddStripJoints(HvProtoBuf::Skin& skin)
{
    for (int joint = 0; joint < 2; ++joint)
    {
        // Joint order matters: the bone indices in the vertex weights are positions in this list,
        // 0 for Root and 1 for Tip.
        skin.add_joints(StripJoints[joint]);
        // The inverse of the joint's rest position: Tip rests at x = 1, so its matrix moves by -1.
        // It has to agree with the translation AddArm gives the Tip bone, or the strip is deformed
        // even at rest.
        SetColumnTranslation(*skin.add_inverse_bind_matrices(), -static_cast<float>(joint), 0, 0);
    }
}

// The model "Arm" showing the skin on the skeleton of the two joints, Tip at x = 1 under Root.
void AddArm(HvProtoBuf::Q3dFile& scene, const std::string& skinName)
{
    HvProtoBuf::Model& model = *scene.add_models();
    model.set_name("Arm");
    // The entry holds the name of the skin, not of the mesh inside it, so skinName must equal the
    // name set on the skin.
    model.add_meshes()->set_mesh(skinName);
    HvProtoBuf::Skeleton& skeleton = *model.mutable_skeleton();
    skeleton.set_name("ArmSkeleton");
    HvProtoBuf::Skeleton::Bone& root = *skeleton.add_bones();
    root.set_name(StripJoints[0]);
    root.set_id("root");
    // Root is added first and marks itself as having no parent with -1. Tip sets no parent and
    // keeps the field's default, so the order of the two bones should stay as it is.
    root.set_parent(-1);
    HvProtoBuf::Skeleton::Bone& tip = *skeleton.add_bones();
    tip.set_name(StripJoints[1]);
    tip.set_id("tip");
    SetVec3(*tip.mutable_translation(), {1, 0, 0});
    SetVec4(*tip.mutable_rotation()->mutable_xyzw(), 0, 0, 0, 1);
}

} // namespace

HvProtoBuf::Mesh ColouredCubeMesh(const std::string& name)
{
    return CubeMesh(name, true);
}

HvProtoBuf::Mesh LitCubeMesh(const std::string& name)
{
    return CubeMesh(name, false);
}

HvProtoBuf::Q3dFile ColouredCubeScene()
{
    HvProtoBuf::Q3dFile scene;
    *scene.add_meshes() = ColouredCubeMesh("Cube");
    return scene;
}

HvProtoBuf::Q3dFile LitCubeScene()
{
    HvProtoBuf::Q3dFile scene;
    *scene.add_meshes() = LitCubeMesh("LitCube");
    return scene;
}

HvProtoBuf::Q3dFile TexturedCubeScene()
{
    HvProtoBuf::Q3dFile scene;
    HvProtoBuf::Mesh& mesh = *scene.add_meshes();
    mesh = LitCubeMesh("TexturedCube");
    // Each face's four corners in turn take the texture's four corners.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Relies on CubeMesh adding four vertices per face in ring order. Vertex 6 is the third corner
    // of the second face and takes (1, 1).
    for (int i = 0; i < mesh.vertices_size(); ++i)
    {
        mesh.mutable_vertices(i)->mutable_uv()->set_x(corners[i % 4][0]);
        mesh.mutable_vertices(i)->mutable_uv()->set_y(corners[i % 4][1]);
    }
    HvProtoBuf::Model& model = *scene.add_models();
    model.set_name("TexturedCube");
    model.add_meshes()->set_mesh("TexturedCube");
    return scene;
}

HvProtoBuf::Q3dFile BendStripScene()
{
    HvProtoBuf::Q3dFile scene;

    HvProtoBuf::Skin& skin = *scene.add_skins();
    skin.set_name("Strip");
    HvProtoBuf::Mesh& mesh = *skin.mutable_mesh();
    mesh.set_name("StripMesh");
    mesh.set_primitive_type(HvProtoBuf::PRIMITIVE_TRIANGLE_STRIP);
    for (int i = 0; i <= StripSegments; ++i)
    {
        // With four segments over a length of 2 the columns lie at 0, 0.5, 1, 1.5 and 2. These are
        // exact in float, so the comparisons with 1.0f below do hit the middle column.
        const float x = StripLength * static_cast<float>(i) / StripSegments;
        // The lower vertex of a column comes before the upper one, so the strip zigzags. Its first
        // triangle (0,0), (0,0.5), (0.5,0) has a cross product towards -z, the same side as the
        // normals.
        for (const float y : {0.0f, 0.5f})
        {
            HvProtoBuf::Vertex& vertex = *mesh.add_vertices();
            SetVec3(*vertex.mutable_position(), {x, y, 0});
            SetVec3(*vertex.mutable_normal(), {0, 0, -1});
            vertex.mutable_uv()->set_x(x / StripLength);
            vertex.mutable_uv()->set_y(y * 2);
            mesh.add_indices(static_cast<unsigned>(mesh.vertices_size() - 1));

            // One weight entry per vertex, in vertex order. At x = 1 both branches run and add 0.5
            // each; elsewhere just one runs and adds 1, so the weights sum to 1.
            HvProtoBuf::Skin::VertexSkinData& weights = *skin.add_vertex_weights();
            if (x <= 1.0f)
            {
                weights.add_bone_indices(0);
                weights.add_weights(x < 1.0f ? 1.0f : 0.5f);
            }
            if (x >= 1.0f)
            {
                weights.add_bone_indices(1);
                weights.add_weights(x > 1.0f ? 1.0f : 0.5f);
            }
        }
    }
    AddStripJoints(skin);
    AddArm(scene, "Strip");

    HvProtoBuf::SkeletalAnimation& bend = *scene.add_animations();
    bend.set_name("Bend");
    bend.set_length(1.0f);
    HvProtoBuf::SkeletalAnimation::AnimationChannel& channel = *bend.add_channels();
    // The channel names the bone by its id, "tip", not by its name "Tip".
    channel.set_bone("tip");
    // A quaternion for 90° holds the sine and cosine of 45°, both sqrt(0.5), here as z and w.
    const float half = std::sqrt(0.5f);
    SetVec4(*channel.add_rotations()->mutable_xyzw(), 0, 0, 0, 1);
    SetVec4(*channel.add_rotations()->mutable_xyzw(), 0, 0, half, half);
    // Both keys repeat Tip's rest translation and unit scale, to go with the two rotation keys, so
    // only the rotation changes over the animation.
    for (int key = 0; key < 2; ++key)
    {
        SetVec3(*channel.add_translations(), {1, 0, 0});
        SetVec3(*channel.add_scales(), {1, 1, 1});
    }

    HvProtoBuf::Camera& camera = *scene.add_cameras();
    camera.set_name("Camera");
    HvProtoBuf::Mat4& view = *camera.mutable_matrix();
    SetVec4(*view.mutable_row0(), 1, 0, 0, 0);
    SetVec4(*view.mutable_row1(), 0, 1, 0, 0);
    SetVec4(*view.mutable_row2(), 0, 0, 1, 0);
    // Unlike the joint matrices, the view has its translation in the fourth row. It carries the
    // strip's middle (1, 0.25, 0) to (0, 0, 5), five units in front of the camera.
    SetVec4(*view.mutable_row3(), -1, -0.25f, 5, 1);
    return scene;
}

HvProtoBuf::Q3dFile ColouredStripScene(int vertexCount)
{
    HvProtoBuf::Q3dFile scene;
    HvProtoBuf::Skin& skin = *scene.add_skins();
    skin.set_name("ColouredStrip");
    HvProtoBuf::Mesh& mesh = *skin.mutable_mesh();
    mesh.set_name("ColouredStripMesh");
    mesh.set_vertex_type(HvProtoBuf::VERTEX_COLOR_UV);
    mesh.set_primitive_type(HvProtoBuf::PRIMITIVE_TRIANGLE_STRIP);
    // Rounds up, so an odd count ends in a column with a single vertex: 5 vertices make 3 columns,
    // at x = 0, 1 and 2. One or two vertices make one column, and the max below then prevents a
    // division by zero.
    const int columns = (vertexCount + 1) / 2;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float x =
            StripLength * static_cast<float>(i / 2) / static_cast<float>(std::max(columns - 1, 1));
        const float y = 0.5f * static_cast<float>(i % 2);
        HvProtoBuf::Vertex& vertex = *mesh.add_vertices();
        SetVec3(*vertex.mutable_position(), {x, y, 0});
        vertex.mutable_color()->set_argb(CubeFaceColours[(i / 2) % 6]);
        vertex.mutable_uv()->set_x(x / StripLength);
        vertex.mutable_uv()->set_y(y * 2);
        mesh.add_indices(static_cast<unsigned>(i));

        HvProtoBuf::Skin::VertexSkinData& weights = *skin.add_vertex_weights();
        weights.add_bone_indices(x < 1.0f ? 0 : 1);
        weights.add_weights(1.0f);
    }
    AddStripJoints(skin);
    AddArm(scene, "ColouredStrip");
    return scene;
}

bool WriteScene(const HvProtoBuf::Q3dFile& scene, const std::string& path)
{
    // Binary mode keeps the serialised bytes from being changed by newline translation on
    // platforms that do it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the result because a full disk may show up only when buffered bytes are
    // written out. After a failure a partial file can remain.
    return file && scene.SerializeToOstream(&file) && file.flush();
}

} // namespace HV50::TestScenes

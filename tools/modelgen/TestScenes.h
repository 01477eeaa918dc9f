#pragma once

#include "core/model3d/schema/q3dfile.pb.h"

#include <string>

// The scenes the 3D tests load, built in code so that the tests and the modelgen tool make the
// same bytes.

namespace HV50::TestScenes
{

// A cube from -1 to 1 on every axis, four vertices per face, the faces wound clockwise seen
// from outside. Coloured: +x red, -x green, +y blue, -y yellow, +z magenta, -z cyan.
constexpr unsigned CubeFaceColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                         0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
// The outward normal of each face, in the order of the colours.
constexpr float CubeFaceNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The coloured cube as a mesh of vertex type 2, a triangle list of 36 indices.
HvProtoBuf::Mesh ColouredCubeMesh(const std::string& name);
// The same cube of vertex type 1, every normal left (0,0,0) for the engine to compute.
HvProtoBuf::Mesh LitCubeMesh(const std::string& name);

// "colourcube": the mesh "Cube".
HvProtoBuf::Q3dFile ColouredCubeScene();
// "litcube": the mesh "LitCube".
HvProtoBuf::Q3dFile LitCubeScene();
// "texturedcube": the lit cube as the mesh "TexturedCube" with the whole texture on every face,
// and the model "TexturedCube" showing it.
HvProtoBuf::Q3dFile TexturedCubeScene();

// The two joints of the bend strip and the strip's length along x.
constexpr const char* StripJoints[2] = {"Root", "Tip"};
constexpr int StripSegments = 4;
constexpr float StripLength = 2.0f;
// "bendstrip": a triangle strip of normal vertices along x from 0 to StripLength, two rows
// (y = 0 and y = 0.5), skinned to the joints: vertices at x < 1 follow Root, at x > 1 Tip, at
// x = 1 both with 0.5 each. Its skin "Strip" wraps the mesh "StripMesh". With it: the skeleton
// model "Arm" of the two bones (Tip at x = 1 under Root), the animation "Bend" turning Tip 90°
// about z, and the camera "Camera".
HvProtoBuf::Q3dFile BendStripScene();

// "colouredstrip": a skin "ColouredStrip" over a triangle strip "ColouredStripMesh" of the given
// number of coloured vertices with texture coordinates, two rows along x from 0 to StripLength,
// each vertex following Root (x < 1) or Tip alone; and the model "Arm" showing it. The densest
// scene the writer makes: about seven nested messages in fifty bytes a vertex.
HvProtoBuf::Q3dFile ColouredStripScene(int vertexCount);

// Serialises a scene to a file; false when the file cannot be written.
bool WriteScene(const HvProtoBuf::Q3dFile& scene, const std::string& path);

} // namespace HV50::TestScenes

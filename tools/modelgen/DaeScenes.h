#pragma once

#include "core/model3d/schema/q3dfile.pb.h"

#include <string>

// The test scenes written as COLLADA 1.4 documents: every mesh becomes a geometry named like
// the mesh, every skin a geometry named like its mesh and a skin controller named like the skin,
// every model a visual scene of its name with its skeleton as nodes (id the bone's id, sid its
// name) and a scene instancing it, every animation a library of matrix channels. Cameras and
// the scene's own effects are not written; given a picture file, every primitive gets one
// material whose diffuse is that picture, read from the "textures" folder beside the document.

namespace HV50::TestScenes
{

std::string SceneToDae(const HvProtoBuf::Q3dFile& scene, const std::string& picture = "");
// Writes the document to a file; false when the file cannot be written.
bool WriteDae(const HvProtoBuf::Q3dFile& scene, const std::string& path, const std::string& picture = "");

} // namespace HV50::TestScenes

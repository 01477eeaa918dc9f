#pragma once

#include "core/model3d/schema/q3dfile.pb.h"

#include <string>

// The test scenes written as COLLADA 1.4 documents: every mesh becomes a geometry named like
// the mesh, every skin a geometry named like its mesh and a skin controller named like the skin,
// every model a visual scene of its name with its skeleton as nodes (id the bone's id, sid its
// name) and a scene instancing it, every animation a library of matrix channels. Cameras and
// effects are not written.

namespace HV50::TestScenes
{

std::string SceneToDae(const HvProtoBuf::Q3dFile& scene);
// Writes the document to a file; false when the file cannot be written.
bool WriteDae(const HvProtoBuf::Q3dFile& scene, const std::string& path);

} // namespace HV50::TestScenes

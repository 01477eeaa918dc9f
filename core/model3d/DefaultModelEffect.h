#pragma once

#include <memory>

namespace HV50
{

class TEffect;

// The effect model entries without one draw with, shared by all: a 3D effect with white diffuse
// and ambient material, opaque, Gouraud shading, depth test and write on, no culling.
const std::shared_ptr<TEffect>& DefaultModelEffect();

} // namespace HV50

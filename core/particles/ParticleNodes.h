#pragma once

#include "core/particles/TParticleFunction.h"

#include <memory>
#include <span>

namespace HV50
{

// The expression nodes of particle programs (FAdd, FFade, fHsl ...), reached by name.
using TParticleNodeFactory = std::shared_ptr<TParticleFunction> (*)();

struct TParticleNodeEntry
{
    const char* name;
    TParticleNodeFactory factory;
};

// The operator nodes the library's metatables build: "assign", "lt", "le", "add", "unm",
// "mul", "div", "sub", "index", "vindex", "newindex".
std::span<const TParticleNodeEntry> ParticleOperatorNodes();
// The named node functions, in the order their Lua wrappers are defined: "fTimeScale" ...
// "fLessEqual".
std::span<const TParticleNodeEntry> ParticleFunctionNodes();

// A node that pushes a constant of 1 to 4 floats (count outside that range gives null).
std::shared_ptr<TParticleFunction> MakeParticlePushNode(const float* values, int count);
// A node that pushes a member of the record (offset >= 0) or runs registered parameter number
// -offset - 1.
std::shared_ptr<TParticleFunction> MakeParticleMemberNode(int offset, int count);

} // namespace HV50

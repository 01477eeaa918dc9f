#pragma once

#include <cstdint>

namespace HV50
{

// What a node computes when a program runs over columns of particles at once
// (TParticleColumnProgram). Nodes outside this set run particle by particle only.
enum class TParticleColumnOp : std::uint8_t
{
    None,
    Add,
    Sub,
    Mul,
    Div,
    Unm,
    Lt,
    Le,
    TimeScale,
    Age,
    Expire,
    Alpha,
    Assign,
    Fade,
    Range,
    Vec,
    Distance,
    Rotation2d,
    Radius2d,
    VIndex,
    Index,
};

} // namespace HV50

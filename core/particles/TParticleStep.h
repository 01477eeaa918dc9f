#pragma once

#include <cstdint>

namespace HV50
{

class TParticleFunction;

// One step of a compiled particle program as it runs: its node, or the constant or record
// member it pushes in place without a call.
struct TParticleStep
{
    enum class TKind : std::uint8_t
    {
        Node,
        Constant,
        Member
    };
    TParticleFunction* node = nullptr;
    std::uint8_t argCount = 0;
    TKind kind = TKind::Node;
    // Floats of a constant or member, and a member's offset in the record.
    std::uint8_t count = 0;
    std::uint8_t offset = 0;
    float values[4] = {};
};

} // namespace HV50

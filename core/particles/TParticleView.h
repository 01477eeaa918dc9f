#pragma once

#include <cstdint>

namespace HV50
{

// The particle a program runs on: its float record and the member layout over it. Filled once
// per pass; only the record pointer and the alive flag change from particle to particle.
struct TParticleView
{
    float* record = nullptr;
    std::uint8_t memberCounts[256] = {};
    std::uint8_t memberOffsets[256] = {};
    int memberCount = 0;
    // Floats of the record: the offset after the last member.
    int recordFloats = 0;
    // Milliseconds of the running pass; 0 while new particles are set up.
    std::uint32_t elapsedMs = 0;
    // Cleared by an expiring node: the particle is removed after its program.
    bool alive = true;
};

} // namespace HV50

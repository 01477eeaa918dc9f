#pragma once

#include <cstdint>
#include <string>

// The picture the textured test scene wears: a checker of two colours that lighting cannot turn
// into each other or into grey, so a picture of the scene shows whether the texture was drawn.

namespace HV50::TestScenes
{

constexpr std::uint32_t CheckerColours[2] = {0xFFE06010u, 0xFF20B030u}; // orange, green (0xAARRGGBB)
constexpr int CheckerSide = 8;
constexpr int CheckerCells = 4;

// Writes the checker as a PNG; false when the file cannot be written.
bool WriteCheckerPng(const std::string& path);

} // namespace HV50::TestScenes

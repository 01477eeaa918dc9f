#pragma once

#include <cstdint>
#include <vector>

namespace HV50
{

// The glyph table compiled into the program (DejaVu Sans, generated at build time): the face
// every text can fall back on when no font file opens.
inline constexpr const char* kBuiltInFontName = "__DEFAULT";

// A private copy of the whole table's bytes.
std::vector<std::uint8_t> CopyBuiltInFont();

} // namespace HV50

#pragma once

#include <string_view>

namespace HV50
{

// The particle library script every fresh particle state runs first: the Lua side of the
// expression language (metatables that build command tables, CreateValue, CompileParameters)
// and helpers for effect scripts. Carried as source (particles.lua beside this file).
inline constexpr char ParticleLibraryChunkName[] = "particles.lua";
std::string_view ParticleLibrarySource();

} // namespace HV50

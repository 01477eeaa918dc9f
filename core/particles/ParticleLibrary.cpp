/*
 * Hands out the particle library script, which is embedded in the program as a byte array.
 */
#include "core/particles/ParticleLibrary.h"

namespace HV50
{
namespace
{

constexpr unsigned char Library[] = {
#include "particles/particles.lua.inc"
};

} // namespace

std::string_view ParticleLibrarySource()
{
    return {reinterpret_cast<const char*>(Library), sizeof Library};
}

} // namespace HV50

#include "core/render/BuiltInFont.h"

namespace HV50
{
namespace
{

// Written by tools/glyphtable into the build's generated folder.
constexpr std::uint8_t BuiltInFontBytes[] = {
#include "fonts/default.mvec.inc"
};

} // namespace

std::vector<std::uint8_t> CopyBuiltInFont()
{
    return std::vector<std::uint8_t>(std::begin(BuiltInFontBytes), std::end(BuiltInFontBytes));
}

} // namespace HV50

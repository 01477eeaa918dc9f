/*
 * Embeds two Lua sources as static byte arrays and returns uncopied views, valid for the program's
 * life.
 */
#include "core/ui/BuiltInScripts.h"

namespace HV50
{
namespace
{

constexpr unsigned char AssetLoaderSupport[] = {
#include "ui/assetloadersupport.lua.inc"
};

constexpr unsigned char WindowSystem[] = {
#include "ui/windowsystem.lua.inc"
};

// Callers pass sizeof, because the array's length is lost once it decays to a pointer.
std::string_view View(const unsigned char* bytes, std::size_t size)
{
    return {reinterpret_cast<const char*>(bytes), size};
}

} // namespace

std::string_view AssetLoaderSupportSource()
{
    return View(AssetLoaderSupport, sizeof AssetLoaderSupport);
}

std::string_view WindowSystemSource()
{
    return View(WindowSystem, sizeof WindowSystem);
}

} // namespace HV50

#include "core/render/SceneTextureName.h"

#include "core/base/Log.h"
#include "core/files/VirtualPaths.h"

#include <string_view>

namespace HV50
{

namespace
{

// "user:", "desktop:", "::" and any other "name:" before the first folder step: a data folder,
// a system path or a name the file layer may learn to resolve later.
bool HasFolderPrefix(std::string_view name)
{
    return name.substr(0, name.find_first_of("/\\")).find(':') != std::string_view::npos;
}

} // namespace

bool IsAcceptableSceneTextureName(const TString& name)
{
    // Decided on the name the file layer resolves: the asset prefix it takes off may hide another.
    const std::string_view resolved =
        WithoutAssetPrefixes(std::string_view(name.c_str(), static_cast<std::size_t>(name.ByteLength())));
    if (HasFolderPrefix(resolved) || ClimbsOut(resolved))
    {
        Log(TString("Effect : the texture name %s leaves the asset folders and is not loaded") % name);
        return false;
    }
    return true;
}

} // namespace HV50

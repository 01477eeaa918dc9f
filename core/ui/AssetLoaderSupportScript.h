#pragma once

#include <string_view>

namespace HV50
{

// The chunk name the asset-list support functions are loaded under.
inline constexpr char AssetLoaderSupportChunkName[] = "assetloadersupport.lua";

// The Lua source of the asset-list support functions (DoAddFiles, CleanFiles, Add, AddTree,
// Exclude, ExcludeTree, AsAtlas, HandleMask, Load). They build on the natives a TAssetLoader
// registers: GetNextFile, _AddFiles, _StartAtlas and _EndAtlas.
std::string_view AssetLoaderSupportSource();

} // namespace HV50

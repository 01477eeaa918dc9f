#pragma once

#include <string_view>

namespace HV50
{

// The Lua scripts built into the program, carried as source (the .lua files beside this one).

// The chunk name the asset-list support functions are loaded under.
inline constexpr char AssetLoaderSupportChunkName[] = "assetloadersupport.lua";
// The asset-list support functions (DoAddFiles, CleanFiles, Add, AddTree, Exclude, ExcludeTree,
// AsAtlas, HandleMask, Load) over the natives a TAssetLoader registers.
std::string_view AssetLoaderSupportSource();

// The chunk name the window system's Lua layer is loaded under.
inline constexpr char WindowSystemChunkName[] = "gScreenInit";
// The window system's Lua layer: constants, the creation protocol, styles, modal dialogs,
// message waiting, movie calls, animation-script commands. It runs once per window script after
// the native globals exist.
std::string_view WindowSystemSource();

} // namespace HV50

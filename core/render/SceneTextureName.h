#pragma once

#include "core/base/TString.h"

namespace HV50
{

// False for a texture name from a scene file that could reach outside the asset folders: one with
// a folder prefix ("user:", "desktop:", "::", any "name:" before its first "/"), an absolute one,
// or one holding a ".." path segment, each looked for behind any "assets/" steps, which the file
// layer takes off. Logs the refusal.
bool IsAcceptableSceneTextureName(const TString& name);

} // namespace HV50

#pragma once

#include "core/base/TString.h"

#include <memory>

// How the objects of a 3D container file are named in the asset manager: the container's base
// name, then "<", the object's own name and ">".

namespace HV50
{

class TAsset;

// The file name without its "?" options, without a "<" selector, then without a trailing ".dae"
// and after that a trailing ".q3d" (both case-sensitive): models/house.dae gives models/house.
TString ContainerBaseName(const TString& fileName);
TString SubAssetName(const TString& baseName, const TString& objectName);
// Registers the object under its sub-asset name, without aliases, when an asset manager exists.
void PublishSubAsset(const TString& baseName, const TString& objectName,
                     const std::shared_ptr<TAsset>& object);
// Registers the object, without aliases, under its own name, or with "_" appended as often as the
// asset manager already holds the name: two meshes "Box" become "Box" and "Box_". Nothing without
// an asset manager.
void RegisterUnderFreeName(const TString& name, const std::shared_ptr<TAsset>& object);

} // namespace HV50

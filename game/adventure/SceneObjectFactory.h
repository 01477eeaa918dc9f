#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class IPickableObjectOwner;
class qlCPickableObject;

using SceneObjectMaker = std::unique_ptr<qlCPickableObject> (*)(const TString& layerName,
                                                                IPickableObjectOwner* owner,
                                                                std::uint16_t subScene);

// One row of the factory: the markers that choose a kind and the maker of its objects. A kind
// not built yet has no maker: its layers get no object.
struct SceneObjectKind
{
    const char* className;
    std::vector<const char*> markers;
    SceneObjectMaker make;
};

// The rows in the order they are tested; the first whose marker the layer name contains (anywhere,
// case-sensitive) decides. Null when none does.
const SceneObjectKind* FindSceneObjectKind(const TString& layerName);

// The object of the layer's kind, or null for an unmarked layer.
std::unique_ptr<qlCPickableObject> CreateSceneObject(const TString& layerName, IPickableObjectOwner* owner,
                                                     std::uint16_t subScene);
// Appends the layer's object, when there is one, to the owner's object list.
void CreateSceneObjectInto(const TString& layerName, std::uint16_t subScene, IPickableObjectOwner* owner,
                           std::vector<std::unique_ptr<qlCPickableObject>>& objects);

} // namespace HV50

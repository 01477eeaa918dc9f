/*
 * Turns a layer name into a scene object through one table that pairs name markers with maker
 * functions. A name goes through the rows until a marker matches, and that row's maker builds the
 * object with its owner and sub-scene number. The caller gets either the object itself or has it
 * added to a list. The lookup is also usable alone, which lets other code ask what kind a name
 * stands for without building anything.
 */
#include "game/adventure/SceneObjectFactory.h"

#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCBonusObject.h"
#include "game/adventure/qlCEmptySceneObject.h"
#include "game/adventure/qlCHOGToggleObject.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/adventure/qlCMessageObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPrerequisteInventoryMaskObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/adventure/qlCRequiredObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "game/adventure/qlCTutorialObject.h"

#include <utility>

namespace HV50
{

namespace
{

// Each instantiation has exactly the SceneObjectMaker signature, so its address fits a table row.
// Kinds that need a step after construction, such as creating an effect, use their own Make
// function instead.
template <typename Kind>
std::unique_ptr<qlCPickableObject> Make(const TString& layerName, IPickableObjectOwner* owner,
                                        std::uint16_t subScene)
{
    return std::make_unique<Kind>(layerName, owner, subScene);
}

// The order is binding: "Background" wins over every other marker, "subH" is tested before "sub",
// and the exit markers keep their '-' so that "navNE-" is not read as "navN-".
const std::vector<SceneObjectKind>& Kinds()
{
    // Built once, on the first call, and kept until the program ends, so pointers to its rows stay
    // valid. The class names are also compared as text by the kind tests, so a changed spelling
    // here makes those tests answer false.
    static const std::vector<SceneObjectKind> kinds = {
        {"qlCSceneObject", {"Background"}, &Make<qlCSceneObject>},
        {"qlCTutorialObject", {"tut-", "tutN-", "tutE-", "tutS-", "tutW-"}, &Make<qlCTutorialObject>},
        {"qlCPickableObject", {"pick-"}, &Make<qlCPickableObject>},
        {"qlCRequiredObject", {"req-"}, &Make<qlCRequiredObject>},
        {"qlCKeyObject", {"key-"}, &Make<qlCKeyObject>},
        {"qlCInventoryObject", {"inv-"}, &Make<qlCInventoryObject>},
        {"qlCPrerequisteInventoryMaskObject", {"pre-"}, &Make<qlCPrerequisteInventoryMaskObject>},
        {"qlCMessageObject", {"msg-"}, &Make<qlCMessageObject>},
        {"qlCNonListPickableObject", {"hot-"}, &MakeNonListPickableObject},
        {"qlCPrerequisteListMaskObject", {"mmask-"}, &Make<qlCPrerequisteListMaskObject>},
        {"qlCNavigationObject",
         {"navN-", "navNE-", "navE-", "navSE-", "navS-", "navSW-", "navW-", "navNW-"},
         &MakeNavigationObject},
        {"qlCHOGObject", {"subH"}, &MakeHOGObject},
        {"qlCActionObject", {"sub"}, &MakeActionObject},
        {"qlCHOGToggleObject", {"TOG-"}, &Make<qlCHOGToggleObject>},
        {"qlCBonusObject", {"BNS-"}, &MakeBonusObject},
        {"qlCEmptySceneObject", {"EMP-"}, &Make<qlCEmptySceneObject>},
    };
    return kinds;
}

} // namespace

const SceneObjectKind* FindSceneObjectKind(const TString& layerName)
{
    // Row order decides, not the marker's place in the name: "pick-subway" contains both "pick-"
    // and "sub", but the "pick-" row comes first and makes it a pickable object.
    for (const SceneObjectKind& kind : Kinds())
    {
        for (const char* marker : kind.markers)
        {
            if (ContainsMarker(layerName, marker))
            {
                return &kind;
            }
        }
    }
    return nullptr;
}

std::unique_ptr<qlCPickableObject> CreateSceneObject(const TString& layerName, IPickableObjectOwner* owner,
                                                     std::uint16_t subScene)
{
    const SceneObjectKind* kind = FindSceneObjectKind(layerName);
    return kind && kind->make ? kind->make(layerName, owner, subScene) : nullptr;
}

void CreateSceneObjectInto(const TString& layerName, std::uint16_t subScene, IPickableObjectOwner* owner,
                           std::vector<std::unique_ptr<qlCPickableObject>>& objects)
{
    // A null result is dropped here, so an unmarked layer adds no empty entry to the list;
    // otherwise ownership moves into it.
    if (std::unique_ptr<qlCPickableObject> object = CreateSceneObject(layerName, owner, subScene))
    {
        objects.push_back(std::move(object));
    }
}

} // namespace HV50

/*
 * Answers what kind a scene object is, in one of two ways. Some tests ask the object's run-time
 * class; the others run its name through the factory table again and compare the class name of the
 * row found. The second way depends on the name still holding the marker that chose the row.
 */
#include "game/adventure/SceneObjectKinds.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCBonusObject.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/adventure/qlCMessageObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCTutorialObject.h"

#include <cstring>

namespace HV50
{

namespace
{

bool MadeAs(qlCPickableObject& object, const char* className)
{
    // The first matching row counts, not just any marker in the name: "inv-lamp" gives the
    // inventory row, while "pick-inv-lamp" stops at the earlier "pick-" row and is no inventory
    // object.
    const SceneObjectKind* kind = FindSceneObjectKind(object.GetName());
    return kind && std::strcmp(kind->className, className) == 0;
}

} // namespace

bool IsTutorialObject(qlCPickableObject& object)
{
    return dynamic_cast<qlCTutorialObject*>(&object) != nullptr;
}

bool IsMessageObject(qlCPickableObject& object)
{
    return dynamic_cast<qlCMessageObject*>(&object) != nullptr;
}

bool IsInventoryObject(qlCPickableObject& object)
{
    return MadeAs(object, "qlCInventoryObject");
}

bool IsRestoredInventoryObject(qlCPickableObject& /*object*/)
{
    // Restored items are made from the carried items, never from a layer.
    return false;
}

bool IsKeyObject(qlCPickableObject& object)
{
    return dynamic_cast<qlCKeyObject*>(&object) != nullptr;
}

bool IsNavigationObject(qlCPickableObject& object)
{
    return dynamic_cast<qlCNavigationObject*>(&object) != nullptr;
}

bool IsBonusObject(qlCPickableObject& object)
{
    return dynamic_cast<qlCBonusObject*>(&object) != nullptr;
}

bool IsInventoryMaskObject(qlCPickableObject& object)
{
    return MadeAs(object, "qlCPrerequisteInventoryMaskObject");
}

bool IsListMaskObject(qlCPickableObject& object)
{
    return MadeAs(object, "qlCPrerequisteListMaskObject");
}

int NavigationDirection(qlCPickableObject& object)
{
    // The pointer form of the cast gives null for other kinds, which then answer None instead of a
    // direction.
    const auto* exit = dynamic_cast<qlCNavigationObject*>(&object);
    return exit ? exit->GetDirection() : qlCNavigationObject::None;
}

} // namespace HV50

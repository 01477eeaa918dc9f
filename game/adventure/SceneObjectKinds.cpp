#include "game/adventure/SceneObjectKinds.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCMessageObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCTutorialObject.h"

#include <cstring>

namespace HV50
{

namespace
{

bool MadeAs(qlCPickableObject& object, const char* className)
{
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
    return MadeAs(object, "qlCKeyObject");
}

bool IsNavigationObject(qlCPickableObject& object)
{
    return MadeAs(object, "qlCNavigationObject");
}

bool IsBonusObject(qlCPickableObject& object)
{
    return MadeAs(object, "qlCBonusObject");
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
    static const char* const markers[] = {"navN-", "navNE-", "navE-", "navSE-",
                                          "navS-", "navSW-", "navW-", "navNW-"};
    if (!IsNavigationObject(object))
    {
        return 8;
    }
    for (int direction = 0; direction < 8; ++direction)
    {
        if (object.GetName().Find(markers[direction]) >= 0)
        {
            return direction;
        }
    }
    return 8;
}

} // namespace HV50

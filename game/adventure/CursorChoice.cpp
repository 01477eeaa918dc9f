/*
 * Picks the mouse cursor from what lies under the pointer and applies it to the HUD's cursor set.
 * UpdateCursor joins the two halves: ChooseCursor only decides, and ApplyCursorChoice changes the
 * shared cursor state and the platform's cursor. The tests run in order of priority, with the
 * inventory pop-up first, then a held item, the bar, and last the scene's objects.
 */
#include "game/adventure/CursorChoice.h"

#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CCursorSet.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"

#include <cstring>
#include <initializer_list>

namespace HV50
{
namespace
{

bool ScreenHasChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    return child && child->GetEngineWindow();
}

// Objects are told apart by the factory row their layer name falls in: each row makes one class.
bool IsOfKind(const SceneObjectKind* kind, std::initializer_list<const char*> classNames)
{
    // A layer name that falls in no factory row belongs to no kind, so such an object ends up with
    // the plain cursor.
    if (!kind)
    {
        return false;
    }
    for (const char* className : classNames)
    {
        if (std::strcmp(kind->className, className) == 0)
        {
            return true;
        }
    }
    return false;
}

} // namespace

TCursorChoice ChooseCursor(CHiddenObjectGameGUI& hud, CPickableScene& scene, const qlPoint& point)
{
    const TCursorChoice plain{CCursorSet::kDefault, CCursorSet::kNoDirection};
    if (ScreenHasChild("inventoryPopUp"))
    {
        return plain;
    }
    if (hud.GetHeldItem())
    {
        return {CCursorSet::kHold, CCursorSet::kNoDirection};
    }
    if (hud.IsOverBar(point))
    {
        return plain;
    }
    CPickableScene::ObjectList& objects = scene.GetObjects();
    // Walks from the end of the list, and the first object hit decides, even if its kind only
    // yields the plain cursor.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        qlCPickableObject& object = **it;
        const SceneObjectKind* kind = FindSceneObjectKind(object.GetName());
        // Skipped before the hit test, so a tutorial spot does not mask the object it covers.
        if (IsOfKind(kind, {"qlCTutorialObject"}))
        {
            continue;
        }
        qlPoint at = point;
        if (!object.HitTest(&at, 1))
        {
            continue;
        }
        if (IsOfKind(kind, {"qlCHOGObject", "qlCActionObject"}))
        {
            return {CCursorSet::kInvestigate, CCursorSet::kNoDirection};
        }
        // With the list flag set, these kinds match nothing further down and get the plain cursor.
        if (IsOfKind(kind, {"qlCInventoryObject", "qlCKeyObject"}) && !scene.IsListFlagSet())
        {
            return {CCursorSet::kCollect, CCursorSet::kNoDirection};
        }
        if (IsOfKind(kind, {"qlCMessageObject", "qlCPrerequisteInventoryMaskObject"}))
        {
            return {CCursorSet::kInfo, CCursorSet::kNoDirection};
        }
        if (IsOfKind(kind, {"qlCNavigationObject"}))
        {
            // The kind comes from the name, not from the object itself, so the cast is checked and
            // an object of another class gives an arrow without direction.
            const auto* exit = dynamic_cast<const qlCNavigationObject*>(&object);
            return {CCursorSet::kArrowOnly, exit ? exit->GetDirection() : CCursorSet::kNoDirection};
        }
        return plain;
    }
    return plain;
}

void ApplyCursorChoice(CCursorSet& cursors, const TCursorChoice& choice)
{
    if (cursors.mode == choice.mode)
    {
        return;
    }
    // The system cursor shows in the default mode and is hidden in every other one.
    GetPlatform()->ShowSystemCursor(choice.mode == CCursorSet::kDefault);
    cursors.mode = choice.mode;
    // A direction has meaning for the arrow alone; leaving that mode clears it.
    cursors.direction = choice.mode == CCursorSet::kArrowOnly ? choice.direction : CCursorSet::kNoDirection;
}

void UpdateCursor(CHiddenObjectGameGUI& hud, CPickableScene& scene, const qlPoint& point)
{
    if (CCursorSet* cursors = hud.GetCursorSet())
    {
        ApplyCursorChoice(*cursors, ChooseCursor(hud, scene, point));
    }
}

} // namespace HV50

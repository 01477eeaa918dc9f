/*
 * Helpers for a scene's object list, in which a later place means nearer the top; objects are
 * found by pointer, and ownership stays with the list.
 */
#include "game/minigames/SceneGameSupport.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIRenderer.h"

#include <algorithm>

namespace HV50
{

void FlushRendererFrame()
{
    qlIRenderer* renderer = GetRenderer();
    // EndDraw may only follow a BeginDraw that succeeded.
    if (renderer && !renderer->IsDrawing() && renderer->BeginDraw())
    {
        renderer->EndDraw();
    }
}

qlCPickableObject* FindTopMost(const SceneObjects& objects, const std::function<bool(qlCPickableObject&)>& test)
{
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
    {
        if (test(**object))
        {
            return object->get();
        }
    }
    return nullptr;
}

void MoveToEnd(SceneObjects& objects, const qlCPickableObject* object)
{
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [object](const auto& candidate) { return candidate.get() == object; });
    if (found != objects.end())
    {
        // Rotating keeps the order of the others: moving B in A, B, C, D gives A, C, D, B.
        std::rotate(found, found + 1, objects.end());
    }
}

std::size_t IndexOf(const SceneObjects& objects, const qlCPickableObject* object)
{
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        if (objects[i].get() == object)
        {
            return i;
        }
    }
    // ObjectAt turns this value into null, so a missing object stays missing when its place is
    // looked up again.
    return objects.size();
}

qlCPickableObject* ObjectAt(const SceneObjects& objects, std::size_t index)
{
    return index < objects.size() ? objects[index].get() : nullptr;
}

} // namespace HV50

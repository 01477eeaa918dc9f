#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace HV50
{

class qlCPickableObject;
struct qlPoint;

// Small steps the picture mini-games share on their scene's object list.
using SceneObjects = std::vector<std::unique_ptr<qlCPickableObject>>;

// Begins and ends an empty frame so that the renderer takes up its recreated device; inside a
// running frame nothing happens (a second frame cannot begin there).
void FlushRendererFrame();

// The top-most object (last in the list) that passes the test; null for none.
qlCPickableObject* FindTopMost(const SceneObjects& objects, const std::function<bool(qlCPickableObject&)>& test);

// Moves the object to the end of the list, where it is drawn and picked first.
void MoveToEnd(SceneObjects& objects, const qlCPickableObject* object);

// The object's position in the list; the list's size when it is not there.
std::size_t IndexOf(const SceneObjects& objects, const qlCPickableObject* object);
// The object at the position; null past the end.
qlCPickableObject* ObjectAt(const SceneObjects& objects, std::size_t index);

} // namespace HV50

#pragma once

namespace HV50
{

class qlCPickableObject;

// The kind tests of the hidden-object game. Kinds whose class this build has are tested by class
// (derived classes included); the others by the factory row their layer name selects, which is
// the class the factory makes such a layer into.
bool IsTutorialObject(qlCPickableObject& object);
// Tutorial objects are message objects too.
bool IsMessageObject(qlCPickableObject& object);
// Restored inventory objects are inventory objects too.
bool IsInventoryObject(qlCPickableObject& object);
bool IsRestoredInventoryObject(qlCPickableObject& object);
bool IsKeyObject(qlCPickableObject& object);
bool IsNavigationObject(qlCPickableObject& object);
bool IsBonusObject(qlCPickableObject& object);
bool IsInventoryMaskObject(qlCPickableObject& object);
bool IsListMaskObject(qlCPickableObject& object);
// The compass direction of an exit (0 north to 7 north-west), 8 for none.
int NavigationDirection(qlCPickableObject& object);

} // namespace HV50

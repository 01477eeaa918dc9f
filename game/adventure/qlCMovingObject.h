#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

// A scene object whose sprite glides from its move start to a target over several steps; the
// match-three and sliding-squares boards drive it.
class qlCMovingObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    // On the main scene.
    static std::unique_ptr<qlCMovingObject> Create(const TString& name, IPickableObjectOwner* owner);

    // A target of (0, 0, 0) means at rest.
    bool IsMoving() const;
    // Advances by fraction of the move; within half a unit of the target on every axis it snaps
    // there and comes to rest.
    void Step(float fraction);

    bool IsPresent() const { return m_present; }
    void SetPresent(bool present) { m_present = present; }
    const qlV3d& GetTarget() const { return m_target; }
    void SetTarget(const qlV3d& target) { m_target = target; }
    const qlV3d& GetMoveStart() const { return m_moveStart; }
    void SetMoveStart(const qlV3d& moveStart) { m_moveStart = moveStart; }

private:
    bool m_present = true;
    qlV3d m_target;
    qlV3d m_moveStart;
};

} // namespace HV50

/*
 * Moves a sprite in a straight line, one Step call at a time. Target and move start must both be
 * set before stepping; arrival clears the target, which ends the motion.
 */
#include "game/adventure/qlCMovingObject.h"

#include "game/framework/qlISprite.h"

#include <cmath>

namespace HV50
{

namespace
{

constexpr float kSnapDistance = 0.5f;

bool IsNear(float a, float b)
{
    return std::fabs(a - b) < kSnapDistance;
}

} // namespace

std::unique_ptr<qlCMovingObject> qlCMovingObject::Create(const TString& name, IPickableObjectOwner* owner)
{
    return std::make_unique<qlCMovingObject>(name, owner, 0);
}

bool qlCMovingObject::IsMoving() const
{
    return !(m_target == qlV3d());
}

void qlCMovingObject::Step(float fraction)
{
    const std::shared_ptr<qlISprite>& sprite = GetSprite();
    if (!IsMoving() || !sprite)
    {
        return;
    }
    const qlV3d position = sprite->GetPosition();
    qlV3d next;
    if (IsNear(position.x, m_target.x) && IsNear(position.y, m_target.y) && IsNear(position.z, m_target.z))
    {
        next = m_target;
        // The zero target doubles as the rest mark, so the origin cannot serve as a destination.
        m_target = qlV3d();
    }
    else
    {
        // The fraction applies to the whole move, not the remainder, so speed is even: from 0 to
        // 100, 0.25 adds 25 per step.
        next = qlV3d(position.x + (m_target.x - m_moveStart.x) * fraction,
                     position.y + (m_target.y - m_moveStart.y) * fraction,
                     position.z + (m_target.z - m_moveStart.z) * fraction);
    }
    sprite->SetPosition(&next);
}

} // namespace HV50

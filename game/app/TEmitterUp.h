#pragma once

#include "game/app/TEmitterLocus.h"

namespace HV50
{

// An effect sprite's emitter direction ("dUp"), upright (0, -1) until its sprite is drawn.
class TEmitterUp final : public TEmitterLocus
{
public:
    TEmitterUp() : TEmitterLocus(TVec2(0.0f, -1.0f)) {}

    static const void* ClassId();
    const char* GetClassName() const override { return "TEmitterUp"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TParticleFunction::IsKindOf(classId);
    }
};

} // namespace HV50

#pragma once

#include "core/base/TVec2.h"
#include "core/particles/TParticleFunction.h"
#include "core/particles/TParticleValueStack.h"

namespace HV50
{

// A particle parameter of two floats that its owner sets: an effect sprite's emitter position
// ("dLocus"). Scripts read it like a member.
class TEmitterLocus : public TParticleFunction
{
public:
    explicit TEmitterLocus(const TVec2& value = TVec2(400.0f, 300.0f)) : m_value(value) {}

    static const void* ClassId();
    const char* GetClassName() const override { return "TEmitterLocus"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TParticleFunction::IsKindOf(classId);
    }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const float xy[2] = {m_value.x, m_value.y};
        return stack.Push(xy, 2);
    }

    const TVec2& GetValue() const { return m_value; }
    void SetValue(const TVec2& value) { m_value = value; }

private:
    TVec2 m_value;
};

} // namespace HV50

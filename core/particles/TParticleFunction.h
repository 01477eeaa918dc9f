#pragma once

#include "core/base/TString.h"
#include "core/particles/ParticleColumnOp.h"

#include <cstdint>

namespace HV50
{

struct TParticleView;
class TParticleValueStack;

// A node of a compiled particle program. Evaluate takes the node's arguments from the stack,
// pushes its result (if any) and answers false when the arguments do not fit, which ends the
// program for the current particle.
class TParticleFunction
{
public:
    virtual ~TParticleFunction() = default;

    static const void* StaticClassId();
    virtual const char* GetClassName() const { return "TParticleFunction"; }
    virtual bool IsKindOf(const void* classId) const { return classId == StaticClassId(); }
    bool IsA(const void* classId) const { return IsKindOf(classId); }

    virtual void Initialize() {}
    // Floats of the result, as known when compiling with these argument sizes.
    virtual std::uint8_t GetResultComponents(int argCount, const std::uint8_t* argComponents) const = 0;
    virtual bool Evaluate(TParticleView& view, TParticleValueStack& stack) = 0;
    // The same computation over columns of particles, when the node has one.
    virtual TParticleColumnOp GetColumnOp() const { return TParticleColumnOp::None; }

    const TString& GetName() const { return m_name; }
    void SetName(const TString& name) { m_name = name; }

private:
    TString m_name;
};

} // namespace HV50

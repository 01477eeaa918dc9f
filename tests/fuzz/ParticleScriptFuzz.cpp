// Runs arbitrary text as a particle effect script: the load, a few updates of fuzzed lengths
// and a pass over the live particles as a renderer makes it. A Lua instruction budget ends
// scripts that loop forever (the JIT is off, so the count hook always fires).

#include "core/base/Settings.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleCollection.h"
#include "core/particles/TParticleRenderer.h"
#include "core/ui/TScript.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace
{

constexpr int kHookEvery = 1000;
constexpr int kBudget = 2000; // hook calls: two million instructions a call into Lua
int g_hookCalls = 0;

void CountInstructions(lua_State* state, lua_Debug*)
{
    if (++g_hookCalls > kBudget)
        luaL_error(state, "instruction budget spent");
}

// Reads every float of every live record, as a drawing pass would.
class TReadingRenderer final : public HV50::TParticleRenderer
{
public:
    void Draw(const HV50::TVec3*, float, const HV50::TParticleCollection& particles) override
    {
        for (std::int32_t p = particles.FirstLive(); p != HV50::TParticleCollection::kNone;
             p = particles.NextLive(p))
            for (std::int32_t i = 0; i < particles.GetFloatsPerRecord(); ++i)
                sum += particles.Record(p)[i];
    }
    void SetTexture(const std::shared_ptr<HV50::TTexture>&) override {}
    void SetOption(const HV50::TString&, const float*) override {}
    const float* GetDefaultParticle() const override { return m_default; }
    std::int32_t GetParticleStride() const override { return 10; }
    HV50::TString GetStreamDeclaration() const override
    {
        return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
               "pFrame = Allocate(1);\n";
    }

    float sum = 0.0f;

private:
    float m_default[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HV50::FuzzInput input(data, size);
    HV50::SetSetting("nojit", "1");
    const int updates = input.IntegralInRange<int>(0, 8);
    std::int32_t steps[8];
    for (std::int32_t& ms : steps)
        ms = input.IntegralInRange<std::int32_t>(-50, 200);
    const std::string script = input.Rest();

    TReadingRenderer renderer;
    HV50::TLuaParticleSystem system(&renderer);
    lua_sethook(system.GetScript()->GetState(), &CountInstructions, LUA_MASKCOUNT, kHookEvery);
    g_hookCalls = 0;
    // A name without ".lua" is run as text; with it, the load looks for a file and finds none.
    system.Load(script.c_str());
    for (int i = 0; i < updates; ++i)
    {
        g_hookCalls = 0;
        system.Update(steps[i]);
        g_hookCalls = 0;
        system.CreateParticles(static_cast<float>(steps[i]) / 10.0f);
    }
    const HV50::TVec3 offset(1, 2, 0);
    system.Draw(&offset);
    return 0;
}

#pragma once

#include "core/base/TString.h"
#include "core/base/TVec3.h"
#include "core/particles/TParticleCollection.h"
#include "core/particles/TParticleColumnProgram.h"
#include "core/particles/TParticleStep.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace HV50
{

class TParticleFunction;
class TParticleRenderer;
class TScript;
class TScriptCode;
struct TParticleView;
class TParticleValueStack;

// One particle effect written in Lua. The script declares the members of a float record per
// particle, compiles expressions into programs of expression nodes (an init stream run once per
// new particle, an animation stream run per live particle on every update), emits particles
// and runs its own Update once per update.
//
// The script runs in a Lua state of the system's own or, with the setting "lpsonescript", in one
// state shared by all systems. Every system-bound Lua function reaches its system through one
// binding slot per state; before each call into a shared state the calling system takes the
// slot (and its owner's bind hook rebinds the owner's globals), and a destroyed system clears
// it, so no function acts on a system that is gone.
//
// The animation pass runs its program over columns of particles (TParticleColumnProgram) when
// the program has a column form. Otherwise, and always for the init stream, programs run
// particle by particle from a flat step array: the two commonest steps, a constant and a member
// of the record, are carried in the step itself and pushed in place; every other node runs
// through a virtual call on a raw node pointer. The stack and the view are fixed-size locals of
// each pass, so such passes allocate nothing.
class TLuaParticleSystem
{
public:
    // Particle counts above this are cut to it (logged), as are counts whose buffer would pass
    // kMaxBufferFloats floats.
    static constexpr std::int32_t kMaxParticles = 1 << 20;
    static constexpr std::size_t kMaxBufferFloats = std::size_t{1} << 26;

    // Takes ownership of nothing: a null renderer makes a 2D renderer the system owns.
    explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
    virtual ~TLuaParticleSystem();
    TLuaParticleSystem(const TLuaParticleSystem&) = delete;
    TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

    // Runs a script file (a name containing ".lua") or, otherwise, the name as Lua text.
    // False when the file is missing or does not compile.
    //
    // A script the script limits stopped (TScriptLimits), while loading or in its Update, is not
    // run again: the effect ends (it is done, its particles gone), Update does nothing from then
    // on and Load gives false.
    virtual bool Load(const TString& name);
    // Runs the script's Update with the seconds, then the animation pass.
    virtual void Update(std::int32_t ms);

    // Empties programs, members, parameters and particles and sets the Lua side up again.
    void SetupScriptState();
    // Makes the node reachable from scripts as the global of that name; the node stays the
    // caller's. Returns the parameter's (negative) member offset.
    std::int32_t RegisterParameter(const TString& name, TParticleFunction* node);
    void Draw(const TVec3* offset);
    bool IsDone() const { return m_finished; }

    // Called before every call into a shared state, after the system took the binding slot.
    void SetBindHook(std::function<void()> hook) { m_bindHook = std::move(hook); }
    // Takes the binding slot of the Lua state for this system (and runs the bind hook).
    void Bind();

    TScript* GetScript() const { return m_script; }
    // Whether the system runs in the state all systems share ("lpsonescript").
    bool IsSharedState() const { return IsShared(); }
    TParticleRenderer& GetRenderer() const { return *m_renderer; }
    const TParticleCollection& GetCollection() const { return m_collection; }
    const std::vector<std::uint8_t>& GetMembers() const { return m_members; }
    std::int32_t GetStride() const { return m_stride; }
    std::uint32_t GetSharedIndex() const { return m_sharedIndex; }
    float GetAccumulator() const { return m_accumulator; }
    std::size_t GetInitStreamSize() const { return m_initStream.instructions.size(); }
    std::size_t GetAnimStreamSize() const { return m_animStream.instructions.size(); }
    std::size_t GetPendingSize() const { return m_pending.instructions.size(); }

    // The operations behind the Lua functions of the same names.
    void CreateParticles(float count);
    void SetNumParticles(double count);
    void EvaluateAnimStream(std::int32_t ms);
    // Whether animation passes may run in columns (on by default); off, every program runs
    // particle by particle, which gives the same floats.
    void SetColumnPasses(bool enabled) { m_columnPasses = enabled; }
    // Whether column passes may move record floats in tiles (on by default; the same floats).
    void SetTiledMoves(bool enabled) { m_tiledMoves = enabled; }
    // Whether the last animation pass ran in columns.
    bool RanInColumns() const { return m_ranInColumns; }
    // Pushes the compiled value's component count, or nothing; answers the result count.
    int CompileParam(lua_State* state, int index);
    // The node of a registered name, or null after "_ALERT('Type not found: ...')".
    std::shared_ptr<TParticleFunction> CreateNode(const TString& name);

private:
    using TStep = TParticleStep;
    using TStepKind = TParticleStep::TKind;
    struct TInstruction
    {
        std::shared_ptr<TParticleFunction> node;
        std::uint8_t argCount;
        std::vector<std::uint8_t> argComponents;
        TStep step;
    };
    struct TProgram
    {
        std::vector<TInstruction> instructions;
        std::vector<TStep> steps;
        TParticleColumnProgram columns;
    };
    struct TBinding;
    friend struct TParticleLuaFunctions;

    // Runs the script's Update (or the shared state's Update<n>) with the seconds.
    void CallScriptUpdate(float seconds);
    // Ends the effect whose script the limits stopped, with one log line.
    void EndStoppedScript();
    // Drops the name CallScriptUpdate keeps in the script's state.
    void ReleaseUpdateName();
    void Accumulate(TProgram& stream);
    void LayOutView(TParticleView& view, std::uint32_t ms) const;
    bool RunStream(const TProgram& stream, TParticleView& view, TParticleValueStack& stack) const;
    // Instructions of the pending program: a constant of 1 to 4 floats, a member (or parameter)
    // handle, a named node.
    void AddConstant(const float* values, int count);
    void AddMember(std::int32_t offset, std::int32_t count);
    void RegisterFunctions();
    // Runs text quietly (library, declaration, node wrappers) with the nargs values on top of the
    // stack as its arguments: errors are dropped.
    void RunQuiet(const char* text, std::size_t length, const char* chunkName, int nargs = 0);
    void SetTexture(const TString& name);
    bool IsShared() const;

    bool m_ownsRenderer;
    TParticleRenderer* m_renderer;
    TParticleCollection m_collection;
    TScript* m_script = nullptr;
    std::unique_ptr<TScript> m_ownScript;
    TBinding* m_binding = nullptr;
    std::uint32_t m_sharedIndex = 0;
    // The global "Update<n>" of the shared index.
    std::string m_sharedUpdateName;
    // Registry reference of the name of the Update to call, as a string of m_script's state;
    // 0 until the first call.
    int m_updateName = 0;
    bool m_sharedMode;
    std::shared_ptr<TScriptCode> m_scriptCode;
    TString m_scriptFolder;
    std::unique_ptr<float[]> m_buffer;
    std::int32_t m_stride = 0;
    std::vector<std::uint8_t> m_members;
    std::vector<TParticleFunction*> m_parameters;
    std::map<TString, std::shared_ptr<TParticleFunction> (*)()> m_factories;
    TProgram m_initStream;
    TProgram m_animStream;
    TProgram m_pending;
    bool m_pendingBroken = false;
    float m_alphaScale = 1.0f;
    bool m_finished = false;
    bool m_stopped = false; // the script limits stopped the script: it runs no more
    TString m_loadedName;   // the script file last run, for the log
    float m_accumulator = 0.0f;
    // The stack new particles' programs run on, kept: emitters make a few particles an update.
    std::unique_ptr<TParticleValueStack> m_initStack;
    bool m_columnPasses = true;
    bool m_tiledMoves = true;
    bool m_ranInColumns = false;
    std::function<void()> m_bindHook;
};

} // namespace HV50

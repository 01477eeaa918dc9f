/*
 * Runs particle effects written as Lua scripts, keeping each particle as a record of floats in one
 * buffer. While a script loads, CompileParam turns its tables into instructions in m_pending,
 * arguments before the node that takes them, and Accumulate moves them to the init or the anim
 * stream. Update runs the script's own Update, whose CreateParticles calls fill new records
 * through the init stream, and then runs the anim stream over the live records. Allocate widens
 * the record, so a script has to allocate its members before SetNumParticles sizes the buffer. In
 * shared mode several systems use one Lua state and one binding slot, so Bind must come before
 * script code runs for a system.
 */
#include "core/particles/TLuaParticleSystem.h"

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TGuid.h"
#include "core/base/TStringFormatter.h"
#include "core/files/VirtualPaths.h"
#include "core/particles/ParticleLibrary.h"
#include "core/particles/ParticleNodes.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/T2dParticleRenderer.h"
#include "core/particles/TParticleFunction.h"
#include "core/particles/TParticleValueStack.h"
#include "core/particles/TParticleView.h"
#include "core/render/TextureGetters.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptCallDepth.h"
#include "core/ui/TScript.h"
#include "core/ui/TScriptCode.h"
#include "core/ui/TScriptLimits.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>
#include <new>

namespace HV50
{

// The slot through which the Lua functions of one state reach their system.
struct TLuaParticleSystem::TBinding
{
    // Null once the system that was bound last is destroyed; functions that go through Bound then
    // do nothing.
    TLuaParticleSystem* system;
};

namespace
{

// Registry key of the binding userdata; the registry reference keeps the collector from freeing it
// while the state lives.
constexpr char kBindingKey[] = "HV50.ParticleSystemBinding";
// The metatable of member handles, kept where scripts do not reach it.
constexpr char kMemberMetatableKey[] = "HV50.ParticleMember";

// Process-wide state of all systems.
struct TSharedSystems
{
    // The step from 0 to 1 seeds the random generator, so it is seeded again whenever all systems
    // have gone and a new one appears.
    int liveSystems = 0;
    std::unique_ptr<TScript> sharedScript;
    // Systems whose m_script is sharedScript; the state is freed when this falls to 0 in a
    // destructor.
    int sharedUsers = 0;
    // Not lowered when systems go, so a new system does not take over the Update<n> global of an
    // earlier one.
    std::uint32_t nextSharedIndex = 0;
};

TSharedSystems& Systems()
{
    static TSharedSystems systems;
    return systems;
}

// The number Lua reads from the seconds printed with "%f": rounded to six decimals as printf
// rounds (seconds * 1e6 is exact in a double), then the nearest double to that decimal, which
// the division of two exact doubles gives.
double PrintedSeconds(float seconds)
{
    // For example, 0.016f is about 0.01600000076; times 1e6 that rounds to 16000, and the division
    // gives the double 0.016.
    return std::nearbyint(static_cast<double>(seconds) * 1e6) / 1e6;
}

// Truncates toward zero; NaN and values out of range give 0.
long long TruncateNumber(double value)
{
    // Written as a negated range test because NaN fails both comparisons and so takes this branch
    // too; casting such values to an integer would be undefined.
    if (!(value > -9.0e18 && value < 9.0e18))
        return 0;
    return static_cast<long long>(value);
}

// Packs a handle into one 32-bit word: offset in the low half, component count in the high half.
// Offset 10 with count 3 gives 0x0003000A; parameter offset -1 with count 1 gives 0x0001FFFF.
void PushMemberHandle(lua_State* state, std::int32_t offset, std::int32_t count)
{
    auto* word = static_cast<std::uint32_t*>(lua_newuserdata(state, sizeof(std::uint32_t)));
    *word = static_cast<std::uint16_t>(offset) | static_cast<std::uint32_t>(count & 0xFFFF) << 16;
    lua_getfield(state, LUA_REGISTRYINDEX, kMemberMetatableKey);
    lua_setmetatable(state, -2);
}

// The word of a member handle at the index, or false for anything else.
bool ReadMemberHandle(lua_State* state, int index, std::int32_t& offset, std::int32_t& count)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(std::uint32_t))
        return false;
    std::uint32_t word;
    std::memcpy(&word, lua_touserdata(state, index), sizeof word);
    // Going through int16_t brings the sign back: 0xFFFF becomes -1, a parameter, while record
    // offsets stay positive.
    offset = static_cast<std::int16_t>(word & 0xFFFF);
    count = static_cast<std::int32_t>(word >> 16);
    return true;
}

} // namespace

// The C functions registered in a particle state; each finds its system through the binding
// slot in its upvalue.
struct TParticleLuaFunctions
{
    static TLuaParticleSystem* Bound(lua_State* state)
    {
        // Upvalue 1 is the binding userdata that RegisterFunctions puts into each closure; the
        // system is read at call time, so one closure serves whichever system is bound.
        auto* binding =
            static_cast<TLuaParticleSystem::TBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
        if (binding != nullptr && binding->system != nullptr)
            return binding->system;
        // One message for the whole process, since a script may make such calls every frame.
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            Log("Particle script function called without a particle system; the call does nothing");
        }
        return nullptr;
    }

    static int RandomRange(lua_State* state)
    {
        // Arguments are truncated, not rounded: 2.9 becomes 2 and -2.9 becomes -2. An argument
        // that is not a number counts as 0.
        const int a = static_cast<int>(TruncateNumber(lua_tonumber(state, 1)));
        const int b = static_cast<int>(TruncateNumber(lua_tonumber(state, 2)));
        lua_pushnumber(state, HV50::RandomRange(ParticleRandom(), a, b));
        return 1;
    }
    static int RandomFloat(lua_State* state)
    {
        lua_pushnumber(state, ParticleRandom().RandomFloat());
        return 1;
    }
    // N is the number of values read from the script. The renderer is handed four floats whatever
    // N is, with the unread ones left at 0.
    template <int N> static int SetRendererOption(lua_State* state)
    {
        TLuaParticleSystem* system = Bound(state);
        if (system == nullptr)
            return 0;
        const char* name = lua_tostring(state, 1);
        float values[4] = {};
        for (int i = 0; i < N; ++i)
            values[i] = static_cast<float>(lua_tonumber(state, 2 + i));
        system->m_renderer->SetOption(name != nullptr ? name : "", values);
        return 0;
    }
    static int SetNumParticles(lua_State* state)
    {
        if (TLuaParticleSystem* system = Bound(state))
            system->SetNumParticles(lua_tonumber(state, 1));
        return 0;
    }
    static int SetTexture(lua_State* state)
    {
        TLuaParticleSystem* system = Bound(state);
        const char* name = lua_tostring(state, 1);
        if (system != nullptr && name != nullptr)
            system->SetTexture(name);
        return 0;
    }
    static int CreateParticles(lua_State* state)
    {
        if (TLuaParticleSystem* system = Bound(state))
            system->CreateParticles(static_cast<float>(lua_tonumber(state, 1)));
        return 0;
    }
    // Reserves n floats at the end of the record and returns a handle to them. With 10 floats in
    // use, Allocate(3) returns offset 10, count 3, and the stride becomes 13. If the record would
    // pass 255 floats, nothing is reserved and the script gets no value; the limit lets offsets
    // and counts fit in the bytes that steps and views use.
    static int Allocate(lua_State* state)
    {
        TLuaParticleSystem* system = Bound(state);
        if (system == nullptr)
            return 0;
        const long long n = std::clamp<long long>(TruncateNumber(lua_tonumber(state, 1)), 0, 255);
        if (system->m_stride + n > 255)
        {
            Log(TStringFormatter::Format(
                "Allocate(%d): a particle record holds at most 255 floats, %d are in use",
                static_cast<int>(n), system->m_stride));
            return 0;
        }
        PushMemberHandle(state, system->m_stride, static_cast<std::int32_t>(n));
        system->m_stride += static_cast<std::int32_t>(n);
        system->m_members.push_back(static_cast<std::uint8_t>(n));
        return 1;
    }
    static int CompileParam(lua_State* state)
    {
        TLuaParticleSystem* system = Bound(state);
        return system != nullptr ? system->CompileParam(state, 1) : 0;
    }
    // Splits a handle into offset and count for Lua code; anything that is not a handle gives no
    // results.
    static int GetParticleMemberParts(lua_State* state)
    {
        std::int32_t offset, count;
        if (!ReadMemberHandle(state, 1, offset, count))
            return 0;
        lua_pushnumber(state, offset);
        lua_pushnumber(state, count);
        return 2;
    }
    static int GetParticleCount(lua_State* state)
    {
        TLuaParticleSystem* system = Bound(state);
        if (system == nullptr)
            return 0;
        lua_pushnumber(state, system->m_collection.GetCount());
        return 1;
    }
    static int AccumulateInitStream(lua_State* state)
    {
        if (TLuaParticleSystem* system = Bound(state))
            system->Accumulate(system->m_initStream);
        return 0;
    }
    static int AccumulateAnimStream(lua_State* state)
    {
        if (TLuaParticleSystem* system = Bound(state))
            system->Accumulate(system->m_animStream);
        return 0;
    }
    static int Done(lua_State* state)
    {
        if (TLuaParticleSystem* system = Bound(state))
            system->m_finished = true;
        return 0;
    }
};

// A renderer passed in stays the caller's and has to outlive its use here; with null the system
// creates a 2D renderer and deletes it itself.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : m_ownsRenderer(renderer == nullptr),
      m_renderer(renderer != nullptr ? renderer : new T2dParticleRenderer()),
      m_sharedMode(GetSettingBool("lpsonescript")), m_initStack(std::make_unique<TParticleValueStack>())
{
    TSharedSystems& systems = Systems();
    if (systems.liveSystems++ == 0)
    {
        TGuid guid;
        CreateGuid(guid);
        std::uint32_t words[4];
        static_assert(sizeof guid >= sizeof words);
        // The generator takes its seed as four 32-bit words, so the first 16 bytes of the GUID are
        // copied into them.
        std::memcpy(words, &guid, sizeof words);
        ParticleRandom().SeedByArray(words, 4);
    }
    if (m_sharedMode)
    {
        m_sharedIndex = systems.nextSharedIndex++;
        m_sharedUpdateName = "Update" + std::to_string(m_sharedIndex);
    }
    // Comes last because it runs Lua code that can call back into this object, so the renderer and
    // the shared index must be set by now.
    SetupScriptState();
}

// Detaches from the Lua state before that state can go away. The order matters: the registry
// reference is released and the binding slot cleared while the memory of both still exists.
TLuaParticleSystem::~TLuaParticleSystem()
{
    ReleaseUpdateName();
    TSharedSystems& systems = Systems();
    --systems.liveSystems;
    // In a shared state another system may have bound itself since; its pointer must stay.
    if (m_binding != nullptr && m_binding->system == this)
        m_binding->system = nullptr;
    if (IsShared())
    {
        if (--systems.sharedUsers == 0)
            systems.sharedScript.reset();
        else
        {
            // The shared state lives on for others, so this system's update function is dropped by
            // hand; the full collection then frees what only that function held.
            m_script->DoLuaString(TStringFormatter::Format("Update%d=nil", m_sharedIndex));
            lua_gc(m_script->GetState(), LUA_GCCOLLECT, 0);
        }
    }
    m_ownScript.reset();
    m_collection.Reset();
    if (m_ownsRenderer)
        delete m_renderer;
}

// The null test comes first because sharedScript may be empty too, and two null pointers would
// otherwise compare as shared.
bool TLuaParticleSystem::IsShared() const
{
    return m_script != nullptr && m_script == Systems().sharedScript.get();
}

// Brings the system to the state a script is loaded into: empty programs, no particles, and a Lua
// state with the node wrappers, the C functions, the library and the renderer's declaration.
// Outside shared mode it builds a new Lua state; in shared mode it joins the existing one if there
// is one. Parameters registered earlier are forgotten and must be registered again.
void TLuaParticleSystem::SetupScriptState()
{
    // The reference belongs to the registry of the current state, so it is given back before
    // m_script changes.
    ReleaseUpdateName();
    m_pending = {};
    m_animStream = {};
    m_initStream = {};
    m_pendingBroken = false;
    m_parameters.clear();
    m_members.clear();
    // The collection points into m_buffer, so it lets go before the buffer is freed.
    m_collection.Reset();
    m_buffer.reset();

    TSharedSystems& systems = Systems();
    bool fresh = false;
    if (!m_sharedMode || !systems.sharedScript)
    {
        if (IsShared())
        {
            --systems.sharedUsers;
            m_script = nullptr;
        }
        m_ownScript.reset();
        auto script = std::make_unique<TScript>();
        lua_State* state = script->GetState();
        // Lua 5.1 library openers are meant to be called through Lua with the library name as
        // their argument, not directly from C++.
        lua_pushcfunction(state, &luaopen_math);
        lua_pushstring(state, LUA_MATHLIBNAME);
        lua_call(state, 1, 0);
        // Starts empty; the library chunk gets this table as its argument below and can fill it.
        lua_newtable(state);
        lua_setfield(state, LUA_REGISTRYINDEX, kMemberMetatableKey);
        // The two random functions need no system, so they carry no upvalue and are set once per
        // state.
        lua_pushcfunction(state, &LuaBinding::Counted<&TParticleLuaFunctions::RandomRange>);
        SetGlobalRaw(state, "RandomRange");
        lua_pushcfunction(state, &LuaBinding::Counted<&TParticleLuaFunctions::RandomFloat>);
        SetGlobalRaw(state, "RandomFloat");
        // One slot per state, not per system: in shared mode all systems write their own address
        // into this same userdata.
        auto* binding = static_cast<TBinding*>(lua_newuserdata(state, sizeof(TBinding)));
        binding->system = this;
        lua_setfield(state, LUA_REGISTRYINDEX, kBindingKey);
        if (m_sharedMode)
        {
            systems.sharedScript = std::move(script);
            systems.sharedUsers += 1;
            m_script = systems.sharedScript.get();
        }
        else
        {
            m_ownScript = std::move(script);
            m_script = m_ownScript.get();
        }
        fresh = true;
    }
    else if (m_script != systems.sharedScript.get())
    {
        // Reached when joining a shared state that is already set up. The test above keeps a
        // system that already uses it from being counted twice.
        m_ownScript.reset();
        systems.sharedUsers += 1;
        m_script = systems.sharedScript.get();
    }
    lua_State* state = m_script->GetState();
    lua_getfield(state, LUA_REGISTRYINDEX, kBindingKey);
    m_binding = static_cast<TBinding*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    // A reused slot may still name another system, and the code run below may call functions that
    // act on the bound one.
    Bind();

    m_factories.clear();
    for (const TParticleNodeEntry& entry : ParticleOperatorNodes())
        m_factories[entry.name] = entry.factory;
    for (const TParticleNodeEntry& entry : ParticleFunctionNodes())
    {
        m_factories[entry.name] = entry.factory;
        // For an entry named N this makes "function N(...) return CreateValue('N',{...}); end".
        // CreateValue is looked up when the wrapper is called, so it need not exist yet.
        const std::string wrapper = std::string("function ") + entry.name + "(...) return CreateValue('" +
                                    entry.name + "',{...}); end";
        RunQuiet(wrapper.data(), wrapper.size(), wrapper.c_str());
    }
    RegisterFunctions();
    // A shared state has already run the library for its first system.
    if (fresh)
    {
        const std::string_view library = ParticleLibrarySource();
        lua_getfield(state, LUA_REGISTRYINDEX, kMemberMetatableKey);
        RunQuiet(library.data(), library.size(), ParticleLibraryChunkName, 1);
    }
    // The count restarts before the declaration runs, so whatever it allocates lies at the front
    // of the record, where CreateParticles copies the renderer's default particle.
    m_stride = 0;
    const TString declaration = m_renderer->GetStreamDeclaration();
    RunQuiet(declaration.c_str(), std::strlen(declaration.c_str()),
             "TLuaParticleSystem ParticleRenderer init string");
}

// Gives each function the state's binding userdata as upvalue 1, where Bound looks for it. In a
// shared state this replaces the globals with equal closures over the same slot.
void TLuaParticleSystem::RegisterFunctions()
{
    lua_State* state = m_script->GetState();
    const std::pair<const char*, lua_CFunction> functions[] = {
        {"SetRendererOption1", &LuaBinding::Counted<&TParticleLuaFunctions::SetRendererOption<1>>},
        {"SetRendererOption2", &LuaBinding::Counted<&TParticleLuaFunctions::SetRendererOption<2>>},
        {"SetRendererOption3", &LuaBinding::Counted<&TParticleLuaFunctions::SetRendererOption<3>>},
        {"SetRendererOption4", &LuaBinding::Counted<&TParticleLuaFunctions::SetRendererOption<4>>},
        {"SetNumParticles", &LuaBinding::Counted<&TParticleLuaFunctions::SetNumParticles>},
        {"_SetTexture", &LuaBinding::Counted<&TParticleLuaFunctions::SetTexture>},
        {"CreateParticles", &LuaBinding::Counted<&TParticleLuaFunctions::CreateParticles>},
        {"Allocate", &LuaBinding::Counted<&TParticleLuaFunctions::Allocate>},
        {"CompileParam", &LuaBinding::Counted<&TParticleLuaFunctions::CompileParam>},
        {"GetParticleMemberParts", &LuaBinding::Counted<&TParticleLuaFunctions::GetParticleMemberParts>},
        {"GetParticleCount", &LuaBinding::Counted<&TParticleLuaFunctions::GetParticleCount>},
        {"AccumulateInitStream", &LuaBinding::Counted<&TParticleLuaFunctions::AccumulateInitStream>},
        {"AccumulateAnimStream", &LuaBinding::Counted<&TParticleLuaFunctions::AccumulateAnimStream>},
        {"Done", &LuaBinding::Counted<&TParticleLuaFunctions::Done>},
    };
    for (const auto& [name, function] : functions)
    {
        lua_getfield(state, LUA_REGISTRYINDEX, kBindingKey);
        lua_pushcclosure(state, function, 1);
        SetGlobalRaw(state, name);
    }
}

// Makes this system the one that the C functions of its state act on. Load and Update call it
// first because another system on a shared state may have run in between.
void TLuaParticleSystem::Bind()
{
    if (m_binding != nullptr)
        m_binding->system = this;
    if (m_bindHook)
        m_bindHook();
}

// Runs a chunk and drops any error without a report. The caller has already pushed nargs
// arguments; they are consumed whether the chunk loads or not.
void TLuaParticleSystem::RunQuiet(const char* text, std::size_t length, const char* chunkName, int nargs)
{
    lua_State* state = m_script->GetState();
    if (luaL_loadbuffer(state, text, length, chunkName) != 0)
    {
        // A failed load leaves its message on top of the arguments, hence one more to pop.
        lua_pop(state, 1 + nargs);
        return;
    }
    // The chunk was loaded above its arguments, but a call wants it below them: [arg, chunk]
    // becomes [chunk, arg].
    lua_insert(state, -(nargs + 1));
    if (TScriptLimits::CallWatched(state, nargs, 0, 0) != 0)
        lua_pop(state, 1);
}

// Makes a node available to scripts as a global handle. Offsets are negative to tell parameters
// from record members: the first gets -1, the second -2, so the list index is -offset - 1. Only
// the pointer is stored; the caller must keep the node alive while programs can run.
std::int32_t TLuaParticleSystem::RegisterParameter(const TString& name, TParticleFunction* node)
{
    m_parameters.push_back(node);
    const auto offset = -static_cast<std::int32_t>(m_parameters.size());
    lua_State* state = m_script->GetState();
    PushMemberHandle(state, offset, node->GetResultComponents(0, nullptr));
    SetGlobalRaw(state, name.c_str());
    node->SetName(name);
    return offset;
}

// A name containing ".lua" anywhere is a file path; any other string is run as script text. False
// means the system was already stopped or the file is missing or did not load. A script that
// raises an error still gives true.
bool TLuaParticleSystem::Load(const TString& name)
{
    if (m_stopped)
        return false;
    // A fraction left by an earlier script must not carry over into this one's particle count.
    m_accumulator = 0.0f;
    Bind();
    if (name.Find(".lua") < 0)
    {
        m_loadedName = "a script text";
        if (!m_script->DoLuaString(name) && m_script->CallWasStopped())
            EndStoppedScript();
    }
    else
    {
        if (!FileExists(name))
            return false;
        const std::string path = name.c_str();
        // For "fx/rain/drop.lua" the folder is "fx/rain/" and the search path "fx/rain/?;fx/?";
        // without a slash the folder is empty and the path is "?;fx/?".
        const std::size_t slash = path.rfind('/');
        m_scriptFolder = slash == std::string::npos ? TString() : TString(path.substr(0, slash + 1).c_str());
        m_script->SetScriptPath(m_scriptFolder + "?;fx/?");
        std::shared_ptr<TScriptCode> code = LoadScriptCode(name);
        if (!code)
            return false;
        m_scriptCode = code;
        m_loadedName = name;
        if (!m_script->RunScriptCode(*code, name) && m_script->CallWasStopped())
            EndStoppedScript();
    }
    if (m_stopped)
        return true;
    // The next script loaded into the shared state overwrites the global Update, so this system
    // keeps its function under its own numbered name.
    if (IsShared())
        m_script->DoLuaString(TStringFormatter::Format("Update%d=Update", m_sharedIndex));
    m_finished = false;
    return true;
}

// Ends the effect after the script limits cut it off: the particles go at once, and the flag makes
// later Load and Update calls return early, so the script is not started again.
void TLuaParticleSystem::EndStoppedScript()
{
    m_stopped = true;
    m_finished = true;
    m_collection.Reset();
    Log(TString::Printf("TLuaParticleSystem: the effect of %s was stopped by the script limits; it ends",
                        m_loadedName.c_str()));
}

void TLuaParticleSystem::Update(std::int32_t ms)
{
    if (m_stopped)
        return;
    Bind();
    // The script runs before the animation, so particles it creates now are already animated by
    // the full ms of this call.
    CallScriptUpdate(static_cast<float>(ms) / 1000.0f);
    EvaluateAnimStream(ms);
}

// Calls the script's update function with the time in seconds. The usual path calls the function
// directly; if the global is not a function, the equivalent text is run instead.
void TLuaParticleSystem::CallScriptUpdate(float seconds)
{
    // The call the text "Update(%f);" (or "Update<n>(%f);") makes, made without compiling it.
    const auto text = [this, seconds]
    {
        const double value = seconds;
        return IsShared() ? TStringFormatter::Format("Update%d(%f);", m_sharedIndex, value)
                          : TStringFormatter::Format("Update(%f);", value);
    };
    lua_State* state = m_script->GetState();
    const int base = lua_gettop(state);
    // The global looked up by its name kept as a Lua string: none is made and hashed per call.
    if (m_updateName == 0)
    {
        lua_pushstring(state, IsShared() ? m_sharedUpdateName.c_str() : "Update");
        m_updateName = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_updateName);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!lua_isfunction(state, -1))
    {
        // The text itself, which calls what can be called and reports the rest in its words.
        lua_settop(state, base);
        if (!m_script->DoLuaString(text()) && m_script->CallWasStopped())
            EndStoppedScript();
        return;
    }
    // The script must see the same number the text form would give it, hence the rounding to six
    // decimals.
    lua_pushnumber(state, PrintedSeconds(seconds));
    if (m_script->RunFunction(1, 0) != 0)
    {
        m_script->ReportError(text(), "running");
        // Puts the stack back to its height at entry, so failed calls do not pile up values frame
        // after frame.
        lua_settop(state, base);
        if (m_script->CallWasStopped())
            EndStoppedScript();
    }
}

void TLuaParticleSystem::ReleaseUpdateName()
{
    if (m_updateName != 0 && m_script != nullptr)
        luaL_unref(m_script->GetState(), LUA_REGISTRYINDEX, m_updateName);
    m_updateName = 0;
}

void TLuaParticleSystem::Draw(const TVec3* offset)
{
    if (m_collection.GetCount() > 0)
        m_renderer->Draw(offset, m_alphaScale, m_collection);
}

// Replaces the buffer with room for count records of the present stride; all live particles are
// lost. Negative counts become 0, and larger ones are cut to the particle limit or to what fits in
// kMaxBufferFloats, whichever is lower.
void TLuaParticleSystem::SetNumParticles(double count)
{
    long long n = TruncateNumber(count);
    if (n < 0)
        n = 0;
    long long cap = kMaxParticles;
    // With no members allocated the stride is 0, which must not reach the division.
    if (m_stride > 0)
        cap = std::min<long long>(cap, static_cast<long long>(kMaxBufferFloats / m_stride));
    if (n > cap)
    {
        Log(TStringFormatter::Format("SetNumParticles(%d): cut to %d particles",
                                     static_cast<int>(std::min<long long>(n, INT32_MAX)),
                                     static_cast<int>(cap)));
        n = cap;
    }
    m_collection.Reset();
    m_buffer.reset();
    const std::size_t floats = static_cast<std::size_t>(n) * static_cast<std::size_t>(m_stride);
    // At least one float is allocated, so a count of 0 still gives a valid pointer. The trailing
    // parentheses zero the buffer. If memory runs out, the collection stays reset and only a log
    // line is written.
    m_buffer.reset(new (std::nothrow) float[std::max<std::size_t>(floats, 1)]());
    if (!m_buffer)
    {
        Log("SetNumParticles: no memory for the particle buffer");
        return;
    }
    // Fixes the record size; a later Allocate raises m_stride but does not widen these records.
    m_collection.Resize(static_cast<std::int32_t>(n), m_stride, m_buffer.get());
}

// Tries the name as given, then under the script's folder, first with FindAsset and only then with
// LoadAsset. If none is usable, the renderer keeps the texture it had.
void TLuaParticleSystem::SetTexture(const TString& name)
{
    TAssetManager* manager = GetAssetManager();
    if (manager == nullptr)
        return;
    auto usable = [](const std::shared_ptr<TAsset>& asset)
    {
        if (!asset)
            return false;
        // An asset that is known but not loaded is loaded here and waited for; after that, only a
        // failed load rules it out.
        if (asset->GetLoadState() == TAsset::NotLoaded)
            asset->LoadAndWait();
        return asset->GetLoadState() != TAsset::LoadFailed;
    };
    std::shared_ptr<TAsset> asset = manager->FindAsset(name);
    if (!usable(asset))
        asset = manager->FindAsset(m_scriptFolder + name);
    if (!usable(asset))
        asset = manager->LoadAsset(name, false, true);
    if (!usable(asset))
        asset = manager->LoadAsset(m_scriptFolder + name, false, true);
    if (!usable(asset))
        return;
    if (std::shared_ptr<TTexture> texture = CastToTexture(asset))
        m_renderer->SetTexture(texture);
}

// Appends the pending program to a stream, so several calls build up one longer program. Steps are
// the compact form that runs; the instructions beside them own the nodes that the steps point to.
void TLuaParticleSystem::Accumulate(TProgram& stream)
{
    // The whole program goes, not just the unknown node, because the arguments already compiled
    // for it would be left without a taker. The flag is cleared so that the next program starts
    // afresh.
    if (m_pendingBroken)
    {
        Log("Particle program dropped: it names an unknown node");
        m_pending = {};
        m_pendingBroken = false;
        return;
    }
    for (TInstruction& instruction : m_pending.instructions)
    {
        // The step is copied before its instruction is moved from; its node pointer stays good
        // because ownership of the node moves along.
        stream.steps.push_back(instruction.step);
        stream.instructions.push_back(std::move(instruction));
    }
    // Any column form was prepared for the shorter list of steps.
    stream.columns.Clear();
    m_pending = {};
}

// Null for an unknown name, which is reported through the script's _ALERT function if there is
// one, else to the log.
std::shared_ptr<TParticleFunction> TLuaParticleSystem::CreateNode(const TString& name)
{
    const auto found = m_factories.find(name);
    if (found != m_factories.end())
        return found->second();
    lua_State* state = m_script->GetState();
    const std::string message = std::string("Type not found: ") + name.c_str();
    GetGlobalRaw(state, "_ALERT");
    if (lua_isfunction(state, -1))
    {
        lua_pushstring(state, message.c_str());
        if (TScriptLimits::CallWatched(state, 1, 0, 0) != 0)
            lua_pop(state, 1);
    }
    else
    {
        lua_pop(state, 1);
        Log(message.c_str());
    }
    return nullptr;
}

// Compiles one script value into m_pending and pushes its component count. Numbers and tables of
// two to four numbers become constants, handles become members or parameters, and other tables
// become nodes. Arguments are compiled before their node is added, so a node over 1 and a member
// gives constant, member, node, the order a value stack needs. The return value is the number of
// Lua results; 0 means nothing could be compiled.
int TLuaParticleSystem::CompileParam(lua_State* state, int index)
{
    // Made absolute because the pushes below shift relative indices: with five values on the
    // stack, -1 becomes 5.
    index = index > 0 ? index : lua_gettop(state) + index + 1;
    std::int32_t offset, count;
    const int type = lua_type(state, index);
    if (type == LUA_TTABLE)
    {
        lua_getfield(state, index, "cmd");
        const bool hasCommand = !lua_isnil(state, -1);
        lua_pop(state, 1);
        const int length = static_cast<int>(lua_objlen(state, index));
        // A table is a command if it has "cmd" or holds anything that is not a number. {1, 2, 3}
        // is a constant, while {1, handle} becomes an fVec node with the table itself as its
        // parameters.
        bool isCommand = hasCommand;
        for (int i = 1; i <= length && !isCommand; ++i)
        {
            lua_rawgeti(state, index, i);
            isCommand = !lua_isnumber(state, -1);
            lua_pop(state, 1);
        }
        if (isCommand)
        {
            std::string name = "fVec";
            // The function goes on the stack before its argument, as lua_call expects.
            GetGlobalRaw(state, "CompileParameters");
            lua_getfield(state, index, "cmd");
            if (lua_isstring(state, -1) && lua_objlen(state, -1) > 0)
            {
                name = lua_tostring(state, -1);
                lua_pop(state, 1);
                lua_getfield(state, index, "params");
            }
            else
            {
                lua_pop(state, 1);
                lua_pushvalue(state, index);
            }
            // Counted now because the call consumes the parameter table; a missing "params" counts
            // as 0.
            const int n = static_cast<int>(lua_objlen(state, -1));
            // The parameters' compiler calls back here for each nested command: a nested table
            // nests native frames as deep as the table goes.
            const TScriptCallDepth depth(state);
            if (depth.IsRefused())
                TScriptCallDepth::Raise(state);
            lua_call(state, 1, 1);
            std::shared_ptr<TParticleFunction> node = CreateNode(name.c_str());
            if (!node)
            {
                lua_pop(state, 1);
                // The arguments are already in m_pending, so the flag tells Accumulate to drop
                // them with the rest.
                m_pendingBroken = true;
                return 0;
            }
            TInstruction instruction{node,
                                     static_cast<std::uint8_t>(n),
                                     std::vector<std::uint8_t>(static_cast<std::uint8_t>(n), 0),
                                     {}};
            instruction.step.node = node.get();
            instruction.step.argCount = instruction.argCount;
            // Entry i + 1 is the component count of argument i; without a table the counts stay 0.
            if (lua_istable(state, -1))
                for (int i = 0; i < instruction.argCount; ++i)
                {
                    lua_rawgeti(state, -1, i + 1);
                    instruction.argComponents[i] =
                        static_cast<std::uint8_t>(TruncateNumber(lua_tonumber(state, -1)));
                    lua_pop(state, 1);
                }
            lua_pop(state, 1);
            // The width of the result can depend on the arguments, so the node works it out; the
            // enclosing command receives it as its own argument's count.
            const std::uint8_t result =
                node->GetResultComponents(instruction.argCount, instruction.argComponents.data());
            m_pending.instructions.push_back(std::move(instruction));
            lua_pushnumber(state, result);
            return 1;
        }
        // A table of plain numbers with one entry, none, or more than four is no constant, and the
        // script gets no value back.
        if (length < 2 || length > 4)
            return 0;
        float values[4];
        for (int i = 0; i < length; ++i)
        {
            lua_rawgeti(state, index, i + 1);
            values[i] = static_cast<float>(lua_tonumber(state, -1));
            lua_pop(state, 1);
        }
        AddConstant(values, length);
        lua_pushnumber(state, length);
        return 1;
    }
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(state, index)))
    {
        const float value = static_cast<float>(lua_tonumber(state, index));
        AddConstant(&value, 1);
        lua_pushnumber(state, 1);
        return 1;
    }
    if (ReadMemberHandle(state, index, offset, count))
    {
        AddMember(offset, count);
        lua_pushnumber(state, count);
        return 1;
    }
    // Anything else, such as nil or a boolean, adds no instruction and reports zero components.
    lua_pushnumber(state, 0);
    return 1;
}

// The values are kept in the step as well as in the node, so RunStream can push them without
// calling the node.
void TLuaParticleSystem::AddConstant(const float* values, int count)
{
    TInstruction instruction{MakeParticlePushNode(values, count), 0, {}, {}};
    instruction.step.node = instruction.node.get();
    instruction.step.kind = TStepKind::Constant;
    instruction.step.count = static_cast<std::uint8_t>(count);
    std::copy(values, values + count, instruction.step.values);
    m_pending.instructions.push_back(std::move(instruction));
}

void TLuaParticleSystem::AddMember(std::int32_t offset, std::int32_t count)
{
    TInstruction instruction{MakeParticleMemberNode(offset, count), 0, {}, {}};
    instruction.step.node = instruction.node.get();
    // A parameter (negative offset) runs its node; a member lies within the 255 floats of a
    // record, or it fails the particle's program when run as a node would.
    if (offset >= 0 && offset <= 255 && count >= 0 && count <= 255)
    {
        instruction.step.kind = TStepKind::Member;
        instruction.step.offset = static_cast<std::uint8_t>(offset);
        instruction.step.count = static_cast<std::uint8_t>(count);
    }
    m_pending.instructions.push_back(std::move(instruction));
}

// Offsets are running sums of the member sizes: sizes 3, 1, 4 give 0, 3, 4. They fit in a byte
// because Allocate stops at 255 floats. The cap of 256 entries matters because Allocate(0) also
// adds a member, so the list can outgrow the record.
void TLuaParticleSystem::LayOutView(TParticleView& view, std::uint32_t ms) const
{
    view.memberCount = static_cast<int>(std::min<std::size_t>(m_members.size(), 256));
    int offset = 0;
    for (int i = 0; i < view.memberCount; ++i)
    {
        view.memberCounts[i] = m_members[i];
        view.memberOffsets[i] = static_cast<std::uint8_t>(offset);
        offset += m_members[i];
    }
    // The stride may have grown since the buffer was sized; taking the smaller value makes steps
    // beyond the real record fail instead of touching the next one.
    view.recordFloats = std::min(m_stride, m_collection.GetFloatsPerRecord());
    view.elapsedMs = ms;
}

// Runs one program on the record in view, working on the value stack. It stops at the first step
// that fails; what earlier nodes wrote to the record stays.
bool TLuaParticleSystem::RunStream(const TProgram& stream, TParticleView& view,
                                   TParticleValueStack& stack) const
{
    stack.Clear();
    for (const TStep& step : stream.steps)
    {
        switch (step.kind)
        {
        case TStepKind::Constant:
            if (!stack.PushConstant(step.values, step.count))
                return false;
            break;
        case TStepKind::Member:
            // A member at offset 10 with 3 floats needs a record of at least 13.
            if (step.offset + step.count > view.recordFloats ||
                !stack.PushOperand(view.record + step.offset, step.count))
                return false;
            break;
        case TStepKind::Node:
            stack.BeginNode(step.argCount);
            if (!step.node->Evaluate(view, stack))
                return false;
            stack.EndNode();
            break;
        }
    }
    return true;
}

// Adds count to a running balance and makes one particle for each started unit. With 0.5 per call
// the first call makes one and leaves -0.5, the second reaches 0 and makes none, the third makes
// one again: one particle every two calls, the first at once.
void TLuaParticleSystem::CreateParticles(float count)
{
    // A count that is not a finite number would leave the accumulator unusable for good.
    if (m_collection.GetCapacity() == 0 || !std::isfinite(count))
        return;
    m_accumulator += count;
    // Most calls of an emitter make none: they set nothing up.
    if (!(m_accumulator > 0.0f))
        return;
    TParticleView view;
    LayOutView(view, 0);
    TParticleValueStack& stack = *m_initStack;
    stack.SetParameters(m_parameters.data(), static_cast<int>(m_parameters.size()));
    const std::int32_t floats = m_collection.GetFloatsPerRecord();
    const std::int32_t defaults = std::min(m_renderer->GetParticleStride(), floats);
    while (m_accumulator > 0.0f)
    {
        m_accumulator -= 1.0f;
        // The particle is live before its init stream runs; nothing the stream does can tell.
        const std::int32_t record = m_collection.InsertFront();
        if (record == TParticleCollection::kNone)
        {
            // The collection is full: the rest of the balance is dropped, so no burst follows when
            // room appears. This also ends the loop for counts such as 1e9, where subtracting 1
            // does not change a float.
            m_accumulator = 0.0f;
            break;
        }
        float* data = m_collection.Record(record);
        // A reused record still holds its last particle's values. All floats are zeroed first,
        // then the renderer's part gets its defaults, so script members start at 0.
        std::fill(data, data + floats, 0.0f);
        std::copy(m_renderer->GetDefaultParticle(), m_renderer->GetDefaultParticle() + defaults, data);
        view.record = data;
        view.alive = true;
        RunStream(m_initStream, view, stack);
    }
}

// Advances all live particles by ms, with negative times counted as 0. The column form is used
// when it is enabled and Prepare accepts the steps; otherwise the program runs record by record.
void TLuaParticleSystem::EvaluateAnimStream(std::int32_t ms)
{
    if (m_collection.GetCount() == 0)
        return;
    const std::uint32_t elapsedMs = ms > 0 ? static_cast<std::uint32_t>(ms) : 0u;
    // The column form needs the record size alone, not the whole view.
    const int recordFloats = std::min(m_stride, m_collection.GetFloatsPerRecord());
    m_ranInColumns = m_columnPasses && m_animStream.columns.Prepare(m_animStream.steps, recordFloats);
    if (m_ranInColumns)
    {
        m_animStream.columns.SetTiledMoves(m_tiledMoves);
        m_animStream.columns.Run(m_collection, elapsedMs);
        return;
    }
    TParticleView view;
    LayOutView(view, elapsedMs);
    TParticleValueStack stack;
    stack.SetParameters(m_parameters.data(), static_cast<int>(m_parameters.size()));
    for (std::int32_t record = m_collection.FirstLive(); record != TParticleCollection::kNone;
         record = m_collection.NextLive(record))
    {
        view.record = m_collection.Record(record);
        view.alive = true;
        RunStream(m_animStream, view, stack);
        // Expired records are dropped only after the walk, so NextLive can go on from a record
        // that has just ended.
        if (!view.alive)
            m_collection.Expire(record);
    }
    m_collection.DropExpired();
}

} // namespace HV50

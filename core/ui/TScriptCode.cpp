#include "core/ui/TScriptCode.h"

#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/ui/LuaFileLoader.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScriptLimits.h"

#include <lua.hpp>
#include <memory>
#include <string>
#include <utility>

namespace HV50
{

namespace
{

// A state of its own to compile a script file in, under the limits script states run under:
// the file is a script's, and so is the memory its compiling takes.
class TCompileState
{
public:
    TCompileState() : m_state(luaL_newstate())
    {
        if (m_state)
            m_limits = std::make_unique<TScriptLimits>(m_state);
    }
    ~TCompileState()
    {
        if (!m_state)
            return;
        // LuaJIT frees its own arena only when the state closes with its own allocator.
        m_limits->HandBackAllocator();
        lua_close(m_state);
    }
    TCompileState(const TCompileState&) = delete;
    TCompileState& operator=(const TCompileState&) = delete;

    lua_State* Get() const { return m_state; }
    TScriptLimits* Limits() const { return m_limits.get(); }

private:
    lua_State* m_state;
    std::unique_ptr<TScriptLimits> m_limits; // gives the state's bytes back to the account as it goes
};

std::shared_ptr<TAsset> FindScriptAsset(const TString& fileName)
{
    return LoadScriptCode(fileName);
}

// What a protected compile of a script file reads and leaves.
struct TCompileJob
{
    const char* name;
    std::string compiled;
};

// Compiles the job's file and keeps its bytecode, with the line information, so that an error
// names the line of the script it comes from. Runs protected: every allocation on the way may meet
// the scripts' memory budget.
int CompileFile(lua_State* state)
{
    auto* job = static_cast<TCompileJob*>(lua_touserdata(state, 1));
    if (LoadLuaFile(state, job->name) != 0)
        return lua_error(state);
    GetGlobalRaw(state, LUA_STRLIBNAME);
    lua_getfield(state, -1, "dump");
    lua_remove(state, -2);
    lua_insert(state, -2);
    lua_call(state, 1, 1);
    size_t size = 0;
    const char* bytes = lua_tolstring(state, -1, &size);
    job->compiled.assign(bytes, size);
    return 0;
}

} // namespace

TScriptCode::TScriptCode(std::string code) : m_code(std::move(code))
{
    SetLoadState(Loaded);
}

const void* TScriptCode::ClassId()
{
    static const char marker = 0;
    return &marker;
}

void TScriptCode::RegisterAssetKind()
{
    SetAssetFinder(TAssetKind::Script, &FindScriptAsset);
}

std::shared_ptr<TScriptCode> LoadScriptCode(const TString& file, TString* errorText)
{
    if (file.IsEmpty())
        return nullptr;
    TAssetManager* manager = GetAssetManager();
    if (manager)
    {
        std::shared_ptr<TAsset> found = manager->FindAsset(file);
        if (found && found->IsKindOf(TScriptCode::ClassId()))
            return std::static_pointer_cast<TScriptCode>(found);
    }

    const TCompileState compiler;
    lua_State* state = compiler.Get();
    if (!state)
    {
        Log("LoadScriptCode: cannot create a Lua state");
        return nullptr;
    }
    lua_pushcfunction(state, &luaopen_string);
    lua_call(state, 0, 0);

    const int options = file.FindChar('?');
    const TString name = options < 0 ? file : file.Substr(0, options);
    TCompileJob job{name.c_str(), {}};
    {
        const TScriptLimits::TWatchedCall watched(compiler.Limits());
        if (lua_cpcall(state, &CompileFile, &job) != 0 && errorText)
        {
            const char* message = lua_tostring(state, -1);
            *errorText = message ? message : "";
        }
    }
    if (job.compiled.empty())
        return nullptr;
    auto code = std::make_shared<TScriptCode>(std::move(job.compiled));
    if (manager)
        manager->AddAsset(name, code, false);
    return code;
}

} // namespace HV50

#include "core/ui/TScriptCode.h"

#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/ui/LuaFileLoader.h"
#include "core/ui/LuaRawGlobals.h"

#include <lua.hpp>
#include <utility>

namespace HV50
{

namespace
{

struct TStateCloser
{
    void operator()(lua_State* state) const { lua_close(state); }
};

std::shared_ptr<TAsset> FindScriptAsset(const TString& fileName)
{
    return LoadScriptCode(fileName);
}

// Leaves the bytecode of the function on top of the stack in its place; false (with the message
// in its place) when the dump fails. The line information stays, so that an error names the line
// of the script it comes from.
bool Dump(lua_State* state)
{
    GetGlobalRaw(state, LUA_STRLIBNAME);
    lua_getfield(state, -1, "dump");
    lua_remove(state, -2);
    lua_insert(state, -2);
    return lua_pcall(state, 1, 1, 0) == 0;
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

    std::unique_ptr<lua_State, TStateCloser> state(luaL_newstate());
    if (!state)
    {
        Log("LoadScriptCode: cannot create a Lua state");
        return nullptr;
    }
    lua_pushcfunction(state.get(), &luaopen_string);
    lua_call(state.get(), 0, 0);

    const int options = file.FindChar('?');
    const TString name = options < 0 ? file : file.Substr(0, options);
    if (LoadLuaFile(state.get(), name.c_str()) != 0 || !Dump(state.get()))
    {
        const char* message = lua_tostring(state.get(), -1);
        if (errorText)
            *errorText = message ? message : "";
        return nullptr;
    }
    size_t size = 0;
    const char* bytes = lua_tolstring(state.get(), -1, &size);
    auto code = std::make_shared<TScriptCode>(std::string(bytes, size));
    if (manager)
        manager->AddAsset(name, code, false);
    return code;
}

} // namespace HV50

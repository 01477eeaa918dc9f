/*
 * Collects asset names as a Lua asset list directs and then loads them. RegisterScript runs the
 * list in a script state of its own, whose natives forward to the loader. AddFiles walks the file
 * index through GetNextFile and stores the names with their flag options; the outermost EndAtlas
 * turns a group into a texture atlas, and Start loads the plain files through the asset manager.
 * SetFlags has to come before the AddFiles it is meant for, since options are attached when a name
 * is added.
 */
#include "core/ui/TAssetLoader.h"

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/files/TFileIndex.h"
#include "core/render/TTextureAtlas.h"
#include "core/ui/BuiltInScripts.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptSupportGlobals.h"
#include "core/ui/TScript.h"

#include <cstring>
#include <lua.hpp>
#include <string>

namespace HV50
{

namespace
{

// Compares only as many bytes as the prefix has: an empty prefix matches any text, and a text
// shorter than the prefix fails at its terminator.
bool BeginsWith(const TString& text, const TString& prefix)
{
    return std::strncmp(text.c_str(), prefix.c_str(), static_cast<size_t>(prefix.ByteLength())) == 0;
}

bool EndsWith(const TString& text, const char* suffix)
{
    const size_t length = static_cast<size_t>(text.ByteLength());
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text.c_str() + length - suffixLength, suffix) == 0;
}

int Compare(const TString& a, const TString& b)
{
    return std::strcmp(a.c_str(), b.c_str());
}

TString Lowered(TString text)
{
    text.ToLower();
    return text;
}

// Arguments are read as strings and booleans; a missing one reads as "" or false.
TString StringArgument(lua_State* state, int index)
{
    const char* text = lua_tostring(state, index);
    return text ? TString(text) : TString();
}

bool BoolArgument(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

} // namespace

// The functions Lua calls. Each finds its loader in the closure's first upvalue, which
// RegisterNatives sets, and passes the converted arguments on.
struct TAssetLoader::TNatives
{
    static TAssetLoader& Loader(lua_State* state)
    {
        return *static_cast<TAssetLoader*>(lua_touserdata(state, lua_upvalueindex(1)));
    }
    static int AddFiles(lua_State* state)
    {
        Loader(state).AddFiles(StringArgument(state, 1), BoolArgument(state, 2), BoolArgument(state, 3));
        lua_pushinteger(state, 0);
        return 1;
    }
    static int SetFlags(lua_State* state)
    {
        Loader(state).SetFlags(StringArgument(state, 1), StringArgument(state, 2));
        return 0;
    }
    static int Start(lua_State* state)
    {
        Loader(state).Start();
        return 0;
    }
    static int GetNextFile(lua_State* state)
    {
        const TString next = Loader(state).GetNextFile(StringArgument(state, 1), StringArgument(state, 2),
                                                       BoolArgument(state, 3));
        // The end of the walk reaches Lua as an empty string, not nil. An empty string counts as
        // true there, so a loop has to compare with "" to stop.
        lua_pushstring(state, next.c_str());
        return 1;
    }
    static int StartAtlas(lua_State* state)
    {
        Loader(state).StartAtlas(StringArgument(state, 1));
        return 0;
    }
    static int EndAtlas(lua_State* state)
    {
        Loader(state).EndAtlas();
        return 0;
    }
};

TAssetLoader::TAssetLoader() = default;

TAssetLoader::~TAssetLoader() = default;

void TAssetLoader::RegisterNatives(lua_State* state)
{
    const struct
    {
        const char* name;
        lua_CFunction function;
    } natives[] = {
        {"_AddFiles", &LuaBinding::Counted<&TNatives::AddFiles>},
        {"SetFlags", &LuaBinding::Counted<&TNatives::SetFlags>},
        {"Start", &LuaBinding::Counted<&TNatives::Start>},
        {"GetNextFile", &LuaBinding::Counted<&TNatives::GetNextFile>},
        {"_StartAtlas", &LuaBinding::Counted<&TNatives::StartAtlas>},
        {"_EndAtlas", &LuaBinding::Counted<&TNatives::EndAtlas>},
    };
    for (const auto& native : natives)
    {
        // A light userdata is a bare pointer that Lua neither owns nor collects, so the loader has
        // to outlive the use of these closures.
        lua_pushlightuserdata(state, this);
        lua_pushcclosure(state, native.function, 1);
        SetGlobalRaw(state, native.name);
    }
}

bool TAssetLoader::RegisterScript(const TString& listFile, const TString& tableName)
{
    TScript script;
    lua_State* state = script.GetState();
    const int base = lua_gettop(state);
    RegisterNatives(state);

    const std::string_view support = AssetLoaderSupportSource();
    if (luaL_loadbuffer(state, support.data(), support.size(), AssetLoaderSupportChunkName) != 0)
    {
        // The failed load left its message on top of the stack, where LuaAlert reads it.
        LuaAlert(state);
        lua_settop(state, base);
        return false;
    }
    if (script.RunFunction(0, 0) != 0)
    {
        lua_settop(state, base);
        return false;
    }

    if (!script.RunScriptFile(listFile))
    {
        Log(TString::Printf("TAssetLoader: the asset list %s did not run", listFile.c_str()));
        return false;
    }
    // Without a table name, running the list was the whole job: it can call the natives itself.
    if (tableName.IsEmpty())
        return true;

    GetGlobalRaw(state, "Load");
    GetGlobalRaw(state, tableName.c_str());
    if (!lua_istable(state, -1))
    {
        Log(TString::Printf("TAssetLoader: %s in %s is not a table", tableName.c_str(), listFile.c_str()));
        lua_settop(state, base);
        return false;
    }
    // Errors inside Load are reported through _ALERT; what was collected stays.
    script.RunFunction(1, 0);
    lua_settop(state, base);
    return true;
}

// Returns the first indexed name after `cursor` that begins with `pattern`, or "" when there is
// none; passing each result back as the cursor walks them all. The pattern "Art/UI/btn" is lowered
// to "art/ui/btn" and searched for in the folder "art/ui/".
TString TAssetLoader::GetNextFile(const TString& pattern, const TString& cursor, bool recursive)
{
    const TString wanted = Lowered(pattern);
    const std::string text = wanted.c_str();
    const size_t slash = text.rfind('/');
    const TString folder =
        slash == std::string::npos ? TString() : TString(text.substr(0, slash + 1).c_str());

    // The pattern itself may be a file: the walk below starts after it.
    TString position = Lowered(cursor);
    if (Compare(position, wanted) < 0)
    {
        if (TFileIndex::Instance().Find(wanted).IsValid())
            return wanted;
        // Jumping to the pattern skips the names that sort below it, none of which can begin with
        // it.
        position = wanted;
    }
    while (NextIndexedFile(folder, position, recursive))
    {
        if (BeginsWith(position, wanted))
            return position;
        // Keys are in byte order: the names beginning with the pattern form one run.
        if (Compare(position, wanted) > 0)
            break;
    }
    return TString();
}

// An exclusion removes only names already in the current set, so it has to follow the call that
// added them. For a.png the inner loop visits a.png, a.png?x and a.pngx, and keeps the last, whose
// name without options differs.
void TAssetLoader::AddFiles(const TString& pattern, bool exclude, bool recursive)
{
    TNameSet& names = CurrentSet();
    TString file;
    while ((file = GetNextFile(pattern, file, recursive)).NotEmpty())
    {
        if (!exclude)
        {
            names.insert(AddFlags(file));
            continue;
        }
        // Names are stored with their flag options; an exclusion removes the file whatever
        // options it was added with.
        for (auto it = names.lower_bound(file); it != names.end() && BeginsWith(*it, file);)
            it = StripAssetOptions(*it) == file ? names.erase(it) : std::next(it);
    }
}

// Replaces earlier options of the same prefix; empty options switch it off, as AddFlags passes
// over them.
void TAssetLoader::SetFlags(const TString& prefix, const TString& options)
{
    m_flags[prefix] = options;
}

// With "b" set for ui/btn and "a" for ui/, the name ui/btn1.png becomes ui/btn1.png?b,a. A name
// that already has a '?' gets a comma instead of a second one.
TString TAssetLoader::AddFlags(const TString& name) const
{
    TString result = name;
    bool hasOptions = name.FindChar('?') >= 0;
    // Every prefix the name begins with sorts at or below it; the longest come first.
    for (auto it = m_flags.upper_bound(name); it != m_flags.begin();)
    {
        --it;
        if (it->second.IsEmpty() || !BeginsWith(name, it->first))
            continue;
        result += hasOptions ? TString(",") : TString("?");
        result += it->second;
        hasOptions = true;
    }
    return result;
}

// Groups nest by depth alone, and the first name that is not empty holds for the whole group:
// opening "a", then "b" inside it, gives one atlas called "a".
void TAssetLoader::StartAtlas(const TString& name)
{
    ++m_atlasDepth;
    if (name.NotEmpty() && m_atlasName.IsEmpty())
        m_atlasName = name;
}

void TAssetLoader::EndAtlas()
{
    if (m_atlasDepth <= 0)
    {
        Log("TAssetLoader: _EndAtlas without an open atlas group");
        return;
    }
    if (--m_atlasDepth > 0)
        return;
    RemoveSuperseded(m_atlasFiles);
    if (!m_atlasFiles.empty())
    {
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(m_atlasName);
        m_atlases.push_back(atlas);
        for (const TString& name : m_atlasFiles)
            atlas->AddImage(name);
        m_atlasFiles.clear();
        atlas->Build(false);
    }
    // Cleared for an empty group too, so that the next group gets a name of its own.
    m_atlasName = TString();
}

void TAssetLoader::Start()
{
    if (m_atlasDepth > 0)
        EndAtlas();
    LoadBatch();
}

// A file that fails to load is logged and the rest go on; without an asset manager, each one
// counts as failed. The set is emptied at the end, so a later Start loads only what was added
// since.
void TAssetLoader::LoadBatch()
{
    if (m_plainFiles.empty() && m_atlases.empty())
        return;
    RemoveSuperseded(m_plainFiles);
    TAssetManager* manager = GetAssetManager();
    for (const TString& name : m_plainFiles)
    {
        std::shared_ptr<TAsset> asset = manager ? manager->LoadAsset(name, false, false) : nullptr;
        if (asset)
            m_loaded.push_back(std::move(asset));
        else
            Log(TString::Printf("TAssetLoader Failed to load %s", name.c_str()));
    }
    m_plainFiles.clear();
}

// Drops the files that an .xml stands for. The scripts are listed first because the second loop
// erases from the set.
void TAssetLoader::RemoveSuperseded(TNameSet& names)
{
    std::vector<TString> scripts;
    for (const TString& name : names)
        if (EndsWith(StripAssetOptions(name), ".xml"))
            scripts.push_back(name);
    for (const TString& script : scripts)
    {
        if (names.count(script) == 0)
            continue; // superseded by an earlier script itself
        const TString file = StripAssetOptions(script);
        // Cuts off ".xml", four bytes. For ui/font.xml the stem is ui/font, and any other name
        // beginning with it goes: ui/font.png as well as ui/font_1.png.
        const TString stem(file.c_str(), file.ByteLength() - 4);
        for (auto it = names.lower_bound(stem); it != names.end() && BeginsWith(*it, stem);)
            it = *it == script ? std::next(it) : names.erase(it);
    }
}

} // namespace HV50

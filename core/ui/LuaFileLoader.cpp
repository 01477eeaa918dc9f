#include "core/ui/LuaFileLoader.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"
#include "core/files/VirtualPaths.h"
#include "core/ui/LuaRawGlobals.h"

#include <cerrno>
#include <cstring>
#include <lua.hpp>
#include <memory>
#include <string>

namespace HV50
{

namespace
{

constexpr int BinaryChunkMark = 27; // ESC, the first byte of a compiled chunk

struct TFileCloser
{
    void operator()(TFile* file) const { FileClose(file); }
};
using TOpenFile = std::unique_ptr<TFile, TFileCloser>;

struct TChunkReader
{
    TFile* file = nullptr;
    bool pendingLineFeed = false; // stands in for a skipped '#' line, so line numbers stay right
    char buffer[512];
};

const char* ReadChunk(lua_State* /*state*/, void* data, size_t* size)
{
    auto* reader = static_cast<TChunkReader*>(data);
    if (reader->pendingLineFeed)
    {
        reader->pendingLineFeed = false;
        *size = 1;
        return "\n";
    }
    *size = FileEof(reader->file) ? 0 : FileRead(reader->file, reader->buffer, sizeof reader->buffer);
    return *size > 0 ? reader->buffer : nullptr;
}

// LuaJIT does not check compiled code, so it is only taken from the program's own assets: names
// without a ":" resolve through the file index to the asset folder, its archives and registered
// memory blocks. Data-folder names ("user:", "common:", "desktop:") and system paths ("::")
// may hold source only.
bool MayHoldCompiledCode(const char* name)
{
    return std::strchr(name, ':') == nullptr;
}

// Replaces the chunk name at nameIndex with the message.
int FileError(lua_State* state, const char* what, int nameIndex)
{
    const char* name = lua_tostring(state, nameIndex) + 1;
    // Names the file layer does not resolve leave errno untouched.
    const char* reason = errno != 0 ? std::strerror(errno) : "not found";
    lua_pushfstring(state, "cannot %s %s: %s", what, name, reason);
    lua_remove(state, nameIndex);
    return LUA_ERRFILE;
}

int LoadFileGlobal(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    if (LoadLuaFile(state, name) == 0)
        return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// require's searcher of Lua files: tries each template of package.path with "?" replaced by the
// module name (dots turned into "/"); answers the loaded chunk or the list of names tried.
int SearchLuaFile(lua_State* state)
{
    std::string module = luaL_checkstring(state, 1);
    for (char& c : module)
        if (c == '.')
            c = '/';
    GetGlobalRaw(state, "package");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, "path");
    const char* path = lua_tostring(state, -1);
    if (!path)
        return luaL_error(state, "'package.path' must be a string");

    std::string tried;
    const std::string templates = path;
    for (size_t start = 0; start <= templates.size();)
    {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty())
            continue;
        for (size_t mark = candidate.find('?'); mark != std::string::npos;
             mark = candidate.find('?', mark + module.size()))
            candidate.replace(mark, 1, module);
        if (!FileExists(candidate.c_str()))
        {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        if (LoadLuaFile(state, candidate.c_str()) != 0)
            return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s",
                              lua_tostring(state, 1), candidate.c_str(), lua_tostring(state, -1));
        return 1;
    }
    lua_pushstring(state, tried.c_str());
    return 1;
}

// Lua code, so that a coroutine may yield inside the chunk it runs. Strings handed to load and
// loadstring come from anywhere, so they are compiled as source only. load reads the pieces a
// reader function gives before it compiles them: inside Lua's own load the reader would run under
// a protected call that turns the script limits' stop into a return value, and leaves their hook
// blocked for good.
constexpr char DofileText[] = R"lua(
local loadfile, loadAny, concat, pcall, type, error = loadfile, load, table.concat, pcall, type, error
function dofile(name)
  local chunk, message = loadfile(name)
  if not chunk then error(message, 0) end
  return chunk()
end
local function ReadPieces(reader)
  local pieces = {}
  while true do
    local piece = reader()
    if piece == nil or piece == "" then return concat(pieces) end
    if type(piece) ~= "string" then error("reader function must return a string", 0) end
    pieces[#pieces + 1] = piece
  end
end
function load(chunk, name, mode, env)
  if type(chunk) == "function" then
    local read, text = pcall(ReadPieces, chunk)
    if not read then return nil, text end
    chunk, name = text, name or "=(load)"
  end
  return loadAny(chunk, name, 't', env)
end
function loadstring(text, name) return loadAny(text, name, 't') end
)lua";

} // namespace

int LoadLuaFile(lua_State* state, const char* name)
{
    if (!name)
    {
        lua_pushliteral(state, "can't open NULL filename");
        return LUA_ERRFILE;
    }
    lua_pushfstring(state, "@%s", name);
    const int nameIndex = lua_gettop(state);
    errno = 0;
    TOpenFile file(OpenFile(name, TFileMode::Read));
    if (!file)
        return FileError(state, "open", nameIndex);

    TChunkReader reader;
    reader.file = file.get();
    int c = FileGetc(file.get());
    if (c == '#')
    {
        reader.pendingLineFeed = true;
        while ((c = FileGetc(file.get())) != -1 && c != '\n')
        {
        }
        if (c == '\n')
            c = FileGetc(file.get());
    }
    if (c == BinaryChunkMark)
    {
        // A compiled chunk behind a '#' line: start over and skip to its first byte.
        reader.pendingLineFeed = false;
        FileSeek(file.get(), 0, TSeekOrigin::Start);
        while ((c = FileGetc(file.get())) != -1 && c != BinaryChunkMark)
        {
        }
    }
    if (c != -1)
        FileUngetc(file.get());

    const bool compiledAllowed = MayHoldCompiledCode(name);
    if (c == BinaryChunkMark && !compiledAllowed)
    {
        Log(TString::Printf("Refused %s: compiled Lua is loaded from the program's assets only", name));
        lua_pushfstring(state, "cannot load %s: compiled code outside the program's assets", name);
        lua_remove(state, nameIndex);
        return LUA_ERRSYNTAX;
    }
    const int status =
        lua_loadx(state, &ReadChunk, &reader, lua_tostring(state, nameIndex), compiledAllowed ? "bt" : "t");
    lua_remove(state, nameIndex);
    return status;
}

void InstallFileLoaders(lua_State* state)
{
    lua_pushcfunction(state, &LoadFileGlobal);
    SetGlobalRaw(state, "loadfile");
    if (luaL_loadbuffer(state, DofileText, sizeof DofileText - 1, "=dofile") != 0 ||
        lua_pcall(state, 0, 0, 0) != 0)
        lua_pop(state, 1);

    GetGlobalRaw(state, "package");
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        lua_setfield(state, -2, "loadlib");
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1))
        {
            lua_pushcfunction(state, &SearchLuaFile);
            lua_rawseti(state, -2, 2);
            // Native libraries load only from the program folder, through the plug-in loader.
            lua_pushnil(state);
            lua_rawseti(state, -2, 4);
            lua_pushnil(state);
            lua_rawseti(state, -2, 3);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

} // namespace HV50

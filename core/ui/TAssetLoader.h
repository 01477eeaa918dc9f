#pragma once

#include "core/assets/AssetNames.h"
#include "core/base/TString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct lua_State;

namespace HV50
{

class TAsset;
class TTextureAtlas;

// Carries out an asset list: a Lua script that names folders and file masks to load, masks to
// leave out, load options per path prefix and groups of pictures to pack into texture atlases.
// RegisterScript runs the list and collects file names; Start requests them from the asset
// manager and builds the atlases. The loader keeps every asset and atlas it obtained, so the
// batch stays in memory as long as the loader exists. Main thread only.
//
// A list script sees these natives, each bound to this loader:
//   _AddFiles(pattern, exclude, recursive)  adds (or removes) the files GetNextFile yields
//   SetFlags(prefix, options)               option words appended to names under the prefix
//   Start()                                 Start
//   GetNextFile(pattern, cursor, recursive) the next file name, or ""
//   _StartAtlas(name) / _EndAtlas()         open and close an atlas group
// and the support functions of BuiltInScripts.h (Add, AddTree, Exclude, ExcludeTree,
// AsAtlas, Load, ...).
class TAssetLoader
{
public:
    TAssetLoader();
    virtual ~TAssetLoader();
    TAssetLoader(const TAssetLoader&) = delete;
    TAssetLoader& operator=(const TAssetLoader&) = delete;

    // The first indexed file after the cursor whose name begins with the pattern (compared in
    // lower case, as the index keys are); without recursion only files directly in the pattern's
    // folder. Empty when there is none.
    virtual TString GetNextFile(const TString& pattern, const TString& cursor, bool recursive);

    // Runs the list file in a Lua state of its own, then, when tableName is not empty, hands the
    // global table of that name to Load. False when the file does not run or the global is not a
    // table; what was collected before stays collected. Lua errors inside Load are logged.
    bool RegisterScript(const TString& listFile, const TString& tableName);

    // Closes one atlas group left open, then requests every collected file (not waiting) and
    // forgets the collected names.
    void Start();

    // The name with the option words of every flag prefix it begins with.
    TString AddFlags(const TString& name) const;

    const std::vector<std::shared_ptr<TAsset>>& GetLoadedAssets() const { return m_loaded; }
    const std::vector<std::shared_ptr<TTextureAtlas>>& GetAtlases() const { return m_atlases; }

private:
    using TNameSet = TAssetOptionSet;

    void AddFiles(const TString& pattern, bool exclude, bool recursive);
    void SetFlags(const TString& prefix, const TString& options);
    void StartAtlas(const TString& name);
    void EndAtlas();
    void LoadBatch();
    TNameSet& CurrentSet() { return m_atlasDepth > 0 ? m_atlasFiles : m_plainFiles; }
    // Drops the names an animation script (a ".xml" file) takes the place of: those beginning
    // with its stem.
    static void RemoveSuperseded(TNameSet& names);
    void RegisterNatives(lua_State* state);

    // The Lua entry points of the natives.
    struct TNatives;

    std::map<TString, TString, TAssetNameOrder> m_flags;
    TNameSet m_plainFiles;
    TNameSet m_atlasFiles;
    std::vector<std::shared_ptr<TTextureAtlas>> m_atlases;
    std::vector<std::shared_ptr<TAsset>> m_loaded;
    std::int32_t m_atlasDepth = 0;
    TString m_atlasName;
};

} // namespace HV50

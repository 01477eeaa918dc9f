// Asset lists: files collected by masks, exclusions and flag prefixes, animation scripts that
// take the place of their frames, atlas groups, and the loads requested from the asset manager.

#include "core/ui/TAssetLoader.h"

#include "core/assets/AssetKinds.h"
#include "core/render/TTextureAtlas.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

// Stands in for every loadable kind: records the names it is asked for and registers a loaded
// asset under each; a name containing "broken" cannot be made.
class TRecordedAsset : public TAsset
{
public:
    // Marked loaded from the start, so the batch needs no Load call and no real file contents.
    TRecordedAsset() { SetLoadState(Loaded); }
};

// Names in the order the finder was asked for them, failed ones included. The list is shared by
// the whole file, so SetUp and each table-driven case clear it first; otherwise an earlier case's
// names would show up in the next comparison.
std::vector<std::string> g_requested;

std::shared_ptr<TAsset> RecordingFinder(const TString& name)
{
    // Recorded before the check for "broken", so a name that yields no asset still counts as
    // requested: "sfx/broken.ogg" appears in g_requested but not among the loaded assets.
    g_requested.push_back(name.c_str());
    if (std::string(name.c_str()).find("broken") != std::string::npos)
        return nullptr;
    auto asset = std::make_shared<TRecordedAsset>();
    // Registering under the name as received is what lets a second run find the asset in the
    // manager without coming back here.
    GetAssetManager()->AddAsset(name, asset, true);
    return asset;
}

// Loads on the loader thread once the test opens its gate.
class TGatedAsset : public TAsset
{
public:
    explicit TGatedAsset(std::shared_future<void> gate) : m_gate(std::move(gate)) {}
    // The wait is bounded: if the gate is never opened, Load fails after 20 seconds instead of
    // holding its thread for good.
    bool Load() override { return m_gate.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }

private:
    std::shared_future<void> m_gate;
};

// A promise gives out its future only once, so each test that uses GatedFinder has to assign a
// fresh promise first, and the finder can serve one request per promise.
std::promise<void> g_gate;

std::shared_ptr<TAsset> GatedFinder(const TString& name)
{
    auto asset = std::make_shared<TGatedAsset>(g_gate.get_future().share());
    GetAssetManager()->AddAsset(name, asset, true);
    // The asset is registered before its load is requested, and this call has to return while the
    // gate is still closed, as the test opens it only later on the same thread.
    asset->RequestLoad(false);
    return asset;
}

// SetUp replaces the finders of these kinds and TearDown clears them again. A test that installs
// another finder for one of them, as the gated test does for Sound, needs no cleanup of its own.
constexpr TAssetKind Kinds[] = {TAssetKind::Texture, TAssetKind::AnimatedTexture, TAssetKind::Sound};

class TAssetLoaderTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_requested.clear();
        for (TAssetKind kind : Kinds)
            SetAssetFinder(kind, &RecordingFinder);
        // The names are chosen to share prefixes: "gfx/menu/old" begins a file, a folder and a
        // longer file name, and "gfx/menu" also begins "gfx/menuitem.png", which lies outside the
        // folder. The contents are never read by RecordingFinder, so one byte will do.
        Assets({{"gfx/menu/a.png", "x"},
                {"gfx/menu/sub/b.png", "x"},
                {"gfx/menu/old.png", "x"},
                {"gfx/menu/old/c.png", "x"},
                {"gfx/menu/oldbutton.png", "x"},
                {"gfx/menuitem.png", "x"},
                {"gfx/other.png", "x"},
                {"gfx/hud/life.png", "x"},
                {"gfx/hud/score.png", "x"},
                {"anim/walk.xml", "x"},
                {"anim/walk_01.png", "x"},
                {"anim/walk_02.png", "x"},
                {"anim/run.png", "x"},
                {"sfx/broken.ogg", "x"},
                {"sfx/click.ogg", "x"}});
        ClearLog();
    }
    void TearDown() override
    {
        // The loader holds the batch's assets, so it goes first, while the asset manager still
        // exists; the base TearDown destroys the manager.
        m_loader.reset();
        for (TAssetKind kind : Kinds)
            SetAssetFinder(kind, nullptr);
        ScriptTest::TearDown();
    }

    // Writes the list, runs it (for the table "assets" when it defines one) and starts the batch.
    bool Run(const std::string& list)
    {
        return Run(list, list.find("assets =") != std::string::npos ? "assets" : "");
    }
    // Start runs even when the list failed, so that a test can see what was collected before the
    // error. The answer is that of RegisterScript alone.
    bool Run(const std::string& list, const char* table)
    {
        Asset("list.lua", list);
        // Indexed anew on each run, because list.lua has just been written.
        BuildFileIndex();
        const bool ran = m_loader->RegisterScript("list.lua", table);
        m_loader->Start();
        return ran;
    }

    std::vector<std::string> AtlasNames() const
    {
        std::vector<std::string> names;
        for (const auto& atlas : m_loader->GetAtlases())
            names.push_back(atlas->GetName().c_str());
        return names;
    }

    // Made with the fixture, before SetUp creates the asset manager and installs the finders.
    // Tests that run several lists replace it for each case.
    std::unique_ptr<TAssetLoader> m_loader = std::make_unique<TAssetLoader>();
};

using Names = std::vector<std::string>;

struct CollectionCase
{
    const char* what;
    const char* list;
    // The full names the finder receives, with any flags after "?". The order is by name, not by
    // place in the list: "sfx/click.ogg" listed ahead of "gfx/other.png" is still requested after
    // it.
    Names requested; // in order
};

TEST_F(TAssetLoaderTest, ListsCollectTheFilesTheirMasksName)
{
    const CollectionCase cases[] = {
        {"a tree less the names beginning with an excluded mask",
         R"(assets = { "gfx/menu/*", "-gfx/menu/old*" })",
         {"gfx/menu/a.png", "gfx/menu/sub/b.png"}},
        {"Add takes only the folder's own files",
         R"(Add("gfx/menu/*"))",
         {"gfx/menu/a.png", "gfx/menu/old.png", "gfx/menu/oldbutton.png"}},
        {"AddTree less ExcludeTree; a mask is a name prefix, not a folder",
         R"(AddTree("gfx/menu") ExcludeTree("gfx/menu/old"))",
         {"gfx/menu/a.png", "gfx/menu/sub/b.png", "gfx/menuitem.png"}},
        {"Exclude leaves the subfolders",
         R"(AddTree("gfx/menu/") Exclude("gfx/menu/old"))",
         {"gfx/menu/a.png", "gfx/menu/old/c.png", "gfx/menu/sub/b.png"}},
        {"a mask that is a file name, in other letter case",
         R"(assets = { "GFX/Other.png" })",
         {"gfx/other.png"}},
        {"an animation script takes the place of its frames",
         R"(assets = { "anim/*" })",
         {"anim/run.png", "anim/walk.xml"}},
        {"nested tables and functions",
         R"(assets = { { "sfx/click.ogg" }, function() Add("gfx/other.png") end })",
         {"gfx/other.png", "sfx/click.ogg"}},
        {"flags of every prefix a name begins with, longest first",
         R"(SetFlags("gfx/", "slow") SetFlags("gfx/menu/", "mipmap") SetFlags("gfx/b", "noqueue")
            assets = { "gfx/menu/a.png", "gfx/other.png", "sfx/click.ogg" })",
         {"gfx/menu/a.png?mipmap,slow", "gfx/other.png?slow", "sfx/click.ogg"}},
        {"an exclusion removes a name added with flags",
         R"(SetFlags("gfx/ui/", "mipmap") SetFlags("gfx/menu/", "mipmap")
            assets = { "gfx/menu/*", "-gfx/menu/sub/b.png", "-gfx/menu/old*" })",
         {"gfx/menu/a.png?mipmap"}},
    };
    for (const CollectionCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        g_requested.clear();
        // A new loader drops the masks and flags of the previous case and releases its assets.
        // Were those still registered, a name that two cases share, such as "gfx/menu/a.png",
        // would be found in the manager and not requested again.
        m_loader = std::make_unique<TAssetLoader>();
        EXPECT_TRUE(Run(test.list));
        EXPECT_EQ(g_requested, test.requested);
        EXPECT_EQ(m_loader->GetLoadedAssets().size(), test.requested.size());
    }
}

TEST_F(TAssetLoaderTest, NextFileWalksTheNamesBeginningWithThePattern)
{
    struct
    {
        const char* pattern;
        bool recursive;
        Names names;
    } const cases[] = {
        {"gfx/menu/old", true, {"gfx/menu/old.png", "gfx/menu/old/c.png", "gfx/menu/oldbutton.png"}},
        {"gfx/menu/old", false, {"gfx/menu/old.png", "gfx/menu/oldbutton.png"}},
        {"gfx/other.png", false, {"gfx/other.png"}},
        {"gfx/menu", false, {"gfx/menuitem.png"}},
        {"gfx/nothing", true, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.pattern);
        Names names;
        TString cursor;
        // The walk starts from an empty cursor, hands each name back to get the one after it, and
        // ends on an empty name. Without recursion, a name with a slash after the pattern is
        // passed over: "gfx/menu/old" gives "old.png" and "oldbutton.png" but not "old/c.png", and
        // "gfx/menu" gives only "gfx/menuitem.png".
        while ((cursor = m_loader->GetNextFile(test.pattern, cursor, test.recursive)).NotEmpty())
            names.push_back(cursor.c_str());
        EXPECT_EQ(names, test.names);
    }
}

TEST_F(TAssetLoaderTest, TheBatchLivesAsLongAsTheLoader)
{
    ASSERT_TRUE(Run(R"(assets = { "gfx/other.png", "sfx/click.ogg" })"));
    ASSERT_EQ(m_loader->GetLoadedAssets().size(), 2u);
    // Held weakly, so that the test does not itself keep the asset alive and the last check sees
    // whether the loader was its only owner.
    const std::weak_ptr<TAsset> other = m_manager->FindAsset("gfx/other.png");
    ASSERT_FALSE(other.expired());

    // A second run adds to the same loader; names already loaded are found registered.
    g_requested.clear();
    ASSERT_TRUE(m_loader->RegisterScript("list.lua", "assets"));
    m_loader->Start();
    EXPECT_TRUE(g_requested.empty());

    m_loader.reset();
    EXPECT_TRUE(other.expired());
}

TEST_F(TAssetLoaderTest, StartRequestsTheLoadsWithoutWaitingForThem)
{
    // A fresh promise keeps the gate shut and its future untaken until the finder asks for it.
    g_gate = std::promise<void>();
    SetAssetFinder(TAssetKind::Sound, &GatedFinder);
    ASSERT_TRUE(Run(R"(assets = { "sfx/click.ogg" })"));
    ASSERT_EQ(m_loader->GetLoadedAssets().size(), 1u);
    const std::shared_ptr<TAsset> click = m_loader->GetLoadedAssets()[0];
    // No race with the loading: Load cannot succeed before the gate opens below.
    EXPECT_EQ(click->GetLoadState(), TAsset::NotLoaded);

    g_gate.set_value();
    // The state changes on another thread, so it is polled. The deadline turns a load that never
    // finishes into a failed expectation instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (click->GetLoadState() == TAsset::NotLoaded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(click->GetLoadState(), TAsset::Loaded);
}

TEST_F(TAssetLoaderTest, AnAssetThatCannotBeMadeIsLoggedAndTheBatchGoesOn)
{
    ASSERT_TRUE(Run(R"(assets = { "sfx/*" })"));
    EXPECT_EQ(g_requested, (Names{"sfx/broken.ogg", "sfx/click.ogg"}));
    EXPECT_TRUE(Logged("TAssetLoader Failed to load sfx/broken.ogg"));
    ASSERT_EQ(m_loader->GetLoadedAssets().size(), 1u);
    EXPECT_EQ(m_loader->GetLoadedAssets()[0], m_manager->FindAsset("sfx/click.ogg"));
}

TEST_F(TAssetLoaderTest, ListsThatFailKeepWhatTheyCollected)
{
    struct
    {
        const char* what;
        const char* list;
        const char* table;
        // What RegisterScript answers. An error raised while the table is being loaded still
        // counts as a run, whereas one in the list's own code does not; in both cases the names
        // collected before the error are requested.
        bool ran;
        Names requested;
        const char* logged;
    } const cases[] = {
        {"an error inside Load",
         R"(assets = { "gfx/other.png", true, "sfx/click.ogg" })",
         "assets",
         true,
         {"gfx/other.png"},
         "Lua error: "},
        {"an error in the list's own code",
         R"(Add("gfx/other.png") error("list broken"))",
         "",
         false,
         {"gfx/other.png"},
         "list broken"},
        {"a list that does not compile",
         R"(assets = { "gfx/other.png" )",
         "assets",
         false,
         {},
         "Lua error: "},
        {"a table name that names no table",
         R"(Add("gfx/other.png") assets = "gfx/*")",
         "assets",
         false,
         {"gfx/other.png"},
         "assets in list.lua is not a table"},
        {"a missing list", nullptr, "assets", false, {}, "the asset list missing.lua did not run"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        g_requested.clear();
        // Cleared for each case, since several expect the same "Lua error: " text and a line left
        // by an earlier one would satisfy a later one.
        ClearLog();
        m_loader = std::make_unique<TAssetLoader>();
        if (test.list)
            EXPECT_EQ(Run(test.list, test.table), test.ran);
        else
        {
            // Run would write list.lua, so the missing list is registered directly. Start follows
            // to show that nothing is requested.
            EXPECT_FALSE(m_loader->RegisterScript("missing.lua", test.table));
            m_loader->Start();
        }
        EXPECT_EQ(g_requested, test.requested);
        EXPECT_TRUE(Logged(test.logged)) << LogText();
    }
}

TEST_F(TAssetLoaderTest, AtlasGroupsBecomeAtlasesInsteadOfSingleLoads)
{
    const struct
    {
        const char* what;
        const char* list;
        // Names of the atlases expected in the end. A group that matches no file makes none:
        // "first" finds nothing, so only "second" remains.
        Names atlases;
    } cases[] = {
        {"one named group", R"(assets = { AsAtlas{ name = "hud", "gfx/hud/*" }, "gfx/other.png" })", {"hud"}},
        {"nested groups make one atlas with the first name given",
         R"(assets = { AsAtlas{ AsAtlas{ name = "inner", "gfx/hud/*" }, "gfx/hud/life*" }, "gfx/other.png" })",
         {"inner"}},
        {"a group left open is closed by Start",
         R"(Add("gfx/other.png") _StartAtlas("open") Add("gfx/hud/*"))",
         {"open"}},
        {"an empty group leaves its name to no one",
         R"(assets = { AsAtlas{ name = "first", "gfx/nothing*" }, AsAtlas{ name = "second", "gfx/hud/*" },
                       "gfx/other.png" })",
         {"second"}},
        {"a stray end closes nothing",
         R"(_EndAtlas() _StartAtlas("x") Add("gfx/hud/*") _EndAtlas() Add("gfx/other.png"))",
         {"x"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        g_requested.clear();
        m_loader = std::make_unique<TAssetLoader>();
        EXPECT_TRUE(Run(test.list));
        EXPECT_EQ(AtlasNames(), test.atlases);
        // The atlas asks for each member as an animation first, with its loading options.
        std::erase_if(g_requested,
                      [](const std::string& name) { return name.find("?") != std::string::npos; });
        // Each list has "gfx/other.png" outside its group, so it alone is requested by its plain
        // name. A "gfx/hud/" name left here would mean that a member was also loaded singly.
        EXPECT_EQ(g_requested, Names{"gfx/other.png"});
        // An atlas is registered under its group's name, and the manager must give back the very
        // object the loader holds.
        for (const auto& atlas : m_loader->GetAtlases())
            EXPECT_EQ(m_manager->FindAsset(atlas->GetName()), atlas);
    }
}

} // namespace
} // namespace HV50

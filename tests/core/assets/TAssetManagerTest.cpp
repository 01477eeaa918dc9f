/*
 * Checks how a TAssetManager maps names to shared assets: probing for a file, registering shorter
 * aliases, loading on demand and dropping references. The fixture writes a few small files and
 * indexes them; the tests load or add assets through m_manager and look them up again by name.
 * TTestKinds::Calls() records which kind was asked for which file, which tells a fresh load from a
 * registered hit. The manager holds its assets weakly, so a test must keep the returned pointer
 * for as long as it expects to find the name.
 */
#include "core/assets/TAssetManager.h"

#include "core/assets/TLoader.h"
#include "core/files/FileIndexBuilder.h"
#include "tests/core/assets/AssetTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class TAssetManagerTest : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        for (const char* file : {"gfx/bg.png", "anim/walk.xml", "anim/walk.png", "music/theme.OGG", "model/m.mesh",
                                 "sounds/click.ogg", "scripts/intro.lua", "scene/room.q3d"})
            Asset(file, "data");
        BuildFileIndex();
    }

    // Names among the candidates that the manager finds the asset under.
    std::vector<std::string> NamesOf(const std::shared_ptr<TAsset>& asset, const std::vector<const char*>& candidates)
    {
        // Compares pointers, so a name that leads to another asset is left out. A null asset would
        // collect the names that find nothing.
        std::vector<std::string> names;
        for (const char* candidate : candidates)
        {
            if (m_manager->FindAsset(candidate) == asset)
                names.push_back(candidate);
        }
        return names;
    }

    // The cast is unchecked: the pointer must be set and must hold a TTestAsset.
    static TTestAsset& AsTest(const std::shared_ptr<TAsset>& asset) { return static_cast<TTestAsset&>(*asset); }
};

TEST_F(TAssetManagerTest, LoadsByProbingAndRegistersAliases)
{
    struct TCase
    {
        const char* name;
        TAssetKind kind;
        // Name handed to the kind: the extension that probing found is filled in and the option
        // list stays on.
        const char* finderName;
        std::vector<const char*> registered;
    };
    // Holds names that must miss as well: "gfx" would be hit if an alias were cut down to its
    // folder.
    const std::vector<const char*> probes = {"gfx/bg",        "gfx/bg.png",    "gfx/bg.png?mipmap", "gfx",
                                             "anim/walk",     "anim/walk.xml", "anim/walk.png",     "sounds/click",
                                             "sounds/click.ogg"};
    const TCase cases[] = {
        {"gfx/bg", TAssetKind::Texture, "gfx/bg.png", {"gfx/bg", "gfx/bg.png"}},
        {"gfx/bg.png?mipmap", TAssetKind::Texture, "gfx/bg.png?mipmap", {"gfx/bg", "gfx/bg.png", "gfx/bg.png?mipmap"}},
        // ".xml" is probed before ".png": an animation script wins over its frame image.
        {"anim/walk", TAssetKind::AnimatedTexture, "anim/walk.xml", {"anim/walk", "anim/walk.xml"}},
        {"sounds/click", TAssetKind::Sound, "sounds/click.ogg", {"sounds/click", "sounds/click.ogg"}},
    };
    for (const TCase& c : cases)
    {
        // A new manager starts with no names, and clearing the record makes the count of 1 below
        // belong to this case. The new manager is built before the assignment destroys the old
        // one, so two exist for a moment.
        m_manager = std::make_unique<TAssetManager>();
        TTestKinds::Calls().clear();

        const std::shared_ptr<TAsset> asset = m_manager->LoadAsset(c.name, false, false);
        ASSERT_TRUE(asset) << c.name;
        ASSERT_EQ(TTestKinds::Calls().size(), 1u) << c.name;
        EXPECT_EQ(TTestKinds::Calls()[0].kind, c.kind) << c.name;
        EXPECT_EQ(TTestKinds::Calls()[0].fileName, c.finderName) << c.name;
        std::vector<std::string> expected(c.registered.begin(), c.registered.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> found = NamesOf(asset, probes);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << c.name;

        // Found again without probing or asking the kind.
        EXPECT_EQ(m_manager->LoadAsset(c.name, false, false), asset) << c.name;
        EXPECT_EQ(TTestKinds::Calls().size(), 1u) << c.name;
    }
}

// The option list is part of the name, so one file gives two assets here. Each full name keeps
// finding its own, while the alias "gfx/bg.png" that both register can lead to one of them only.
TEST_F(TAssetManagerTest, OptionListsMakeDistinctAssets)
{
    const std::shared_ptr<TAsset> mipmapped = m_manager->LoadAsset("gfx/bg.png?mipmap", false, false);
    const std::shared_ptr<TAsset> slow = m_manager->LoadAsset("gfx/bg.png?slow", false, false);
    ASSERT_TRUE(mipmapped && slow);
    EXPECT_NE(mipmapped, slow);
    EXPECT_EQ(AsTest(slow).name, "gfx/bg.png?slow");
    EXPECT_EQ(m_manager->FindAsset("gfx/bg.png?mipmap"), mipmapped);
    EXPECT_EQ(m_manager->FindAsset("gfx/bg.png"), slow); // the later alias replaces the earlier
}

// A null result has several causes, and the cases show which ones log: "music/theme.OGG" and
// "model/m" stay silent even without quiet, "gfx/missing?x" names the extensions tried, and
// "scripts/intro" names the file it found.
TEST_F(TAssetManagerTest, NamesWithoutAKindGiveNull)
{
    struct TCase
    {
        const char* name;
        bool quiet;
        const char* logLine; // null: nothing may be logged
    };
    const TCase cases[] = {
        {"music/theme.OGG", false, nullptr}, // extensions compare case-sensitively
        {"model/m", false, nullptr},         // ".mesh" is probed, but no kind loads it
        {"gfx/missing?x", false,
         "TAssetManager::LoadAsset: Failed to find assetName gfx/missing?x with any standard extension "
         "(jpg/jp2/png/anm/xml/ogg/mod/q3d/dae)"},
        {"gfx/missing", true, nullptr},
        {"scripts/intro", false, "TAssetManager::LoadAsset: No asset kind is there to load scripts/intro.lua"},
    };
    for (const TCase& c : cases)
    {
        ClearLog();
        EXPECT_FALSE(m_manager->LoadAsset(c.name, false, c.quiet)) << c.name;
        if (c.logLine)
            EXPECT_TRUE(Logged(c.logLine)) << c.name << "\n" << LogText();
        else
            EXPECT_EQ(LogText(), "") << c.name;
    }
    EXPECT_TRUE(TTestKinds::Calls().empty());
}

// The option list is cut, and then the extension: "t.png?b,a" gives "t.png" and "t". For
// "gfx.v2/bg?x" the cut stops at "gfx.v2/bg", because the dot belongs to the folder. A name ending
// in "[2]" gets no alias.
TEST_F(TAssetManagerTest, AliasesCutTheExtensionOfTheLastPathElementOnly)
{
    struct TCase
    {
        const char* name;
        std::vector<const char*> registered;
    };
    // The name "t.png?a,b" checks that options are not reordered: it must miss the asset added as
    // "t.png?b,a".
    const std::vector<const char*> probes = {"a/b.x[2]", "a/b.x", "a/b",          "gfx.v2/bg?x", "gfx.v2/bg",
                                             "gfx",      "t.png?b,a", "t.png", "t", "t.png?a,b"};
    const TCase cases[] = {
        {"a/b.x[2]", {"a/b.x[2]"}},
        {"gfx.v2/bg?x", {"gfx.v2/bg", "gfx.v2/bg?x"}},
        {"t.png?b,a", {"t", "t.png", "t.png?b,a"}},
    };
    for (const TCase& c : cases)
    {
        m_manager = std::make_unique<TAssetManager>();
        const auto asset = std::make_shared<TTestAsset>();
        m_manager->AddAsset(c.name, asset, true);
        std::vector<std::string> expected(c.registered.begin(), c.registered.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> found = NamesOf(asset, probes);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << c.name;
    }

    const auto plain = std::make_shared<TTestAsset>();
    m_manager->AddAsset("x/y.png?a", plain, false);
    EXPECT_EQ(NamesOf(plain, {"x/y.png?a", "x/y.png", "x/y"}), std::vector<std::string>{"x/y.png?a"});
    // The asset is still held here, so the miss that follows comes from the removal and not from
    // expiry.
    m_manager->RemoveAsset("x/y.png?a");
    EXPECT_FALSE(m_manager->FindAsset("x/y.png?a"));
}

TEST_F(TAssetManagerTest, ExpiredEntriesCountAsAbsent)
{
    // Only a weak pointer is kept: the returned reference dies at the end of this statement.
    const std::weak_ptr<TAsset> first = m_manager->LoadAsset("gfx/bg", true, false);
    m_manager->ServiceLoader(); // the loader's finished list may still hold it
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(m_manager->FindAsset("gfx/bg"));
    EXPECT_FALSE(m_manager->FindAsset("gfx/bg.png"));

    const std::shared_ptr<TAsset> second = m_manager->LoadAsset("gfx/bg", false, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(TTestKinds::Calls().size(), 2u);
    EXPECT_EQ(m_manager->FindAsset("gfx/bg"), second);
}

TEST_F(TAssetManagerTest, WaitLoadsAndFailedLoadsStayRegistered)
{
    const std::shared_ptr<TAsset> loaded = m_manager->LoadAsset("gfx/bg", true, false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetLoadState(), TAsset::Loaded);

    const auto failing = std::make_shared<TTestAsset>();
    failing->succeed = false;
    // The fixture writes no file of this name, so the LoadAsset call below can only succeed by
    // finding the registered alias.
    m_manager->AddAsset("gfx/broken.png", failing, true);
    failing->RequestLoad(true);
    EXPECT_EQ(failing->GetLoadState(), TAsset::LoadFailed);
    EXPECT_EQ(m_manager->LoadAsset("gfx/broken", true, false), failing);
    EXPECT_EQ(failing->loads.load(), 1); // a wait does not retry a failed load

    // An asset found registered but still queued loads before a waiting call returns.
    TLoader& loader = *TLoader::GetInstance();
    loader.Suspend(); // nothing loads in the background meanwhile
    const std::shared_ptr<TAsset> queued = m_manager->LoadAsset("anim/walk", false, false);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->GetLoadState(), TAsset::NotLoaded);
    // This thread holds the loader suspended, so the wait loads the asset on the calling thread
    // instead of blocking.
    EXPECT_EQ(m_manager->LoadAsset("anim/walk", true, false), queued);
    EXPECT_EQ(queued->GetLoadState(), TAsset::Loaded);
    loader.Resume();
}

TEST_F(TAssetManagerTest, SelectorsReachPartsOfContainersOnly)
{
    // Static, so that the finder below can use it without a capture.
    static std::shared_ptr<TAsset> part;
    part = std::make_shared<TTestAsset>();
    SetAssetPartFinder([](const std::shared_ptr<TAsset>& asset, const TString& selector) -> std::shared_ptr<TAsset> {
        // An asset that is no container comes back whole, which is why "gfx/bg.png<camera" yields
        // the texture. The class test comes first because AsTest casts unchecked.
        if (!asset->IsKindOf(TTestAsset::ClassId()) || AsTest(asset).kind != TAssetKind::Container)
            return asset;
        // The selector arrives with its "<". Null for an unknown part makes the whole LoadAsset
        // call return null, as for "<light".
        return selector == "<camera" ? part : nullptr;
    });

    EXPECT_EQ(m_manager->LoadAsset("scene/room.q3d<camera", false, false), part);
    EXPECT_EQ(m_manager->LoadAsset("scene/room.q3d<camera", false, false), part); // found registered
    EXPECT_FALSE(m_manager->LoadAsset("scene/room<light", false, false));
    const std::shared_ptr<TAsset> texture = m_manager->LoadAsset("gfx/bg.png<camera", false, false);
    ASSERT_TRUE(texture);
    EXPECT_EQ(AsTest(texture).kind, TAssetKind::Texture);

    // The finder is not tied to this manager, and the static part would outlive the test, so both
    // are cleared here.
    SetAssetPartFinder(nullptr);
    part.reset();
}

TEST_F(TAssetManagerTest, UnloadAndReloadReachLiveAssets)
{
    const auto a = std::make_shared<TTestAsset>();
    const auto b = std::make_shared<TTestAsset>();
    m_manager->AddAsset("a.png", a, true); // three names, one asset
    m_manager->AddAsset("b", b, false);
    // Nothing keeps this asset, so its entry has expired by the time UnloadAll and ReloadAll run.
    m_manager->AddAsset("gone", std::make_shared<TTestAsset>(), false);

    m_manager->UnloadAll();
    m_manager->ReloadAll();
    // Calls are made per live name and not per asset, so an asset with two names is reached twice.
    EXPECT_EQ(a->unloads.load(), 2); // "a.png" and "a"
    EXPECT_EQ(a->reloads.load(), 2);
    EXPECT_EQ(b->unloads.load(), 1);
    EXPECT_EQ(b->reloads.load(), 1);
}

TEST_F(TAssetManagerTest, ReferencesHandedToTheMainThreadDropInServiceLoader)
{
    auto asset = std::make_shared<TTestAsset>();
    const std::weak_ptr<TAsset> watch = asset;
    m_manager->ReleaseOnMainThread(asset);
    asset.reset();
    EXPECT_FALSE(watch.expired());
    m_manager->ServiceLoader();
    EXPECT_TRUE(watch.expired());
}

TEST_F(TAssetManagerTest, AnAssetWithoutOwnerIsNotQueued)
{
    TTestAsset unowned;
    unowned.RequestLoad(true);
    EXPECT_EQ(unowned.loads.load(), 0);
    EXPECT_TRUE(Logged("TAsset::RequestLoad: a TTestAsset that no shared pointer owns cannot be queued"));
    EXPECT_THROW(unowned.SharedFromThis(), std::bad_weak_ptr);
}

TEST_F(TAssetManagerTest, TheNewestManagerIsTheProcessInstance)
{
    EXPECT_EQ(GetAssetManager(), m_manager.get());
    m_manager->ServiceLoader();
    EXPECT_NE(TLoader::GetInstance(), nullptr);
    // The loader goes down with its manager, so a pointer from TLoader::GetInstance() must not be
    // used after this.
    m_manager.reset();
    EXPECT_EQ(GetAssetManager(), nullptr);
    EXPECT_EQ(TLoader::GetInstance(), nullptr);
}

} // namespace
} // namespace HV50

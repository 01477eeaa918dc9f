/*
 * Checks that a TAssetMap loads assets by name through the asset manager, keeps them alive and
 * hands back only sounds as sounds. The fixture writes two sounds and a texture and indexes them;
 * the tests then add names to m_map and look them up. Names are normalised to forward slashes both
 * when added and when looked up.
 */
#include "core/assets/TAssetMap.h"

#include "core/files/FileIndexBuilder.h"
#include "tests/core/assets/AssetTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class TAssetMapTest : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        for (const char* file : {"sounds/click.ogg", "sounds/beep.ogg", "gfx/key.png"})
            Asset(file, "data");
        BuildFileIndex();
    }

    TAssetMap m_map;
};

TEST_F(TAssetMapTest, BackslashesBecomeSlashes)
{
    m_map.AddAsset("sounds\\click");
    const std::shared_ptr<TSound> sound = m_map.GetSound("sounds/click");
    ASSERT_TRUE(sound);
    EXPECT_EQ(m_map.GetSound("sounds\\click"), sound);
    EXPECT_EQ(m_manager->FindAsset("sounds/click"), sound); // loaded under the normalised name
}

TEST_F(TAssetMapTest, OnlySoundsComeBackAsSounds)
{
    // The closing null ends the list.
    const char* const names[] = {"sounds/click", "gfx/key", nullptr};
    m_map.AddAssets(names);
    ClearLog();

    EXPECT_TRUE(m_map.GetSound("sounds/click"));
    EXPECT_FALSE(m_map.GetSound("gfx/key")); // a texture asked for as a sound
    EXPECT_EQ(LogText(), "");

    EXPECT_FALSE(m_map.GetSound("sounds/never_added"));
    EXPECT_TRUE(Logged("Sound asset not found: sounds/never_added"));
}

TEST_F(TAssetMapTest, KeepsAssetsAliveAndTheLaterOfTwo)
{
    auto first = std::make_shared<TTestSound>();
    auto second = std::make_shared<TTestSound>();
    const std::weak_ptr<TSound> watch = second;
    m_map.AddAsset("ui/click", first, false);
    m_map.AddAsset("ui/click", second, false);
    // Leaves the map as the only owner of the second sound, so the weak pointer shows whether the
    // map keeps it.
    second.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(m_map.GetSound("ui/click"), watch.lock());
    EXPECT_NE(m_map.GetSound("ui/click"), first);
}

TEST_F(TAssetMapTest, NamesThatDoNotLoadAreNotStored)
{
    struct TCase
    {
        bool quiet;
        bool logged;
    };
    for (const TCase c : {TCase{false, true}, TCase{true, false}})
    {
        ClearLog();
        // A null asset makes the map load by name; the logged name already has forward slashes.
        m_map.AddAsset("sounds\\missing", nullptr, c.quiet);
        EXPECT_EQ(Logged("TAssetMap::AddAsset: Error loading sounds/missing"), c.logged) << LogText();
        EXPECT_TRUE(Logged("TAssetManager::LoadAsset: Failed to find assetName sounds/missing")); // never quiet
        EXPECT_FALSE(m_map.GetSound("sounds/missing"));
    }
}

} // namespace
} // namespace HV50

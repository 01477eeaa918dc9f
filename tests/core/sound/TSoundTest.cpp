/*
 * Tests how sounds are found by name, loaded and turned into instances. A name may carry options
 * after a question mark, which set the group and memory flag but are not part of the file name.
 * Errors in the file itself show only when an instance or the duration is asked for.
 */
#include "core/sound/TSound.h"

#include "core/files/FileIndexBuilder.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace HV50
{
namespace
{

using TSoundTest = SoundManagerTest;

TEST_F(TSoundTest, NamesCarryGroupAndMemoryOptionsAndEachNameIsItsOwnAsset)
{
    WriteTone("sounds/click.ogg", 0.1);
    struct Case
    {
        const char* name;
        int group;
        bool inMemory;
    };
    // A group is read from its leading digits: "12x" gives 12, and "abc" has none and gives 0.
    // "inmemorygroup=3" sets both the flag and the group.
    const Case cases[] = {
        {"sounds/click", 0, false},
        {"sounds/click.ogg", 0, false},
        {"sounds/click?group=2", 2, false},
        {"sounds/click?group=abc", 0, false},
        {"sounds/click?group=12x", 12, false},
        {"sounds/click?inmemorygroup=3", 3, true},
        {"sounds/click?group=1,inmemory", 1, true},
    };
    std::set<const TSound*> distinct;
    // Keeps the sounds alive until they are counted. The address of a freed one could be used
    // again, and two sounds would then count as one.
    std::vector<std::shared_ptr<TSound>> held;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = TSound::GetSound(c.name, false);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->GetGroup(), c.group);
        EXPECT_EQ(sound->IsInMemory(), c.inMemory);
        EXPECT_STREQ(sound->GetFile().c_str(), "sounds/click.ogg");
        EXPECT_EQ(TSound::GetSound(c.name, false), sound) << "found again under the same name";
        distinct.insert(sound.get());
        held.push_back(sound);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));

    EXPECT_EQ(TSound::GetSound("", true), nullptr);
    EXPECT_EQ(TSound::GetSound("sounds/missing?group=1", true), nullptr);
}

TEST_F(TSoundTest, TheAssetManagerLoadsSoundsByName)
{
    WriteTone("sounds/click.ogg", 0.1);
    const std::shared_ptr<TAsset> asset = m_assets->LoadAsset("sounds/click", true, false);
    ASSERT_TRUE(asset);
    ASSERT_TRUE(asset->IsKindOf(TSound::ClassId()));
    EXPECT_NEAR(std::static_pointer_cast<TSound>(asset)->GetDuration(), 0.1, 0.001);
}

TEST_F(TSoundTest, SoundThatDoesNotDecodeGivesNoInstanceAndIsLoggedOnce)
{
    Asset("sounds/broken.ogg", "not a sound");
    BuildFileIndex();
    const std::shared_ptr<TSound> sound = TSound::GetSound("sounds/broken", false);
    // The sound object exists although its file cannot be decoded.
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->CreateInstance(false, 0), nullptr);
    EXPECT_EQ(sound->CreateInstance(false, 0), nullptr);
    EXPECT_EQ(sound->GetDuration(), 0);

    const std::string log = LogText();
    const std::string line = "TSound Loader: No valid sound file found: sounds/broken.ogg";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos);
    // Three calls have needed the data by now, yet the line may stand in the log only once.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

} // namespace
} // namespace HV50

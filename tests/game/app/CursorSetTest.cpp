/*
 * Checks how a cursor set picks, animates and draws the game's own cursors in place of the system
 * one. The tests write the set's public fields directly, move the fake platform's clock, then call
 * Update() and Draw(). Update() handles the click count and mode changes and switches the system
 * cursor, while Draw() places the sprites at the pointer. Results are read from the calls recorded
 * by the fake sprites, renderer and platform.
 */
#include "game/app/CCursorSet.h"

#include "core/render/TDrawSpec.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "tests/game/app/GameWindowTest.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A cursor set owned by a window of the menu layer, drawn at a pointer at (100, 200).
class CursorSetTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        owner = &Add<qlCWindowKV>("owner");
        Game().SetPointerPosition(qlPoint(100, 200));
        // Starting well above 0 keeps click times apart from the 0 that clickTime is reset to when
        // a count ends.
        fakes.platform.time = 10000;
    }

    // Sprites are numbered in the order the set creates them: 0 to 6 are the mode cursors, 7 to 14
    // the arrows. A change in loading order breaks the two helpers below.
    FakeAnimatedSprite& Sprite(std::size_t index) { return *fakes.factory.animatedSprites.at(index); }
    FakeAnimatedSprite& ModeCursor(int mode) { return Sprite(static_cast<std::size_t>(mode)); }
    FakeAnimatedSprite& Arrow(int direction) { return Sprite(7 + static_cast<std::size_t>(direction)); }
    // Counts from the sprite's whole call record, so the number grows over a test and covers
    // earlier Draw() calls too.
    int Draws(FakeAnimatedSprite& sprite) const
    {
        return static_cast<int>(std::count(sprite.calls.begin(), sprite.calls.end(), "Draw"));
    }
    int AllDraws()
    {
        int draws = 0;
        for (const auto& sprite : fakes.factory.animatedSprites)
            draws += Draws(*sprite);
        return draws;
    }
    std::vector<std::string>& PlatformCalls() { return fakes.platform.calls; }

    qlCWindowKV* owner = nullptr;
};

TEST_F(CursorSetTest, LoadsTheFifteenCursorsOnTheOwnersClockAndStartsOnlyTheCollectCursor)
{
    CCursorSet cursors(*owner);
    ASSERT_EQ(fakes.factory.animatedSprites.size(), 15u);
    EXPECT_EQ(cursors.GetModeCursors().size(), 7u);
    EXPECT_EQ(cursors.GetDirectionCursors().size(), 8u);
    // The first "north" is index 6, the last mode cursor. The second is index 7, direction 0,
    // which makes east direction 2.
    const char* names[] = {"crazy",     "default",   "investigate", "collect", "info",  "hold",
                           "north",     "north",     "northEast",   "east",    "southEast",
                           "south",     "southWest", "west",        "northWest"};
    for (std::size_t i = 0; i < 15; ++i)
    {
        auto* texture = static_cast<FakeAnimatedTexture*>(Sprite(i).texture.get());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->name, TString("cursor/") + names[i] + ".xml");
        EXPECT_NE(Sprite(i).clock, nullptr) << names[i];
        const bool played = std::count(Sprite(i).calls.begin(), Sprite(i).calls.end(), "PlayAnimation") > 0;
        EXPECT_EQ(played, i == 3) << names[i];
    }
    EXPECT_EQ(cursors.mode, CCursorSet::kDefault);
    EXPECT_EQ(cursors.direction, CCursorSet::kNoDirection);
}

TEST_F(CursorSetTest, RapidClicksShakeTheCrazyCursorUntilTheCountDecays)
{
    CCursorSet cursors(*owner);
    cursors.clickCount = 9;
    cursors.clickTime = fakes.platform.time;
    cursors.Update();
    EXPECT_EQ(cursors.mode, CCursorSet::kCrazy);
    EXPECT_EQ(PlatformCalls().back(), "ShowSystemCursor(0)");

    // At 250 ms into the shake tables: 10 to the side and 15 down, three times over.
    fakes.platform.time = 10250 - 10000 % 800 + 800 * 20;
    // 10000 % 800 is 400, so the clock reads 25850, which is 32 rounds of 800 ms plus 250. Three
    // times (10, 15) moves the cursor from the pointer's (100, 200) to (130, 245).
    cursors.Draw();
    EXPECT_EQ(Draws(ModeCursor(0)), 1);
    EXPECT_FLOAT_EQ(ModeCursor(0).position.x, 130.0f);
    EXPECT_FLOAT_EQ(ModeCursor(0).position.y, 245.0f);

    // The clock returns to the last click, undoing the jump made for drawing, so the first step
    // lies 651 ms after it.
    fakes.platform.time = cursors.clickTime;
    std::vector<int> counts;
    for (int step = 0; step < 3; ++step)
    {
        fakes.platform.time += 651;
        cursors.Update();
        counts.push_back(cursors.clickCount);
    }
    // The count falls by one from 9 to 8 and from 8 to 7, but from 7 it goes straight to 0, which
    // also clears the click time and ends the crazy mode.
    EXPECT_EQ(counts, (std::vector<int>{8, 7, 0}));
    EXPECT_EQ(cursors.clickTime, 0u);
    EXPECT_EQ(cursors.mode, CCursorSet::kDefault);
    EXPECT_EQ(PlatformCalls().back(), "ShowSystemCursor(1)");
}

TEST_F(CursorSetTest, TheCountWaitsMoreThan650MsBeforeItDrops)
{
    CCursorSet cursors(*owner);
    cursors.clickCount = 3;
    cursors.clickTime = fakes.platform.time;
    // Exactly 650 ms still keeps the count, and one more millisecond ends it.
    fakes.platform.time += 650;
    cursors.Update();
    EXPECT_EQ(cursors.clickCount, 3);
    fakes.platform.time += 1;
    cursors.Update();
    EXPECT_EQ(cursors.clickCount, 0) << "a count of 7 or less ends at once";
    EXPECT_EQ(cursors.mode, CCursorSet::kDefault);
}

TEST_F(CursorSetTest, TheArrowOnlyModeDrawsThePulsingArrowAtThePointer)
{
    CCursorSet cursors(*owner);
    cursors.mode = CCursorSet::kArrowOnly;
    cursors.direction = 2;
    // Writing the mode field does not raise this flag, so the test sets it by hand. Update() acts
    // on it by hiding the system cursor, then clears it.
    cursors.modeChanged = true;
    cursors.Update();
    EXPECT_FALSE(cursors.modeChanged);
    EXPECT_EQ(PlatformCalls().back(), "ShowSystemCursor(0)");
    // Counted in rounds of 800 ms, these times lie 0, 400 and 200 ms into a round. The arrow is
    // full size at the start, 0.9 at the middle and 0.95 halfway between.
    const std::pair<std::uint32_t, float> pulse[] = {{16000, 1.0f}, {16400, 0.9f}, {16200, 0.95f}};
    for (const auto& [time, scale] : pulse)
    {
        fakes.platform.time = time;
        cursors.Draw();
        EXPECT_FLOAT_EQ(Arrow(2).spec.transform.m[0][0], scale) << time;
        EXPECT_FLOAT_EQ(Arrow(2).spec.transform.m[1][1], scale) << time;
    }
    EXPECT_EQ(Draws(Arrow(2)), 3);
    EXPECT_EQ(AllDraws(), 3) << "only the east arrow";
    EXPECT_EQ(Arrow(2).position, qlV3d(100.0f, 200.0f, 1.0f));
}

TEST_F(CursorSetTest, TheDefaultModeDrawsNothingEvenWithADirection)
{
    CCursorSet cursors(*owner);
    cursors.direction = 4;
    cursors.Draw();
    EXPECT_EQ(AllDraws(), 0);
    // The direction is ignored in this mode, and not even an empty 2d block is opened.
    EXPECT_TRUE(fakes.renderer.calls.empty());
}

TEST_F(CursorSetTest, AModeCursorAndItsArrowDrawInsideOne2dBlock)
{
    CCursorSet cursors(*owner);
    cursors.mode = CCursorSet::kCollect;
    cursors.direction = 0;
    fakes.renderer.drawing = true;
    cursors.Draw();
    EXPECT_EQ(Draws(ModeCursor(CCursorSet::kCollect)), 1);
    EXPECT_EQ(Draws(Arrow(0)), 1);
    // One pair of calls encloses both sprites, not one pair for each.
    EXPECT_EQ(fakes.renderer.calls, (std::vector<std::string>{"Begin2d", "End2d"}));
}

TEST_F(CursorSetTest, TheSystemCursorShowsAgainWhenTheSetGoes)
{
    {
        CCursorSet cursors(*owner);
        cursors.mode = CCursorSet::kHold;
        cursors.modeChanged = true;
        cursors.Update();
    }
    // The set is gone by now, so the last platform call includes whatever its destructor did.
    EXPECT_EQ(PlatformCalls().back(), "ShowSystemCursor(1)");
}

// A factory whose animated textures never load.
class NoTextureFactory : public FakeEngineFactory
{
public:
    // Only the textures fail. Sprites still come from the base class, so the test can count their
    // draws.
    std::shared_ptr<qlIAnimatedTexture> LoadAnimatedTexture(const TString& /*name*/) override { return nullptr; }
};

TEST_F(CursorSetTest, CursorsThatDoNotLoadAreLoggedOnceAndNotDrawn)
{
    NoTextureFactory factory;
    // The overrides hold the address of a local factory, so the previous ones are kept and put
    // back before it goes out of scope.
    const qlServiceOverrides previous = SetServiceOverrides({&factory});
    {
        // The log is emptied first because the message is expected from the constructor.
        ClearLog();
        CCursorSet cursors(*owner);
        EXPECT_TRUE(Logged("CCursorSet: the cursor cursor/collect.xml did not load; it is not drawn"));
        cursors.mode = CCursorSet::kInfo;
        cursors.direction = 1;
        cursors.Draw();
        cursors.clickCount = 12;
        // The clock still reads 10000, so this click is 9999 ms old and Update() lowers the count
        // from 12 to 11. The second Draw() thus runs with a high click count and must still draw
        // nothing.
        cursors.clickTime = 1;
        cursors.Update();
        cursors.Draw();
        for (const auto& sprite : factory.animatedSprites)
            EXPECT_EQ(Draws(*sprite), 0);
    }
    // The set is destroyed at the end of the inner block, while its own factory is still in force.
    SetServiceOverrides(previous);
}

} // namespace
} // namespace HV50

/*
 * Plays a lock-and-key minigame through its window and checks what a drag does to it. OpenChest
 * paints a picture of keys, locks and a highlight and opens the level; a press, move and release
 * then follow, and the game's answer is read from the sounds played, the number due next, the
 * places of the keys and the animated sprites recorded by the factory. Keys must go to their locks
 * in ascending number, and a failed drop starts the order again. Sprites are recorded in the order
 * they are made, so an index into that list tells which animation is meant.
 */
#include "game/minigames/CMemoryGame.h"
#include "tests/game/minigames/PictureGameFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

using Names = std::vector<std::string>;
const std::string kFit = "audio/sfx/fit.ogg";
const std::string kFail = "audio/sfx/fail.ogg";

// Keys 40 x 40 at the bottom, their locks 60 x 60 above, a highlight off to the side; unlock and
// relock animations for the key numbers asked for.
class MemoryGameTest : public PictureGameFixture
{
protected:
    // Both arguments are independent: a key number left out of animated still gets its key and
    // lock but no animation files, which is how the tests reach the path without an animation. The
    // layers come by value because the background and the highlight are added to them here.
    CMemoryGame* OpenChest(std::vector<int> animated = {1, 2, 3},
                           std::vector<Layer> layers = {{"pick-key1", 100, 600, 40, 40},
                                                        {"pick-key2", 200, 600, 40, 40},
                                                        {"pick-key3", 300, 600, 40, 40},
                                                        {"req-lock1", 500, 200, 60, 60},
                                                        {"req-lock2", 600, 200, 60, 60},
                                                        {"req-lock3", 700, 200, 60, 60}})
    {
        // The background goes in front of the list and the highlight to its end, so callers pass
        // just keys and locks. The coords file is written in this same order.
        layers.insert(layers.begin(), {"Background", 512, 384, 1024, 768});
        layers.push_back({"hilight", 900, 700, 70, 70});
        Picture("chest", layers);
        for (int n : animated)
            for (const char* kind : {"unlock", "relock"})
            {
                // The script below gives the path without number and extension, and the game
                // completes it: key 2 needs anims/unlock/unlock2.xml and anims/unlock/relock2.xml.
                // Both the file entry and the texture are set up under that full name.
                const std::string name = "anims/unlock/" + std::string(kind) + std::to_string(n) + ".xml";
                (*m_factory.files)[name] = "<animation/>";
                m_factory.AddAnimatedTexture(name.c_str(), 4);
            }
        return Open<CMemoryGame>("MemoryGame",
                                 "levelName = 'chest', act1NextLev = 'scripts/levels/hall.lua', "
                                 "unlockAnim = 'anims/unlock/unlock', relockAnim = 'anims/unlock/relock'");
    }
    qlCPickableObject* Key(CMemoryGame* game, int n) { return Object(*game, "pick-key" + std::to_string(n)); }
    qlCPickableObject* Lock(CMemoryGame* game, int n)
    {
        return Object(*game, "req-lock" + std::to_string(n));
    }
    // The offset is counted from the lock's position, so dx and dy are the distances on the two
    // axes that the fitting rule measures.
    void DropOnLock(CMemoryGame* game, int key, int lock, int dx = 0, int dy = 0)
    {
        Drag(game, At(Key(game, key)), At(Lock(game, lock), dx, dy));
    }
    // Both halves are needed: a key under its unlock animation is hidden, and a fitted key without
    // an animation is visible but away from its start.
    static bool AtHome(qlCPickableObject* key)
    {
        return key->IsAtStartPosition() && key->GetSprite()->IsVisible();
    }
    static bool Visible(qlCPickableObject* object) { return object->GetSprite()->IsVisible(); }
};

TEST_F(MemoryGameTest, LocksAndTheHighlightStartHidden)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetHilightObject(), nullptr);
    EXPECT_FALSE(Visible(game->GetHilightObject()));
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_FALSE(Visible(Lock(game, n)));
        EXPECT_TRUE(Visible(Key(game, n)));
        // The number comes from the key's name, pick-key2 giving 2, and not from its place in the
        // list.
        EXPECT_EQ(CMemoryGame::KeyNumber(*Key(game, n)), n);
    }
    EXPECT_FALSE(game->AllUnlocked());
}

TEST_F(MemoryGameTest, AKeyOutOfOrderSendsEveryKeyHomeWithTheFailSound)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    DropOnLock(game, 1, 1);
    EXPECT_EQ(game->GetNextNumber(), 2);
    EXPECT_FALSE(Visible(Key(game, 1))) << "hidden under its unlock animation";
    EXPECT_EQ(game->GetUnlockAnimCount(), 1u);
    ASSERT_EQ(m_factory.animatedSprites.size(), 1u);
    EXPECT_TRUE(m_factory.animatedSprites[0]->animating);

    // Key 3 lies on its own lock here, but number 2 is due, so a matching name alone is not
    // enough. The failure also takes back key 1, which had already fitted.
    DropOnLock(game, 3, 3);
    EXPECT_EQ(PlayedSounds(), (Names{kFit, kFail}));
    EXPECT_EQ(game->GetNextNumber(), 1);
    EXPECT_EQ(game->GetUnlockAnimCount(), 0u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(AtHome(Key(game, n))) << n;
    EXPECT_EQ(game->GetHeldObject(), nullptr);
}

TEST_F(MemoryGameTest, AWrongKeySnapsEachOpenedLockShutWhereItOpened)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    DropOnLock(game, 1, 1);
    DropOnLock(game, 2, 2);
    ASSERT_EQ(m_factory.animatedSprites.size(), 2u);
    // The other way to fail: number 3 is due and key 3 is the one dropped, but on the lock of key
    // 1.
    DropOnLock(game, 3, 1);
    EXPECT_EQ(PlayedSounds(), (Names{kFit, kFit, kFail}));
    EXPECT_EQ(game->GetUnlockAnimCount(), 0u) << "the order starts again";
    ASSERT_EQ(m_factory.animatedSprites.size(), 4u);
    // Two unlock sprites came first and two relock sprites after them, so lock 1 is at indices 0
    // and 2 and lock 2 at indices 1 and 3.
    for (std::size_t n = 1; n <= 2; ++n)
    {
        const FakeAnimatedSprite& opened = *m_factory.animatedSprites[n - 1];
        const FakeAnimatedSprite& shut = *m_factory.animatedSprites[n + 1];
        const auto* texture = dynamic_cast<const FakeAnimatedTexture*>(shut.texture.get());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(texture->name.c_str()), "anims/unlock/relock" + std::to_string(n) + ".xml");
        EXPECT_TRUE(shut.animating) << n;
        EXPECT_EQ(shut.position.x, opened.position.x) << n;
        EXPECT_EQ(shut.position.y, opened.position.y) << n;
    }
    // Nothing stands open now: the next wrong key shuts nothing more.
    DropOnLock(game, 2, 2);
    EXPECT_EQ(PlayedSounds().back(), kFail);
    EXPECT_EQ(m_factory.animatedSprites.size(), 4u);
}

TEST_F(MemoryGameTest, AKeyFitsCloserThan40PixelsOnBothAxes)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    // The limit is exclusive and holds per axis: 40 off on one axis fails even with 0 on the
    // other, while 39 on both fits, although the straight distance is then about 55.
    DropOnLock(game, 1, 1, 40, 0);
    DropOnLock(game, 1, 1, 0, -40);
    EXPECT_EQ(PlayedSounds(), (Names{kFail, kFail}));
    EXPECT_TRUE(AtHome(Key(game, 1)));
    DropOnLock(game, 1, 1, 39, -39);
    EXPECT_EQ(PlayedSounds().back(), kFit);
    // The drop was 39 pixels off, so equal x shows that the key was moved onto the lock and not
    // left where it was released.
    EXPECT_EQ(At(Key(game, 1)).x, At(Lock(game, 1)).x) << "a fitting key snaps onto its lock";
    EXPECT_EQ(game->GetNextNumber(), 2);
}

TEST_F(MemoryGameTest, TheHighlightShowsOverAnyLockWithinReachOfTheHeldKey)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    // The press has to hit the key's place before it is picked up, so the point is read first;
    // holding the key then moves it to the end of the object list.
    qlPoint from = At(Key(game, 1));
    game->OnMouseDown(&from);
    ASSERT_EQ(game->GetHeldObject(), Key(game, 1));
    EXPECT_EQ(game->GetObjects().back().get(), Key(game, 1)) << "the held key is drawn on top";
    // Number 1 is due and key 1 is held, yet lock 3 lights up: the highlight tells that a lock is
    // in reach, not that the key fits. The offset of 30 on both axes is within the limit of 40.
    qlPoint nearLock3 = At(Lock(game, 3), 30, -30);
    game->OnMouseMove(&nearLock3);
    EXPECT_TRUE(Visible(game->GetHilightObject()));
    EXPECT_EQ(At(game->GetHilightObject()).x, At(Lock(game, 3)).x);
    qlPoint away(400, 450);
    game->OnMouseMove(&away);
    EXPECT_FALSE(Visible(game->GetHilightObject()));
    EXPECT_TRUE(PlayedSounds().empty());
}

TEST_F(MemoryGameTest, AKeyWithoutADigitNeverFits)
{
    // Key and lock share the ending A, so the names would match; the missing number is what makes
    // the drop fail. KeyNumber gives 0 for such a name, while the order starts at 1.
    CMemoryGame* game = OpenChest({}, {{"pick-keyA", 100, 600, 40, 40}, {"req-lockA", 500, 200, 60, 60}});
    ASSERT_NE(game, nullptr);
    qlCPickableObject* key = Object(*game, "pick-keyA");
    EXPECT_EQ(CMemoryGame::KeyNumber(*key), 0);
    Drag(game, At(key), At(Object(*game, "req-lockA")));
    EXPECT_EQ(PlayedSounds(), Names{kFail});
    EXPECT_TRUE(AtHome(key));
}

TEST_F(MemoryGameTest, ALastKeyWithoutAnAnimationFileStillEndsTheGame)
{
    // Key 3 gets no files, so its drop makes no sprite and there is no animation to wait for. The
    // very next Update may therefore end the level.
    CMemoryGame* game = OpenChest({1, 2});
    ASSERT_NE(game, nullptr);
    for (int n = 1; n <= 3; ++n)
        DropOnLock(game, n, n);
    EXPECT_EQ(PlayedSounds(), (Names{kFit, kFit, kFit}));
    EXPECT_EQ(m_factory.animatedSprites.size(), 2u);
    EXPECT_TRUE(Visible(Key(game, 3))) << "without an animation the key stays in sight at its lock";
    EXPECT_TRUE(game->AllUnlocked());
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    // The level has no reward window, and the completion is latched all the same, with a line in
    // the log.
    EXPECT_TRUE(Logged("no rewardScreen window for chest"));
}

TEST_F(MemoryGameTest, TheEndWaitsForTheLastUnlockAnimation)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    for (int n = 1; n <= 3; ++n)
        DropOnLock(game, n, n);
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    // Clearing the flag stands for the animation having played out. The last sprite belongs to key
    // 3, as the keys were dropped in order.
    m_factory.animatedSprites.back()->animating = false;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
}

TEST_F(MemoryGameTest, TheLastKeyHeldOverItsLockEndsNothingUntilItIsDroppedAndUnlocked)
{
    CMemoryGame* game = OpenChest();
    ASSERT_NE(game, nullptr);
    DropOnLock(game, 1, 1);
    DropOnLock(game, 2, 2);
    qlPoint from = At(Key(game, 3));
    qlPoint over = At(Lock(game, 3));
    game->OnMouseDown(&from);
    game->OnMouseMove(&over);
    // All that is missing is the release: keys 1 and 2 are unlocked and key 3 is exactly over its
    // lock. An end check that went by position alone would finish the level here.
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched()) << "the key is still in the hand";
    game->OnMouseUp(&over);
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched()) << "its unlock animation plays first";
    m_factory.animatedSprites.back()->animating = false;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
}

TEST_F(MemoryGameTest, TheFirstOfTwoLocksOfOneNameThatFitsTakesTheKey)
{
    CMemoryGame* game = OpenChest(
        {},
        {{"pick-key1", 100, 600, 40, 40}, {"req-lock1", 500, 200, 60, 60}, {"req-lock1", 800, 200, 60, 60}});
    ASSERT_NE(game, nullptr);
    qlPoint from = At(Object(*game, "pick-key1"));
    // Given as plain coordinates because both locks have the same name. The second one lies 300
    // pixels away and must not turn the drop into a failure.
    qlPoint firstLock(500, 200);
    Drag(game, from, firstLock);
    EXPECT_EQ(PlayedSounds(), Names{kFit});
    EXPECT_EQ(game->GetNextNumber(), 2);
    // No animation exists in this test, so the key stays visible and AtHome can be false just
    // because the key has left its start.
    EXPECT_FALSE(AtHome(Object(*game, "pick-key1")));
}

TEST_F(MemoryGameTest, ALostDeviceAfterKeysMovedKeepsEachKeyAtItsPlace)
{
    // Opened without animations so that the fitted key stays visible at its lock and its place can
    // be compared after the rebuild.
    CMemoryGame* game = OpenChest({});
    ASSERT_NE(game, nullptr);
    DropOnLock(game, 1, 1);
    // The premise of the test: dragging put key 1 at the end of the list, behind the highlight, so
    // the order no longer agrees with the coords file. Restoring by index would give places to the
    // wrong objects.
    ASSERT_EQ(game->GetObjects().back().get(), Key(game, 1));
    game->OnTexturesRestored();
    EXPECT_FALSE(game->IsRebuilding());
    EXPECT_EQ(At(Key(game, 1)).x, At(Lock(game, 1)).x) << "the fitted key is found by name, not by place";
    EXPECT_TRUE(AtHome(Key(game, 2)));
    ASSERT_NE(game->GetHilightObject(), nullptr);
    EXPECT_EQ(game->GetHilightObject()->GetListName(), "hilight");
    EXPECT_FALSE(Visible(game->GetHilightObject()));
    EXPECT_FALSE(Visible(Lock(game, 1)));
    DropOnLock(game, 2, 2);
    EXPECT_EQ(game->GetNextNumber(), 3);

    // A key held when the device goes is dropped where it is first: a failed drop here.
    qlPoint from = At(Key(game, 3));
    // The locks lie at y = 200, far more than 40 pixels from this point, so the forced drop fits
    // nothing and resets the order from 3 to 1.
    qlPoint middle(400, 450);
    game->OnMouseDown(&from);
    game->OnMouseMove(&middle);
    game->OnTexturesRestored();
    EXPECT_EQ(game->GetHeldObject(), nullptr);
    EXPECT_EQ(game->GetNextNumber(), 1);
    EXPECT_EQ(PlayedSounds(), (Names{kFit, kFit, kFail}));
}

} // namespace
} // namespace HV50

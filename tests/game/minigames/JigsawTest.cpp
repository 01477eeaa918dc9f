/*
 * Plays CJigsaw with the mouse over a two-piece picture: pieces start in a tray, are dragged home,
 * turned by right clicks while held, and the level ends some time after the last one fits. The
 * random values are queued before the window opens, because opening it deals the slots and turns.
 * Whether a piece fits is judged when the button is released, while the solve and the reward that
 * follows are handled in Update against the fake clock.
 */
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CarriedItems.h"
#include "game/app/GameStartup.h"
#include "game/minigames/CJigsaw.h"
#include "tests/game/minigames/PictureGameFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

constexpr float kQuarter = CJigsaw::kQuarterTurn;

// Two pieces 100 x 100 at home at (300, 300) and (400, 300) in an empty frame; a tray at
// (800, 100) of 150 x 500: five slots of 100, one above the other, centred on x 875 and y 150 to
// 550. The deal takes four random values (the slots' order), then each piece one for its turn
// when the level allows turns.
class JigsawTest : public PictureGameFixture
{
protected:
    // The text in keys is appended to the script's last entry, so it has to start with a comma
    // unless it is empty. The default gives a tray of five slots and allows turns.
    CJigsaw* OpenPhoto(std::deque<std::uint32_t> randoms,
                       const std::string& keys = ", xRange = 150, yRange = 500, rotatable = 1")
    {
        Picture("photo", {{"Background", 512, 384, 1024, 768},
                          {"pick-piece1", 300, 300, 100, 100},
                          {"pick-piece2", 400, 300, 100, 100}});
        m_fakes.platform.randomValues = std::move(randoms);
        return Open<CJigsaw>("Jigsaw", "levelName = 'photo', act1NextLev = 'scripts/levels/hall.lua', "
                                       "stackOriginX = 800, stackOriginY = 100, placedSFX = 'audio/sfx/fit.ogg'" +
                                           keys);
    }
    qlCPickableObject* Piece(CJigsaw* game, int n) { return Object(*game, "pick-piece" + std::to_string(n)); }
    // The start position is the piece's place in the picture, not its slot in the tray. It is cut
    // to whole pixels, which loses nothing with the positions used here.
    static qlPoint Home(qlCPickableObject* piece, int dx = 0, int dy = 0)
    {
        return qlPoint(static_cast<int>(piece->GetStartPosition().x) + dx,
                       static_cast<int>(piece->GetStartPosition().y) + dy);
    }
    // Presses at the piece's present centre, wherever an earlier drop left it, and lets go at its
    // home shifted by dx and dy.
    void DropHome(CJigsaw* game, int n, int dx = 0, int dy = 0) { Drag(game, At(Piece(game, n)), Home(Piece(game, n), dx, dy)); }
    // Red stands for the whole tint: 0.7 for a piece not yet placed, 1.0 for a placed one.
    static float Grey(qlCPickableObject* piece) { return piece->GetSpriteColour().r; }
};

TEST_F(JigsawTest, PiecesStartInSlotsOfTheTrayGreyAndTurned)
{
    // Each draw swaps the last slot still in the deal with the first: slots 1 and 2 come first.
    // 0xFFFFFFFF taken unsigned: its last two bits are 3.
    CJigsaw* game = OpenPhoto({0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFEu});
    ASSERT_NE(game, nullptr);
    // With slots numbered 0 to 4, the order becomes 4 1 2 3 0, then 3 1 2 4 0, then 2 1 3 4 0,
    // then 1 2 3 4 0. Slot 1 is centred at 100 + 100 + 50 = 250 and slot 2 at 350.
    EXPECT_EQ(At(Piece(game, 1)).x, 875);
    EXPECT_EQ(At(Piece(game, 1)).y, 250);
    EXPECT_EQ(At(Piece(game, 2)).x, 875);
    EXPECT_EQ(At(Piece(game, 2)).y, 350);
    EXPECT_FLOAT_EQ(Piece(game, 1)->GetRotation(), 3 * kQuarter);
    EXPECT_FLOAT_EQ(Piece(game, 2)->GetRotation(), 2 * kQuarter);
    for (int n = 1; n <= 2; ++n)
    {
        EXPECT_FLOAT_EQ(Grey(Piece(game, n)), 0.7f);
        EXPECT_FALSE(Piece(game, n)->IsFound());
    }
}

TEST_F(JigsawTest, WithoutRotationPiecesStartUprightAndRightClicksDoNothing)
{
    // The values 4, 3, 2, 1 swap each slot with itself, so piece 1 gets slot 0 and piece 2 slot 1.
    // The fifth value is to stay unread.
    CJigsaw* game = OpenPhoto({4, 3, 2, 1, 0}, ", xRange = 150, yRange = 500");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsRotatable());
    EXPECT_EQ(At(Piece(game, 2)).y, 250) << "the deal keeps the slots' order; no random value goes to a turn";
    EXPECT_EQ(Piece(game, 2)->GetRotation(), 0.0f);
    qlPoint from = At(Piece(game, 1));
    game->OnMouseDown(&from);
    ASSERT_EQ(game->GetHeldPiece(), Piece(game, 1));
    // Button 1 is the right one. The piece is held at this point, so the refusal comes from the
    // level's setting and not from a missing piece.
    EXPECT_FALSE(game->OnMouseButton(&from, 1));
    EXPECT_EQ(Piece(game, 1)->GetRotation(), 0.0f);
}

TEST_F(JigsawTest, APieceSnapsHomeWithin20PixelsOnBothAxes)
{
    // The last two values are the turns. 300 is a multiple of 4, so its last two bits are 0 and
    // both pieces start upright; otherwise no drop could fit.
    CJigsaw* game = OpenPhoto({0, 0, 0, 100, 300, 0});
    ASSERT_NE(game, nullptr);
    // Each miss is 21 pixels on one axis and 0 on the other, so both axes are tested. The next
    // drop is off by 20 on both and fits, so the limit itself counts as near enough.
    DropHome(game, 1, 21, 0);
    DropHome(game, 1, 0, -21);
    EXPECT_FALSE(Piece(game, 1)->IsFound());
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_FALSE(game->GetSuccessEffect()->IsRunning());

    DropHome(game, 1, 20, -20);
    EXPECT_TRUE(Piece(game, 1)->IsFound());
    // The snap moves the piece the remaining 20 pixels, so it ends exactly at home.
    EXPECT_TRUE(Piece(game, 1)->IsAtStartPosition());
    EXPECT_EQ(PlayedSounds(), std::vector<std::string>{"audio/sfx/fit.ogg"});
    EXPECT_FLOAT_EQ(Grey(Piece(game, 1)), 1.0f);
    EXPECT_TRUE(game->GetSuccessEffect()->IsRunning());
    EXPECT_EQ(game->GetHeldPiece(), nullptr);
}

TEST_F(JigsawTest, ATurnedPieceFitsOnlyOnceRightClicksBringItBackToExactlyUpright)
{
    CJigsaw* game = OpenPhoto({0, 0, 0, 0, 1, 0});
    ASSERT_NE(game, nullptr);
    // Dropped precisely on its place but still one quarter turned, the piece must not fit.
    DropHome(game, 1);
    EXPECT_FALSE(Piece(game, 1)->IsFound());
    qlPoint from = At(Piece(game, 1));
    game->OnMouseDown(&from);
    // Right clicks turn the held piece, hence the press before. One turn from the deal and three
    // here make four, which has to give exactly 0.
    for (int click = 0; click < 3; ++click)
        EXPECT_TRUE(game->OnMouseButton(&from, 1));
    EXPECT_EQ(Piece(game, 1)->GetRotation(), 0.0f);
    qlPoint home = Home(Piece(game, 1));
    game->OnMouseMove(&home);
    game->OnMouseUp(&home);
    EXPECT_TRUE(Piece(game, 1)->IsFound());
}

TEST_F(JigsawTest, TakingUpAPlacedPieceUnplacesItAndTheWhiteStays)
{
    CJigsaw* game = OpenPhoto({0, 0, 0, 100, 300, 0});
    ASSERT_NE(game, nullptr);
    DropHome(game, 1);
    ASSERT_TRUE(Piece(game, 1)->IsFound());
    // The press alone takes the piece out of its place; letting go far from home keeps it out.
    Drag(game, Home(Piece(game, 1)), qlPoint(600, 600));
    EXPECT_FALSE(Piece(game, 1)->IsFound());
    EXPECT_FLOAT_EQ(Grey(Piece(game, 1)), 1.0f);
    DropHome(game, 2);
    game->Update();
    // A solved time of 0 means not solved: piece 2 is home, but piece 1 no longer counts although
    // it is still white.
    EXPECT_EQ(game->GetSolvedTime(), 0u);
}

TEST_F(JigsawTest, TheRewardFollowsOnceMoreThanTwoSecondsAfterTheLastPiece)
{
    CJigsaw* game = OpenPhoto({0, 0, 0, 100, 300, 0});
    ASSERT_NE(game, nullptr);
    DropHome(game, 1);
    DropHome(game, 2);
    game->Update();
    const std::uint32_t solved = game->GetSolvedTime();
    ASSERT_NE(solved, 0u);
    // Exactly 2000 milliseconds are not enough; the reward needs at least one more.
    m_fakes.platform.time = solved + 2000;
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    m_fakes.platform.time = solved + 2001;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    // The level is latched as complete even though there is no reward window to open, and the lack
    // is logged.
    EXPECT_TRUE(Logged("no rewardScreen window for photo"));
}

TEST_F(JigsawTest, ARangeBelowOneIsReadAsOne)
{
    // With no range keys both ranges read as 0 and are raised to 1. The tray is then a single
    // spot, and piece 2 lies at the tray's origin (800, 100).
    CJigsaw* game = OpenPhoto({5, 9, 5, 9}, "");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetStackRange().x, 1);
    EXPECT_EQ(game->GetStackRange().y, 1);
    EXPECT_TRUE(Logged("xRange 0 is below 1"));
    EXPECT_TRUE(Logged("yRange 0 is below 1"));
    EXPECT_EQ(At(Piece(game, 2)).x, 800);
    EXPECT_EQ(At(Piece(game, 2)).y, 100);
}

TEST_F(JigsawTest, ALostDeviceAfterPiecesMovedKeepsPlacedAndUnplacedApart)
{
    CJigsaw* game = OpenPhoto({0, 0, 0, 100, 300, 0});
    ASSERT_NE(game, nullptr);
    DropHome(game, 2);
    ASSERT_EQ(game->GetObjects().back().get(), Piece(game, 2));
    const qlPoint from = At(Piece(game, 1));
    // The mouse call takes a pointer it could write through, so a copy is passed and from stays as
    // the value to compare with.
    qlPoint press = from;
    game->OnMouseDown(&press);
    // The textures come back while piece 1 is held. The rebuild ends within the call, lets go of
    // the piece and keeps each piece's placed state, position and tint.
    game->OnTexturesRestored();
    EXPECT_FALSE(game->IsRebuilding());
    EXPECT_EQ(game->GetHeldPiece(), nullptr);
    EXPECT_TRUE(Piece(game, 2)->IsFound());
    EXPECT_FLOAT_EQ(Grey(Piece(game, 2)), 1.0f);
    EXPECT_FALSE(Piece(game, 1)->IsFound());
    EXPECT_FLOAT_EQ(Grey(Piece(game, 1)), 0.7f);
    EXPECT_EQ(At(Piece(game, 1)).x, from.x) << "the unplaced piece stays in its slot of the tray";
    EXPECT_EQ(At(Piece(game, 1)).y, from.y);
}

TEST_F(JigsawTest, ACarriedItemAndAnExitAreNoPiecesToPlace)
{
    // The carried items live in the application object, which goes before the windows.
    struct Application
    {
        Application() { CreateGameApplication(); }
        ~Application() { DestroyGameApplication(); }
    } application;
    Picture("photo", {{"Background", 512, 384, 1024, 768},
                      {"pick-piece1", 300, 300, 100, 100},
                      {"navS-stair", 900, 700, 50, 50},
                      {"pick-piece2", 400, 300, 100, 100}});
    m_fakes.platform.randomValues = {4, 3, 2, 1};
    CJigsaw* game = Open<CJigsaw>("Jigsaw", "levelName = 'photo', act1NextLev = 'scripts/levels/hall.lua', "
                                            "stackOriginX = 800, stackOriginY = 100, xRange = 150, yRange = 500");
    ASSERT_NE(game, nullptr);
    StoreCarriedItem("inventory/lens.png", "inv-lens-glass");
    // Adds the stored item to the game's objects. It has no place in the picture, so counting it
    // as a piece would keep the level from being solved.
    RestoreCarriedItems(*game);
    qlCPickableObject* exit = Object(*game, "navS-stair");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(At(exit).x, 900) << "the exit is not scattered";
    EXPECT_EQ(At(exit).y, 700);
    EXPECT_EQ(At(Piece(game, 2)).y, 250) << "the second piece takes the second slot";
    DropHome(game, 1);
    DropHome(game, 2);
    game->Update();
    EXPECT_NE(game->GetSolvedTime(), 0u) << "both pieces are home";
}

} // namespace
} // namespace HV50

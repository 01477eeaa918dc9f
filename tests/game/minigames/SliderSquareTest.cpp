/*
 * Plays a 3 x 3 sliding puzzle through its window, from the scramble to the reward screen and the
 * closing of the level. The scramble draws from a queue of random values, so a test fixes the
 * starting board by filling that queue before Open. SlideCell then clicks a tile and runs frames
 * until it rests, and StateOf turns the board into numbers that can be compared or solved. Time
 * comes from the fake platform and moves just when a test moves it, which lets the delay after the
 * solution be checked to the millisecond.
 */
#include "core/state/TGameStateHandler.h"
#include "game/adventure/qlCMovingObject.h"
#include "game/app/CRewardWindow.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "game/minigames/CSliderSquare.h"
#include "tests/core/state/RecordingGameStateHost.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/adventure/ProbeLevel.h"
#include "tests/game/minigames/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace HV50
{
namespace
{

// Counts the requests for the slider's end.
class CountingSlider : public CSliderSquare
{
public:
    static TWindow* Create() { return new CountingSlider(); }
    // Counts first and then passes the call on, so the real reward screen still opens and can be
    // inspected beside the count.
    void ShowOutroConversation() override
    {
        ++requests;
        CSliderSquare::ShowOutroConversation();
    }
    int requests = 0;
};

// Records every key and value the game-state store offers it.
class StateRecorder : public TGameStateHandler
{
public:
    explicit StateRecorder(std::vector<std::string>& seen) : m_seen(seen) {}
    // Returns false for whatever it is offered; the play counter still reads its new value with
    // this handler installed.
    bool OnSetState(const char* key, const char* value) override
    {
        m_seen.push_back(std::string(key) + "=" + value);
        return false;
    }

private:
    // A reference to the test's own vector, which must therefore exist for as long as the handler
    // is called.
    std::vector<std::string>& m_seen;
};

// A 3 x 3 slider over a 90 x 90 carved door centred at (200, 300), its slides heard.
class SliderSquareTest : public LevelWindowFixture
{
protected:
    // The random values have to be queued before this call, since the board is scrambled while the
    // level opens. Both window types are registered first because the scripts create them by name.
    CountingSlider* Open()
    {
        m_factory.AddTexture("find/doorpuzzle/door.png", 90, 90);
        m_windows->RegisterWindowType("SliderASquare", &CountingSlider::Create);
        m_windows->RegisterWindowType("RewardScreen", &CRewardWindow::Create);
        Assets({{"fx/welldone/congratsDialogue.lua", "MakeDialog{RewardScreen{name = 'rewardScreen'}}"}});
        LevelAssets("levelName = 'doorpuzzle', act1NextLev = 'scripts/levels/hall.lua', gridXSize = 3, "
                    "gridYSize = 3, xOrigin = 200, yOrigin = 300, TileTexture = 'find/doorpuzzle/door.png', "
                    "slideSFX = 'audio/sfx/slide.ogg'",
                    "SliderASquare");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        // The lookup goes by the base class; the cast is valid because the type registered above
        // creates a CountingSlider. A window that is not found stays null through the cast.
        return static_cast<CountingSlider*>(FindWindow<CSliderSquare>("level"));
    }
    // Cells are numbered x * 3 + y, column by column, and hold the number of the tile's home cell,
    // so the whole picture reads 0 to 8. The gap is 8, the number of cell (2, 2), where it
    // belongs: the tile from (2, 1) is 7 wherever it lies.
    SliderState StateOf(CSliderSquare* game)
    {
        SliderState state;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
            {
                const qlCPickableObject* tile = game->GetBoard()->TileAt(x, y);
                state[x * 3 + y] = tile ? HomeCell(tile).first * 3 + HomeCell(tile).second : 8;
            }
        return state;
    }
    // Clicks the tile in the cell and lets it glide to rest, 16 ms a frame.
    void SlideCell(CSliderSquare* game, int x, int y)
    {
        qlCPickableObject* tile = game->GetBoard()->TileAt(x, y);
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(ClickTile(game, game->GetBoard(), tile));
        EXPECT_EQ(game->GetMovingTile(), tile);
        // The limit of 30 frames, 480 ms, keeps a tile that never comes to rest from hanging the
        // test; the check after the loop then reports it.
        for (int frame = 0; frame < 30 && game->GetMovingTile(); ++frame)
        {
            m_fakes.platform.time += 16;
            game->Update();
        }
        EXPECT_EQ(game->GetMovingTile(), nullptr);
    }
    // Slides that swing the tile at (1, 2) in and out of the gap at (2, 2), then move the tile at
    // (2, 1) down into the gap and the one at (1, 1) right after it: two slides from the picture,
    // (2, 1) and then (2, 2) put it back. A deal of 100 slides always ends an even number of
    // slides from the picture. The values join the queue.
    void TwoSlidesOut()
    {
        // A slide takes three values: 98 slides of ones are 49 swings out and back, which leave
        // the gap at (2, 2). The three zeros then move a tile along y and the last three ones move
        // a tile along x, making 100 slides and 300 values. Appending keeps values queued earlier,
        // so deals can be chained.
        std::deque<std::uint32_t>& queue = m_fakes.platform.randomValues;
        queue.insert(queue.end(), 3 * 98, 1u);
        for (const std::uint32_t value : {0u, 0u, 0u, 1u, 1u, 1u})
            queue.push_back(value);
    }

    RecordedSounds m_sounds;
};

TEST_F(SliderSquareTest, TheScrambleLeavesOneGapAndEveryTileGlidesToItsExactCellOnTheWayToTheSolution)
{
    // The fixed seed gives the same board at every run. There are just enough values for one deal,
    // and the empty queue below shows that 100 slides used three values apiece.
    std::mt19937 generator(20240611u);
    for (int value = 0; value < 300; ++value)
        m_fakes.platform.randomValues.push_back(generator());
    CSliderSquare* game = Open();
    ASSERT_NE(game, nullptr);
    const SliderState start = StateOf(game);
    EXPECT_EQ(std::count(start.begin(), start.end(), 8), 1);
    EXPECT_TRUE(m_fakes.platform.randomValues.empty()) << "three values for each of the 100 slides";

    const std::vector<int> clicks = SolveSlider(start);
    ASSERT_FALSE(clicks.empty()) << "the scramble left the picture whole";
    for (const int cell : clicks)
    {
        // Read before the slide, because the gap moves with it: the clicked tile has to end in the
        // cell that was empty at this moment.
        const SliderState before = StateOf(game);
        const int gap = static_cast<int>(std::find(before.begin(), before.end(), 8) - before.begin());
        // Undoes the numbering of StateOf: cell 7 is x = 2, y = 1.
        qlCPickableObject* tile = game->GetBoard()->TileAt(cell / 3, cell % 3);
        SlideCell(game, cell / 3, cell % 3);
        ASSERT_EQ(game->GetBoard()->TileAt(gap / 3, gap % 3), tile);
        const qlV3d centre = game->GetBoard()->CellCentre(gap / 3, gap % 3);
        // Compared without tolerance, so a glide that stopped a fraction short or overshot would
        // fail here.
        EXPECT_EQ(tile->GetSprite()->GetPosition().x, centre.x);
        EXPECT_EQ(tile->GetSprite()->GetPosition().y, centre.y);
    }
    EXPECT_TRUE(game->GetBoard()->IsSolved());
    EXPECT_TRUE(game->IsSolvedSeen());
}

TEST_F(SliderSquareTest, AScrambleThatEndsWholeIsDealtAgain)
{
    // 100 swings of the tile at (1, 2) leave the picture whole; the next deal does not.
    m_fakes.platform.randomValues = std::deque<std::uint32_t>(300, 1u);
    // Joins the 300 ones already queued, which bring the first deal back to the whole picture. The
    // second deal uses the rest, and the empty queue at the end proves that there were two deals
    // and no third.
    TwoSlidesOut();
    CSliderSquare* game = Open();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->GetBoard()->IsSolved());
    // The gap is at (1, 1), the tile from there (4) lies at (2, 1), and the tile from (2, 1),
    // which is 7, lies in the corner.
    EXPECT_EQ(StateOf(game), (SliderState{0, 1, 2, 3, 8, 5, 6, 4, 7}));
    EXPECT_TRUE(m_fakes.platform.randomValues.empty());
}

TEST_F(SliderSquareTest, TheRewardScreenComesOnceAtTheFirstUpdateMoreThanTwoSecondsAfterTheSolvingSlide)
{
    TwoSlidesOut();
    m_fakes.platform.time = 5000;
    CountingSlider* game = Open();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->GetBoard()->IsSolved());

    // Undoes the deal in reverse: tile 4 returns to (1, 1), which opens (2, 1) for tile 7 from the
    // corner. After the first slide the picture is still wrong, so nothing is noted as solved.
    SlideCell(game, 2, 1);
    EXPECT_FALSE(game->IsSolvedSeen());
    SlideCell(game, 2, 2);
    ASSERT_TRUE(game->IsSolvedSeen());
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>(2, "audio/sfx/slide.ogg once sfx"));
    // The clock still shows the frame in which the last tile came to rest, and the wait is counted
    // from there: nothing at 2000 ms, the request at 2001.
    const std::uint32_t solved = m_fakes.platform.time;

    m_fakes.platform.time = solved + 2000;
    game->Update();
    EXPECT_EQ(game->requests, 0);
    m_fakes.platform.time = solved + 2001;
    game->Update();
    EXPECT_EQ(game->requests, 1);
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    auto* reward = FindWindow<qlCRewardWindow>("rewardScreen");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->GetRewardName(), "doorpuzzle");
    // Long past the limit, a further Update must not ask again, so the count stays at 1.
    m_fakes.platform.time += 5000;
    game->Update();
    EXPECT_EQ(game->requests, 1);
}

TEST_F(SliderSquareTest, ClicksAreIgnoredWhileAConversationIsOpenOrATileGlides)
{
    TwoSlidesOut();
    SetStrings({{"doorpuzzle-prec1m1", "The door is carved with numbers."}});
    CSliderSquare* game = Open();
    ASSERT_NE(game, nullptr);
    // The conversation opens with the first Draw, not with the level itself, so the click can be
    // blocked only after this call.
    game->Draw();
    ASSERT_NE(FindWindow<CConversationWindow>("Dialogue"), nullptr);
    qlCPickableObject* tile = game->GetBoard()->TileAt(2, 1);
    EXPECT_FALSE(ClickTile(game, game->GetBoard(), tile));
    EXPECT_EQ(game->GetMovingTile(), nullptr);

    // The conversation has one page: the next call ends it.
    FindWindow<CConversationWindow>("Dialogue")->Start();
    ASSERT_EQ(FindWindow<CConversationWindow>("Dialogue"), nullptr);
    EXPECT_TRUE(ClickTile(game, game->GetBoard(), tile));
    EXPECT_EQ(game->GetMovingTile(), tile);
    qlCPickableObject* other = game->GetBoard()->TileAt(0, 0);
    // The result is true although nothing new starts: during a glide the click is taken and
    // dropped, whereas an open conversation makes it return false.
    EXPECT_TRUE(ClickTile(game, game->GetBoard(), other));
    EXPECT_EQ(game->GetMovingTile(), tile);
}

TEST_F(SliderSquareTest, ATileWithoutAGapBesideItMovesNothingAndIsTestedOnTheNextUpdate)
{
    TwoSlidesOut();
    CSliderSquare* game = Open();
    ASSERT_NE(game, nullptr);
    // The picture put whole behind the game's back, at once: no slide has tested it.
    game->GetBoard()->CGameBoard::SwapCells(2, 1, 1, 1);
    game->GetBoard()->CGameBoard::SwapCells(2, 2, 2, 1);
    ASSERT_TRUE(game->GetBoard()->IsSolved());
    qlCPickableObject* corner = game->GetBoard()->TileAt(0, 0);
    EXPECT_TRUE(ClickTile(game, game->GetBoard(), corner));
    // The clicked tile is noted as moving even though it has nowhere to go. The next Update clears
    // it and runs the same test as after a real slide, which is how the solved board gets noticed.
    EXPECT_EQ(game->GetMovingTile(), corner);
    EXPECT_EQ(game->GetBoard()->TileAt(0, 0), corner);
    EXPECT_TRUE(RecordedSounds::Played().empty()) << "nothing slid";
    game->Update();
    EXPECT_EQ(game->GetMovingTile(), nullptr);
    EXPECT_TRUE(game->IsSolvedSeen());
}

// Adds a game-state store to the slider tests. It is built after the base fixture and destroyed
// before it.
class SliderGameStateTest : public SliderSquareTest
{
protected:
    ScopedGameStateHost m_state;
};

TEST_F(SliderGameStateTest, OpeningCountsAPlayAndClosingPostsTheStatusInOrderSolvedOrNot)
{
    std::vector<std::string> seen;
    ASSERT_NE(TGameState::Instance(), nullptr);
    // Set before the recorder is added, so the starting value does not show up in the recorded
    // list.
    TGameState::Instance()->SetState("PlayedSquaresGame", "4");
    TGameState::AddHandler(new StateRecorder(seen));
    TwoSlidesOut();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(TGameState::Instance()->GetState("PlayedSquaresGame"), "5");

    TWindow* holder = Find("holder");
    ASSERT_NE(holder, nullptr);
    // The holder is taken out of the tree first and then handed over for destruction, which is
    // carried out by ProcessDeferredDestroy. The level must be gone before the list is compared,
    // since closing is what posts the status.
    holder->GetParent()->RemoveChild(holder);
    m_windows->SafeDestroyWindow(holder);
    m_windows->ProcessDeferredDestroy();
    ASSERT_EQ(FindWindow<CSliderSquare>("level"), nullptr);
    // The play count comes from opening, the other three from closing. The order is part of the
    // check, with the state added between begin and end, and it holds although the board was never
    // solved.
    EXPECT_EQ(seen, (std::vector<std::string>{"PlayedSquaresGame=5", "begin-status=SquaresGameComplete",
                                              "add-state=LastGameHiScore", "end-status=SquaresGameComplete"}));
}

} // namespace
} // namespace HV50

/*
 * Reads the tile layout from the live board, has SolveSlider turn it into a list of cells to
 * click, and replays that list on the same board before LeaveTheLevel takes over. The layout is
 * read once, so the list holds only while nothing else moves a tile. A missing level or a slide
 * that does not end returns false.
 */
#include "tests/game/e2e/DoorPuzzlePlay.h"

#include "game/adventure/qlCMovingObject.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "game/minigames/CSliderSquare.h"
#include "tests/game/minigames/BoardTestSupport.h"

namespace HV50
{

bool PlayDoorPuzzle(GameRun::Scenario& scenario, LevelEnding* ending, int* slides)
{
    CSliderSquare* level = nullptr;
    SliderState start{};
    scenario.Do(
        [&]
        {
            level = FindLevelWindow<CSliderSquare>("doorpuzzle");
            if (!level)
                return;
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                {
                    const qlCPickableObject* tile = level->GetBoard()->TileAt(x, y);
                    // Both index and value number a cell as x * 3 + y: a tile at (1, 2) whose home
                    // is (2, 0) gives start[5] = 6. The gap counts as 8.
                    start[x * 3 + y] = tile ? HomeCell(tile).first * 3 + HomeCell(tile).second : 8;
                }
        });
    if (!level)
        return false;
    const std::vector<int> clicks = SolveSlider(start);
    if (slides)
        *slides = static_cast<int>(clicks.size());
    for (const int cell : clicks)
    {
        scenario.Do([&] { ClickCell(level->GetBoard(), cell / 3, cell % 3); });
        scenario.Wait(1);
        // No moving tile also describes the board before a slide begins, hence the wait ahead of
        // this check.
        if (!scenario.WaitUntil([&] { return !level->GetMovingTile(); }, 30, "the slide to end"))
            return false;
    }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50

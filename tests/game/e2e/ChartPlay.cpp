/*
 * Solves the flipsaw board of the open chart level by swapping tiles home with pairs of clicks,
 * then hands over to LeaveTheLevel. The board is read and clicked inside scenario actions, and the
 * waits between them give the game frames to take each click.
 */
#include "tests/game/e2e/ChartPlay.h"

#include "game/minigames/CFlipsaw.h"
#include "tests/game/minigames/BoardTestSupport.h"

namespace HV50
{

bool PlayChart(GameRun::Scenario& scenario, LevelEnding* ending, const std::function<void(int x, int y)>& afterSwap,
               const std::function<void()>& solved)
{
    CFlipsaw* level = nullptr;
    scenario.Do([&] { level = FindLevelWindow<CFlipsaw>("chart"); });
    if (!level)
        return false;
    CGameBoard* board = level->GetBoard();
    // Cells are counted column by column.
    const int height = board->GetGridYSize();
    const int cells = board->GetGridXSize() * height;
    for (int cell = 0; cell < cells; ++cell)
    {
        // With a height of 4, cell 6 is column 1, row 2.
        const int x = cell / height, y = cell % height;
        int from = -1;
        bool done = false;
        if (!scenario.Do(
                [&]
                {
                    done = level->IsSolvedSeen();
                    for (int other = 0; other < cells && !done; ++other)
                        if (HomeCell(board->TileAt(other / height, other % height)) == std::pair{x, y})
                            from = other;
                    if (!done && from != cell)
                        ClickCell(board, x, y);
                }))
            return false;
        // Swaps can finish the chart before the last cell is reached, so the solved state ends the
        // loop early.
        if (done)
            break;
        // The tile already lies at home: no first click was made, so there is none to complete.
        if (from == cell)
            continue;
        scenario.Wait(1);
        scenario.Do([&] { ClickCell(board, from / height, from % height); });
        scenario.Wait(2);
        if (afterSwap)
            afterSwap(x, y);
    }
    if (!scenario.WaitUntil([&] { return level->IsSolvedSeen(); }, 10, "the solved chart"))
        return false;
    if (solved)
        solved();
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50

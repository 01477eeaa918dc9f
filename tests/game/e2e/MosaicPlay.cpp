/*
 * Solves the tile level as a player would: finds the board, clicks each tile's centre until it
 * stands upright, and then leaves the level. Reading the board and clicking go through the
 * scenario's steps, while the loops run between them.
 */
#include "tests/game/e2e/MosaicPlay.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/CTileRotate.h"

#include <cmath>

namespace HV50
{
int QuarterTurns(const qlCPickableObject& tile)
{
    // Rounding absorbs float error, and the mask folds whole turns and negative angles into 0 to
    // 3: -1.5707964 gives -1, which becomes 3.
    return static_cast<int>(std::lround(tile.GetRotation() / 1.5707964f)) & 3;
}

bool PlayMosaic(GameRun::Scenario& scenario, LevelEnding* ending, const std::function<void(int x, int y)>& afterCell)
{
    CGameBoard* board = nullptr;
    scenario.Do(
        [&]
        {
            if (CTileRotate* level = FindLevelWindow<CTileRotate>("mosaic"))
                board = level->GetBoard();
        });
    if (!board)
        return false;
    for (int x = 0; x < board->GetGridXSize(); ++x)
        for (int y = 0; y < board->GetGridYSize(); ++y)
        {
            int turns = 0;
            qlV3d centre;
            scenario.Do(
                [&]
                {
                    // Each click is taken as one more quarter: a tile at 1 needs 3 clicks, and an
                    // upright one gives 4 % 4 = 0.
                    turns = (4 - QuarterTurns(*board->TileAt(x, y))) % 4;
                    centre = board->CellCentre(x, y);
                });
            for (int click = 0; click < turns; ++click)
            {
                if (!scenario.Do([&] { GameRun::ClickAt(static_cast<int>(centre.x), static_cast<int>(centre.y)); }))
                    return false;
                scenario.Wait(2);
            }
            if (afterCell)
                afterCell(x, y);
        }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50

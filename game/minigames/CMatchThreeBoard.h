#pragma once

#include "game/minigames/CGameBoard.h"

#include <memory>
#include <vector>

namespace HV50
{

class qlCMovingObject;
class qlITexture;
class qlIWindowStyle;

// A board of gliding tiles. For the match-three each tile shows one of a few piece pictures, a
// line of exactly four equal pieces at rest vanishes, the pieces above fall one cell at a time and
// new random pieces appear in the top row. The sliding squares use only its gliding moves. Cells
// are one piece wide and high, so the origin is the centre of cell (0, 0).
class CMatchThreeBoard : public CGameBoard
{
public:
    // A gliding "gameTile x,y" in each cell whose index x * gridYSize + y is below tileCount.
    CMatchThreeBoard(const qlV3d& origin, std::uint16_t gridXSize, std::uint16_t gridYSize, int tileCount);

    // Only present tiles at rest can be picked: a falling tile moved by a swap would never land.
    qlCPickableObject* HitTest(qlPoint* point) override;
    // Sizes the cells from the first piece and gives every tile a random piece; ResetTiles places
    // them. Without pieces the tiles get no sprites.
    void Load() override;
    // Exchanges the cells and starts both tiles gliding to their new cells' centres.
    void SwapCells(int x1, int y1, int x2, int y2) override;
    // Removes every straight line (across, down and both diagonals) of exactly four equal pieces at
    // rest.
    virtual void ClearMatches();

    // The piece pictures, from "piece1" on up to the first empty key.
    void LoadPieces(qlIWindowStyle* style);
    bool HasPieces() const { return !pieces.empty(); }
    // One frame: refills the top row, lets pieces fall into the gaps below them and steps every
    // gliding tile.
    void Update();

    qlCMovingObject* MovingTileAt(int x, int y) const;

private:
    bool IsSameKind(const qlCMovingObject* a, const qlCMovingObject* b) const;
    // The number of equal pieces from (x, y) on along (dx, dy).
    int RunLength(int x, int y, int dx, int dy) const;
    // A diagonal run is counted only from its first piece, so that a longer line is never cut
    // down to four.
    bool ContinuesRun(int x, int y, int dx, int dy) const;
    void RemoveRun(int x, int y, int dx, int dy);
    void RemoveTile(int x, int y);
    std::shared_ptr<qlISprite> RandomPieceSprite();
    void Refill();
    void FallAndStep();

    std::vector<std::shared_ptr<qlITexture>> pieces;
};

} // namespace HV50

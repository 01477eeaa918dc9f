#pragma once

#include "core/base/TString.h"
#include "game/framework/qlPoint.h"
#include "game/framework/qlV3d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class qlCPickableObject;
class qlISprite;

// The grid of picture tiles under the board mini-games: one scene object per cell (or none), each
// showing its part of one texture. Cell (x, y) is column x from the left and row y from the top;
// every scan runs x in the outer and y in the inner loop, both ascending. The board places tiles
// at their cells' centres around the origin, hit-tests, permutes and turns them, tells whether
// the picture is whole again and draws them. The owning window drives it from its hooks.
class CGameBoard
{
public:
    using Column = std::vector<std::unique_ptr<qlCPickableObject>>;

    // No columns yet: a derived board fills them.
    CGameBoard(const qlV3d& origin, std::uint16_t gridXSize, std::uint16_t gridYSize);
    // A "pick-gameTile x,y" object in each cell whose index x * gridYSize + y is below tileCount.
    CGameBoard(const TString& textureName, const qlV3d& origin, std::uint16_t gridXSize, std::uint16_t gridYSize,
               int tileCount);

    // The first tile in scan order whose sprite takes the point, or null.
    virtual qlCPickableObject* HitTest(qlPoint* point);
    // Puts every tile with a sprite at its cell, white; then redraws.
    virtual void ResetTiles();
    // Cuts the texture into the tiles' sprites; without the texture the tiles get none.
    virtual void Load();
    virtual ~CGameBoard();
    // Exchanges two cells' tiles and places them at once.
    virtual void SwapCells(int x1, int y1, int x2, int y2);

    CGameBoard(const CGameBoard&) = delete;
    CGameBoard& operator=(const CGameBoard&) = delete;

    // Stores the name and runs this class's own load, whatever a derived board's load does.
    void SetTexture(const TString& name);
    void PlaceTile(qlCPickableObject* tile, int x, int y);
    // Exchanges the two tiles' cells and sprite positions.
    void SwapTiles(qlCPickableObject* a, qlCPickableObject* b);
    // Swaps every cell with a random one; expects every cell to hold a tile.
    void Shuffle();
    // A random quarter-turn for every tile.
    void RandomizeRotations();
    // Every tile within 0.1 px of its home and upright.
    bool IsSolved();
    // Moves a random neighbour of the first gap into it.
    void SlideRandomTile();
    // Moves the tile into an empty neighbouring cell (left, right, up, down), if any.
    void SlideTileIntoGap(qlCPickableObject* tile);
    // Marks found every tile that stands at its home cell, and only those.
    void MarkTilesAtHome();
    // White for tiles marked found, grey for the others.
    void TintByPlacement();
    void Draw();

    // The centre of the cell, where its tile's sprite goes.
    qlV3d CellCentre(int x, int y) const;
    qlCPickableObject* TileAt(int x, int y) const { return columns[x][y].get(); }
    // False when the tile is not on the board.
    bool FindTile(const qlCPickableObject* tile, int& x, int& y) const;

    std::uint16_t GetGridXSize() const { return gridXSize; }
    std::uint16_t GetGridYSize() const { return gridYSize; }
    std::uint16_t GetTileWidth() const { return tileWidth; }
    std::uint16_t GetTileHeight() const { return tileHeight; }
    const std::shared_ptr<qlISprite>& GetRootSprite() const { return rootSprite; }
    const qlV3d& GetOrigin() const { return origin; }

protected:
    template <typename Visit> void ForEachTile(Visit visit) const
    {
        for (int x = 0; x < gridXSize; ++x)
            for (int y = 0; y < gridYSize; ++y)
                if (qlCPickableObject* tile = columns[x][y].get())
                    visit(tile, x, y);
    }

    std::vector<Column> columns;
    TString textureName;
    qlV3d origin;
    std::uint16_t gridXSize;
    std::uint16_t gridYSize;
    std::shared_ptr<qlISprite> rootSprite;
    std::uint16_t tileWidth = 0;
    std::uint16_t tileHeight = 0;
    std::uint16_t textureWidth = 0;
    std::uint16_t textureHeight = 0;
};

} // namespace HV50

/*
 * Keeps two things in step: which cell owns a tile and where that tile's sprite stands. Load cuts
 * one texture into sprites and records each tile's home; the permuting methods then exchange tiles
 * between cells, and their sprites are moved to match. IsSolved judges by sprite position and
 * rotation, not by cell, so a change to the cells alone goes unnoticed until the sprites follow.
 * Load must therefore run before a shuffle, and ResetTiles after it.
 */
#include "game/minigames/CGameBoard.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowManager.h"

#include <cmath>

namespace HV50
{
namespace
{

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHomeTolerance = 0.1f;
const qlCColourKV kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const qlCColourKV kGrey(0.5f, 0.5f, 0.5f, 1.0f);

} // namespace

// Only the sizes are set here, yet scans index the columns by those sizes, so a derived board must
// fill gridXSize columns of gridYSize cells before any scan runs.
CGameBoard::CGameBoard(const qlV3d& boardOrigin, std::uint16_t columnCount, std::uint16_t rowCount)
    : origin(boardOrigin), gridXSize(columnCount), gridYSize(rowCount)
{
}

CGameBoard::CGameBoard(const TString& texture, const qlV3d& boardOrigin, std::uint16_t columnCount,
                       std::uint16_t rowCount, int tileCount)
    : textureName(texture), origin(boardOrigin), gridXSize(columnCount), gridYSize(rowCount)
{
    columns.resize(gridXSize);
    for (int x = 0; x < gridXSize; ++x)
    {
        columns[x].resize(gridYSize);
        for (int y = 0; y < gridYSize; ++y)
        {
            // On a 3 by 4 grid with a tileCount of 11, cell (2, 3) has index 2 * 4 + 3 = 11 and
            // stays empty, which gives the sliding methods their gap.
            if (x * gridYSize + y < tileCount)
            {
                columns[x][y] = CreateSceneObject(TString::Printf("pick-gameTile %d,%d", x, y), nullptr, 0);
            }
        }
    }
}

CGameBoard::~CGameBoard() = default;

qlV3d CGameBoard::CellCentre(int x, int y) const
{
    // The picture is centred on the origin. With origin.x 400 and a texture 300 wide in 3 columns,
    // the first centre is 400 - 150 + 0 + 50 = 300, then 400 and 500. The sizes are 0 until Load
    // has run.
    return qlV3d(origin.x - textureWidth * 0.5f + static_cast<float>(x * tileWidth) + tileWidth * 0.5f,
                 origin.y - textureHeight * 0.5f + static_cast<float>(y * tileHeight) + tileHeight * 0.5f, 1.0f);
}

bool CGameBoard::FindTile(const qlCPickableObject* tile, int& x, int& y) const
{
    // The out parameters are the loop counters, so they name a cell only when the result is true.
    // The null test keeps a null tile from matching an empty cell.
    for (x = 0; x < gridXSize; ++x)
        for (y = 0; y < gridYSize; ++y)
            if (tile && columns[x][y].get() == tile)
                return true;
    return false;
}

void CGameBoard::Load()
{
    qlIEngineFactory* factory = GetEngineFactory();
    rootSprite = factory->CreateSprite();
    const std::shared_ptr<qlITexture> texture = factory->LoadTexture(textureName);
    // A zero grid size would divide by zero below. After this return the root sprite exists
    // without children and the tile sizes keep their former values.
    if (!texture || gridXSize == 0 || gridYSize == 0)
    {
        return;
    }
    textureWidth = static_cast<std::uint16_t>(texture->GetWidth());
    textureHeight = static_cast<std::uint16_t>(texture->GetHeight());
    tileWidth = static_cast<std::uint16_t>(textureWidth / gridXSize);
    tileHeight = static_cast<std::uint16_t>(textureHeight / gridYSize);
    ForEachTile(
        [&](qlCPickableObject* tile, int x, int y)
        {
            std::shared_ptr<qlISprite> sprite = factory->CreateSpriteFromTexture(texture, 0);
            sprite->GetDrawSpec()->SetSourceRect(static_cast<std::uint16_t>(textureWidth / gridXSize * x),
                                                 static_cast<std::uint16_t>(textureHeight / gridYSize * y),
                                                 tileWidth, tileHeight);
            tile->SetSprite(sprite);
            PlaceTile(tile, x, y);
            // Home is the cell the tile occupies during loading, and the source rectangle comes
            // from the same cell. Loading after a shuffle would make the shuffled order the solved
            // one.
            tile->SetStartPosition(sprite->GetPosition());
            rootSprite->AddChild(sprite);
        });
}

void CGameBoard::SetTexture(const TString& name)
{
    textureName = name;
    CGameBoard::Load();
}

void CGameBoard::PlaceTile(qlCPickableObject* tile, int x, int y)
{
    if (!tile->GetSprite())
    {
        return;
    }
    qlV3d centre = CellCentre(x, y);
    tile->GetSprite()->SetPosition(&centre);
}

void CGameBoard::ResetTiles()
{
    if (!rootSprite)
    {
        return;
    }
    ForEachTile(
        [this](qlCPickableObject* tile, int x, int y)
        {
            if (tile->GetSprite())
            {
                PlaceTile(tile, x, y);
                tile->SetSpriteColour(kWhite);
            }
        });
    GetWindowManager()->Invalidate();
}

qlCPickableObject* CGameBoard::HitTest(qlPoint* point)
{
    qlCPickableObject* hit = nullptr;
    ForEachTile(
        [&](qlCPickableObject* tile, int, int)
        {
            if (!hit && tile->GetSprite() && tile->GetSprite()->HitTest(point, -1))
            {
                hit = tile;
            }
        });
    return hit;
}

void CGameBoard::SwapCells(int x1, int y1, int x2, int y2)
{
    std::swap(columns[x1][y1], columns[x2][y2]);
    if (qlCPickableObject* first = columns[x1][y1].get())
    {
        PlaceTile(first, x1, y1);
    }
    if (qlCPickableObject* second = columns[x2][y2].get())
    {
        PlaceTile(second, x2, y2);
    }
}

void CGameBoard::SwapTiles(qlCPickableObject* a, qlCPickableObject* b)
{
    int ax = 0, ay = 0, bx = 0, by = 0;
    if (a == b || !FindTile(a, ax, ay) || !FindTile(b, bx, by))
    {
        return;
    }
    std::swap(columns[ax][ay], columns[bx][by]);
    if (a->GetSprite() && b->GetSprite())
    {
        qlV3d aPosition = a->GetSprite()->GetPosition();
        qlV3d bPosition = b->GetSprite()->GetPosition();
        a->GetSprite()->SetPosition(&bPosition);
        b->GetSprite()->SetPosition(&aPosition);
    }
}

void CGameBoard::Shuffle()
{
    qlIPlatform* platform = GetPlatform();
    for (int x = 0; x < gridXSize; ++x)
    {
        for (int y = 0; y < gridYSize; ++y)
        {
            const std::uint32_t rx = platform->Random() % gridXSize;
            const std::uint32_t ry = platform->Random() % gridYSize;
            // Only ownership moves; the sprites stay put until ResetTiles places them. A cell may
            // draw itself or be swapped again later, so some tiles can end up back home.
            std::swap(columns[x][y], columns[rx][ry]);
        }
    }
}

void CGameBoard::RandomizeRotations()
{
    qlIPlatform* platform = GetPlatform();
    // The mask gives 0 to 3 quarter turns. A draw of 0 sets exactly 0.0f, the one rotation
    // IsSolved accepts.
    ForEachTile([platform](qlCPickableObject* tile, int, int)
                { tile->SetRotation(static_cast<float>(platform->Random() & 3u) * kQuarterTurn); });
}

bool CGameBoard::IsSolved()
{
    // A board without tiles counts as solved. A tile without a sprite counts as standing at home,
    // though its rotation is still tested.
    bool solved = true;
    ForEachTile(
        [&solved](qlCPickableObject* tile, int, int)
        {
            if (!solved)
            {
                return;
            }
            const qlV3d home = tile->GetStartPosition();
            const qlV3d now = tile->GetSprite() ? tile->GetSprite()->GetPosition() : home;
            solved = std::fabs(home.x - now.x) <= kHomeTolerance && std::fabs(home.y - now.y) <= kHomeTolerance &&
                     tile->GetRotation() == 0.0f;
        });
    return solved;
}

void CGameBoard::SlideRandomTile()
{
    int gx = -1, gy = -1;
    for (int x = 0; x < gridXSize && gx < 0; ++x)
        for (int y = 0; y < gridYSize && gx < 0; ++y)
            if (!columns[x][y])
            {
                gx = x;
                gy = y;
            }
    if (gx < 0)
    {
        return;
    }
    qlIPlatform* platform = GetPlatform();
    const std::uint32_t a = platform->Random();
    const std::uint32_t b = platform->Random();
    const std::uint32_t c = platform->Random();
    // A gap at an edge takes the inner neighbour; elsewhere the low bit picks the side. In 4
    // columns, gap 0 gives 1, gap 3 gives 2, and gap 1 gives 2 for an odd b or 0 for an even one.
    // The low bit of c then chooses between the horizontal and the vertical neighbour.
    const int nx = gx == 0 || ((b & 1u) && gx + 1 != gridXSize) ? gx + 1 : gx - 1;
    const int ny = gy == 0 || ((a & 1u) && gy + 1 != gridYSize) ? gy + 1 : gy - 1;
    const int tx = (c & 1u) ? nx : gx;
    const int ty = (c & 1u) ? gy : ny;
    // A board one cell wide or high has no such neighbour: the gap stays.
    if (tx < 0 || tx >= gridXSize || ty < 0 || ty >= gridYSize || !columns[tx][ty])
    {
        return;
    }
    // The move leaves the source cell null, so that cell is the new gap.
    columns[gx][gy] = std::move(columns[tx][ty]);
    PlaceTile(columns[gx][gy].get(), gx, gy);
}

void CGameBoard::SlideTileIntoGap(qlCPickableObject* tile)
{
    int x = 0, y = 0;
    if (!FindTile(tile, x, y))
    {
        return;
    }
    const struct
    {
        bool possible;
        int nx;
        int ny;
    } neighbours[] = {
        {x > 0, x - 1, y},
        {x < gridXSize - 1, x + 1, y},
        {y > 0, x, y - 1},
        {y < gridYSize - 1, x, y + 1},
    };
    for (const auto& n : neighbours)
    {
        // The possible flag is tested first, so a tile at the edge does not index outside the
        // grid.
        if (n.possible && !columns[n.nx][n.ny])
        {
            SwapCells(x, y, n.nx, n.ny);
            return;
        }
    }
}

void CGameBoard::MarkTilesAtHome()
{
    ForEachTile([](qlCPickableObject* tile, int, int) { tile->SetFound(tile->IsAtStartPosition()); });
}

void CGameBoard::TintByPlacement()
{
    // Reads the found flags, so MarkTilesAtHome has to run first for the tint to show the current
    // placement.
    ForEachTile([](qlCPickableObject* tile, int, int)
                { if (tile->GetSprite()) tile->SetSpriteColour(tile->IsFound() ? kWhite : kGrey); });
}

void CGameBoard::Draw()
{
    qlIRenderer* renderer = GetRenderer();
    const bool began = renderer->Begin2d();
    if (rootSprite)
    {
        rootSprite->Draw();
    }
    if (began)
    {
        renderer->End2d();
    }
}

} // namespace HV50

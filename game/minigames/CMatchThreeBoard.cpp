/*
 * Runs a grid of gliding tiles that, once piece pictures are loaded, vanish in lines of four and
 * fall into the gaps. LoadPieces has to come before Load, which takes the cell size from the first
 * picture and deals random ones. Each Update refills the top row and lets pieces drop;
 * ClearMatches is a separate call that marks matched tiles absent. An absent tile stays in the
 * grid: falling pieces swap with it until it reaches the top row, where it gets a new picture.
 */
#include "game/minigames/CMatchThreeBoard.h"

#include "core/base/Log.h"
#include "game/adventure/LevelKeys.h"
#include "game/adventure/qlCMovingObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowStyle.h"

namespace HV50
{
namespace
{

constexpr int kMatchLength = 4;
constexpr float kFallStep = 0.05f;

TString TextureNameOf(const qlCMovingObject* tile)
{
    const std::shared_ptr<qlITexture> texture = tile->GetSprite() ? tile->GetSprite()->GetTexture() : nullptr;
    return texture ? texture->GetName() : TString();
}

} // namespace

CMatchThreeBoard::CMatchThreeBoard(const qlV3d& boardOrigin, std::uint16_t columnCount, std::uint16_t rowCount,
                                   int tileCount)
    : CGameBoard(boardOrigin, columnCount, rowCount)
{
    columns.resize(gridXSize);
    for (int x = 0; x < gridXSize; ++x)
    {
        columns[x].resize(gridYSize);
        for (int y = 0; y < gridYSize; ++y)
        {
            // Cells are counted down each column. On a 4 by 4 board with tileCount 15, cell (3, 3)
            // has index 3 * 4 + 3 = 15, which is not below 15, so it stays null.
            if (x * gridYSize + y < tileCount)
            {
                columns[x][y] = qlCMovingObject::Create(TString::Printf("gameTile %d,%d", x, y), nullptr);
            }
        }
    }
}

qlCMovingObject* CMatchThreeBoard::MovingTileAt(int x, int y) const
{
    return dynamic_cast<qlCMovingObject*>(columns[x][y].get());
}

void CMatchThreeBoard::LoadPieces(qlIWindowStyle* style)
{
    qlIEngineFactory* factory = GetEngineFactory();
    for (int number = 1;; ++number)
    {
        const TString name = style->GetString(NumberedKey("piece", number));
        // The numbers must run without a gap: given piece1, piece2 and piece4, loading stops at 3
        // and piece4 is not used.
        if (name.IsEmpty())
        {
            break;
        }
        pieces.push_back(factory->LoadTexture(name));
    }
}

std::shared_ptr<qlISprite> CMatchThreeBoard::RandomPieceSprite()
{
    // An empty list would mean a division by zero; Load and Update both return early in that case.
    const std::uint32_t kind = GetPlatform()->Random() % pieces.size();
    return GetEngineFactory()->CreateSpriteFromTexture(pieces[kind], 0);
}

void CMatchThreeBoard::Load()
{
    rootSprite = GetEngineFactory()->CreateSprite();
    if (pieces.empty())
    {
        Log("CMatchThreeBoard: no piece1 picture; the board has no pieces");
        return;
    }
    const std::shared_ptr<qlITexture>& first = pieces.front();
    tileWidth = textureWidth = first ? static_cast<std::uint16_t>(first->GetWidth()) : 0;
    tileHeight = textureHeight = first ? static_cast<std::uint16_t>(first->GetHeight()) : 0;
    ForEachTile(
        [this](qlCPickableObject* tile, int x, int y)
        {
            std::shared_ptr<qlISprite> sprite = RandomPieceSprite();
            tile->SetSprite(sprite);
            tile->SetStartPosition(CellCentre(x, y));
            rootSprite->AddChild(sprite);
        });
}

qlCPickableObject* CMatchThreeBoard::HitTest(qlPoint* point)
{
    qlCPickableObject* hit = nullptr;
    ForEachTile(
        [&](qlCPickableObject* tile, int, int)
        {
            const auto* moving = dynamic_cast<qlCMovingObject*>(tile);
            if (!hit && moving && moving->IsPresent() && !moving->IsMoving() && tile->GetSprite() &&
                tile->GetSprite()->HitTest(point, -1))
            {
                hit = tile;
            }
        });
    return hit;
}

void CMatchThreeBoard::SwapCells(int x1, int y1, int x2, int y2)
{
    // The swap comes first, so that glide finds in each cell the tile that now belongs there. An
    // empty cell is skipped, so a tile can also be moved into a null cell.
    std::swap(columns[x1][y1], columns[x2][y2]);
    const auto glide = [this](int x, int y)
    {
        qlCMovingObject* tile = MovingTileAt(x, y);
        if (!tile || !tile->GetSprite())
        {
            return;
        }
        tile->SetTarget(CellCentre(x, y));
        tile->SetMoveStart(tile->GetSprite()->GetPosition());
    };
    glide(x1, y1);
    glide(x2, y2);
}

bool CMatchThreeBoard::IsSameKind(const qlCMovingObject* a, const qlCMovingObject* b) const
{
    return a && b && a->IsPresent() && b->IsPresent() && !a->IsMoving() && !b->IsMoving() &&
           TextureNameOf(a) == TextureNameOf(b);
}

// Counts from 1 even when the start cell is empty or its tile absent, because IsSameKind then
// fails at the first neighbour. ClearMatches can therefore advance by the result without standing
// still. In a row A A A A B, x = 0 gives 4 and x = 4 gives 1.
int CMatchThreeBoard::RunLength(int x, int y, int dx, int dy) const
{
    const qlCMovingObject* start = MovingTileAt(x, y);
    int length = 1;
    for (int nx = x + dx, ny = y + dy; nx >= 0 && nx < gridXSize && ny >= 0 && ny < gridYSize;
         nx += dx, ny += dy, ++length)
    {
        if (!IsSameKind(MovingTileAt(nx, ny), start))
        {
            break;
        }
    }
    return length;
}

bool CMatchThreeBoard::ContinuesRun(int x, int y, int dx, int dy) const
{
    const int px = x - dx;
    const int py = y - dy;
    return px >= 0 && px < gridXSize && py >= 0 && py < gridYSize &&
           IsSameKind(MovingTileAt(px, py), MovingTileAt(x, y));
}

void CMatchThreeBoard::RemoveRun(int x, int y, int dx, int dy)
{
    for (int k = 0; k < kMatchLength; ++k)
    {
        RemoveTile(x + k * dx, y + k * dy);
    }
}

// The tile is marked absent but stays in its cell, because Refill reuses the object and reads the
// old sprite's position. A null cell would never be filled again: Refill and FallAndStep both pass
// over it.
void CMatchThreeBoard::RemoveTile(int x, int y)
{
    qlCMovingObject* tile = MovingTileAt(x, y);
    if (!tile)
    {
        return;
    }
    if (rootSprite && tile->GetSprite())
    {
        rootSprite->RemoveChild(tile->GetSprite());
    }
    tile->SetEnabled(false);
    tile->SetPresent(false);
    tile->SetTarget(qlV3d());
}

// The passes work one after another on the same grid. Where four across and four down share a
// corner piece, the first pass removes it and the second then counts three.
void CMatchThreeBoard::ClearMatches()
{
    // Across, then down: each run is skipped as a whole.
    for (int y = 0; y < gridYSize; ++y)
    {
        for (int x = 0; x < gridXSize - 1;)
        {
            const int length = RunLength(x, y, 1, 0);
            if (length == kMatchLength)
            {
                RemoveRun(x, y, 1, 0);
            }
            // In a run of five, starting again at its second piece would count four and remove
            // them.
            x += length;
        }
    }
    for (int x = 0; x < gridXSize; ++x)
    {
        for (int y = 0; y < gridYSize - 1;)
        {
            const int length = RunLength(x, y, 0, 1);
            if (length == kMatchLength)
            {
                RemoveRun(x, y, 0, 1);
            }
            y += length;
        }
    }
    // The diagonals try every start: down-right, then up-right.
    for (int x = 0; x < gridXSize - 1; ++x)
    {
        for (int y = 0; y < gridYSize - 1; ++y)
        {
            if (!ContinuesRun(x, y, 1, 1) && RunLength(x, y, 1, 1) == kMatchLength)
            {
                RemoveRun(x, y, 1, 1);
            }
        }
        for (int y = gridYSize - 1; y >= 1; --y)
        {
            if (!ContinuesRun(x, y, 1, -1) && RunLength(x, y, 1, -1) == kMatchLength)
            {
                RemoveRun(x, y, 1, -1);
            }
        }
    }
}

void CMatchThreeBoard::Update()
{
    if (pieces.empty())
    {
        return;
    }
    Refill();
    FallAndStep();
}

void CMatchThreeBoard::Refill()
{
    for (int x = 0; x < gridXSize; ++x)
    {
        qlCMovingObject* top = gridYSize > 0 ? MovingTileAt(x, 0) : nullptr;
        // On a one-row board nothing lies below the top cell to wait for.
        const qlCMovingObject* below = gridYSize > 1 ? MovingTileAt(x, 1) : nullptr;
        // While the piece that left the top row is still gliding, a new one would overlap it.
        if (!top || top->IsPresent() || (below && below->IsMoving()))
        {
            continue;
        }
        const qlV3d old = top->GetSprite() ? top->GetSprite()->GetPosition() : CellCentre(x, 0);
        top->SetTarget(qlV3d());
        std::shared_ptr<qlISprite> sprite = RandomPieceSprite();
        top->SetSprite(sprite);
        // The reused tile may have vanished in a lower row, and the swaps that brought it up did
        // not move its sprite. So x and z are kept, but y is set to the top row.
        qlV3d position(old.x, origin.y, old.z);
        sprite->SetPosition(&position);
        top->SetPresent(true);
        top->OnPick(rootSprite, true, TString());
    }
}

void CMatchThreeBoard::FallAndStep()
{
    for (int x = 0; x < gridXSize; ++x)
    {
        // Going bottom up lets a whole stack drop together. With resting pieces A, B, C in rows 0
        // to 2 and a gap in row 3, C moves to 3, B to 2 and A to 1 in one call, leaving the gap in
        // row 0 for Refill. A dropped tile enters a row already visited, so it is stepped once per
        // call.
        for (int y = gridYSize - 1; y >= 0; --y)
        {
            qlCMovingObject* tile = MovingTileAt(x, y);
            if (!tile || !tile->IsPresent())
            {
                continue;
            }
            const qlCMovingObject* below = y < gridYSize - 1 ? MovingTileAt(x, y + 1) : nullptr;
            if (below && !below->IsPresent() && !tile->IsMoving() && tile->GetSprite())
            {
                std::swap(columns[x][y], columns[x][y + 1]);
                const qlV3d from = tile->GetSprite()->GetPosition();
                tile->SetTarget(qlV3d(from.x, from.y + tileHeight, from.z));
                tile->SetMoveStart(from);
            }
            tile->Step(kFallStep);
        }
    }
}

} // namespace HV50

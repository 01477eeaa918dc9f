/*
 * Plays a puzzle of tiles that each press turns by a quarter. Init builds a full board from the
 * window style and deals random rotations that do not already solve it; OnMouseDown then does the
 * rest of the game: it turns the tile hit, refreshes the board and tests for the end. There is no
 * animation state, so each press is complete when it returns.
 */
#include "game/minigames/CTileRotate.h"

#include "game/adventure/LevelSound.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/UnsolvedDeal.h"

namespace HV50
{
namespace
{

// In radians, so four presses on a tile add up to a full turn.
constexpr float kQuarterTurn = 1.5707964f;

} // namespace

CTileRotate::CTileRotate() = default;

CTileRotate::~CTileRotate() = default;

TWindow* CTileRotate::Create()
{
    return new CTileRotate();
}

const void* CTileRotate::ClassId()
{
    return reinterpret_cast<const void*>(&CTileRotate::Create);
}

bool CTileRotate::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CGameWindow::IsKindOf(classId);
}

void CTileRotate::Init(qlIWindowStyle* style)
{
    CGameWindow::Init(style);
    const int columns = style->GetInt("gridXSize");
    const int rows = style->GetInt("gridYSize");
    m_origin = qlV3d(static_cast<float>(style->GetInt("xOrigin")), static_cast<float>(style->GetInt("yOrigin")), 0.0f);
    // The tile count equals the cell count: a 4 by 3 grid gets 12 tiles and no gap.
    m_board = std::make_unique<CGameBoard>(style->GetString("tileTexture"), m_origin,
                                           static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows),
                                           columns * rows);
    m_board->Load();
    Deal();
    // Rotations have just changed, so the tiles are reset after the deal, as after each turn in
    // OnMouseDown.
    m_board->ResetTiles();
}

void CTileRotate::Deal()
{
    DealUnsolved(
        "CTileRotate", [this] { m_board->RandomizeRotations(); }, [this] { return m_board->IsSolved(); });
}

bool CTileRotate::OnMouseDown(qlPoint* point)
{
    qlCPickableObject* tile = m_board ? m_board->HitTest(point) : nullptr;
    // A press beside the tiles is still taken, without sound or change.
    if (!tile)
    {
        return true;
    }
    tile->Rotate(kQuarterTurn);
    m_board->ResetTiles();
    GetWindowManager()->Invalidate();
    PlayLevelSound("audio/sfx/rotate.ogg", false, false);
    // The latch lets the ending start once, even if tiles are turned again afterwards.
    if (m_board->IsSolved() && !IsLevelCompleteLatched())
    {
        SetLevelCompleteLatch(true);
        ShowOutroConversation();
    }
    return true;
}

void CTileRotate::Draw()
{
    CGameWindow::Draw();
    if (m_board)
    {
        m_board->Draw();
    }
}

} // namespace HV50

/*
 * Runs a board of pieces on which two clicks make an exchange. Init builds, fills and shuffles the
 * board before the base window starts the level; OnMouseDown collects the two picks and swaps
 * them. Lines are cleared right after a swap and again at each draw, which also calls the board's
 * update. A level without pieces has a null board, which clicks and drawing both check for.
 */
#include "game/minigames/CMatchThree.h"

#include "core/base/Log.h"
#include "game/adventure/LevelSound.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlCColourKV.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/CMatchThreeBoard.h"

namespace HV50
{
namespace
{

const qlCColourKV kPickedTint(1.0f, 0.0f, 0.0f, 0.5f);
const qlCColourKV kWhite(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

CMatchThree::CMatchThree() = default;

CMatchThree::~CMatchThree() = default;

TWindow* CMatchThree::Create()
{
    return new CMatchThree();
}

const void* CMatchThree::ClassId()
{
    return reinterpret_cast<const void*>(&CMatchThree::Create);
}

bool CMatchThree::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CGameWindow::IsKindOf(classId);
}

void CMatchThree::Init(qlIWindowStyle* style)
{
    const int columns = style->GetInt("gridXSize");
    const int rows = style->GetInt("gridYSize");
    m_origin = qlV3d(static_cast<float>(style->GetInt("xOrigin")), static_cast<float>(style->GetInt("yOrigin")), 0.0f);
    // The tile count equals the number of cells, so no cell starts empty, as Shuffle expects.
    m_board = std::make_unique<CMatchThreeBoard>(m_origin, static_cast<std::uint16_t>(columns),
                                                 static_cast<std::uint16_t>(rows), columns * rows);
    m_board->LoadPieces(style);
    m_swapSound = style->GetString("swapSFX");
    if (m_board->HasPieces())
    {
        m_board->Load();
        m_board->Shuffle();
        // Shuffling exchanges cells only; this brings the sprites to their new places.
        m_board->ResetTiles();
    }
    else
    {
        // Nothing to play: the level still ends through its script or timer.
        Log(TString::Printf("CMatchThree: level %s gives no piece1; the board stays empty",
                            style->GetString("levelName").c_str()));
        m_board.reset();
    }
    // Last: the level's own start runs over the ready board.
    CGameWindow::Init(style);
}

bool CMatchThree::OnMouseDown(qlPoint* point)
{
    qlCPickableObject* tile = m_board ? m_board->HitTest(point) : nullptr;
    if (!tile)
    {
        return false;
    }
    if (!m_firstPick)
    {
        m_firstPick = tile;
    }
    else if (!m_secondPick)
    {
        m_secondPick = tile;
    }
    // The tint marks a first pick until the second click arrives, which turns both back to white.
    tile->SetSpriteColour(kPickedTint);
    if (m_firstPick && m_secondPick)
    {
        // The same piece picked twice stays where it is.
        if (m_firstPick != m_secondPick && m_swapSound.NotEmpty())
        {
            PlayLevelSound(m_swapSound, false, false);
        }
        // SwapTiles ignores a tile paired with itself, so clicking the same piece twice simply
        // cancels the pick.
        m_board->SwapTiles(m_firstPick, m_secondPick);
        m_firstPick->SetSpriteColour(kWhite);
        m_secondPick->SetSpriteColour(kWhite);
        m_firstPick = nullptr;
        m_secondPick = nullptr;
        m_board->ClearMatches();
    }
    return true;
}

void CMatchThree::Draw()
{
    if (m_board)
    {
        m_board->ClearMatches();
    }
    CGameWindow::Draw();
    if (m_board)
    {
        m_board->Draw();
        m_board->Update();
    }
}

} // namespace HV50

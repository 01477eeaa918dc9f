/*
 * Runs a puzzle of swapping tiles: Init builds and deals the board, and two clicks pick the tiles,
 * the second one swapping them at once. Each swapped tile is then tested for its start position,
 * with an effect for one that is home. Update polls the board and notes the time it is first found
 * solved, which shuts out further clicks and starts the wait for the outro. Input, Update and Draw
 * do nothing with the board until Init has made it.
 */
#include "game/minigames/CFlipsaw.h"

#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/LevelSound.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCColourKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/UnsolvedDeal.h"

namespace HV50
{
namespace
{

constexpr char kSuccessEffect[] = "fx/miniGame/success.lua";
constexpr char kFindSound[] = "audio/sfx/find.ogg";
// The outro waits until at least this many ms have passed since the picture was whole.
constexpr std::uint32_t kOutroDelay = 2500;
const qlCColourKV kPickedTint(1.0f, 0.0f, 0.0f, 0.5f);

} // namespace

CFlipsaw::CFlipsaw() = default;

CFlipsaw::~CFlipsaw() = default;

TWindow* CFlipsaw::Create()
{
    return new CFlipsaw();
}

const void* CFlipsaw::ClassId()
{
    // The address of Create serves as the class's identity, so no separate id has to be kept
    // unique.
    return reinterpret_cast<const void*>(&CFlipsaw::Create);
}

bool CFlipsaw::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CGameWindow::IsKindOf(classId);
}

void CFlipsaw::Init(qlIWindowStyle* style)
{
    CGameWindow::Init(style);
    const int columns = style->GetInt("gridXSize");
    const int rows = style->GetInt("gridYSize");
    m_origin = qlV3d(static_cast<float>(style->GetInt("xOrigin")), static_cast<float>(style->GetInt("yOrigin")), 0.0f);
    // The last argument is the number of cells: a grid of 4 by 3 passes 12.
    m_board = std::make_unique<CGameBoard>(style->GetString("TileTexture"), m_origin,
                                           static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows),
                                           columns * rows);
    qlIEngineFactory* factory = GetEngineFactory();
    m_effectLayer1 = factory->CreateSprite();
    m_effectLayer2 = factory->CreateSprite();
    m_board->Load();
    Deal();
    m_fx1 = factory->CreateFxSprite(kSuccessEffect, 1);
    m_fx2 = factory->CreateFxSprite(kSuccessEffect, 1);
    // Built last, because each effect takes its particle sprite and its layer sprite at
    // construction.
    m_effect1 = std::make_unique<CEphemeralSprite>(m_fx1, m_effectLayer1, GetAnimClock());
    m_effect2 = std::make_unique<CEphemeralSprite>(m_fx2, m_effectLayer2, GetAnimClock());
}

void CFlipsaw::Deal()
{
    DealUnsolved(
        "CFlipsaw",
        [this]
        {
            m_board->Shuffle();
            m_board->ResetTiles();
        },
        [this] { return m_board->IsSolved(); });
    // Marks and tints follow the deal, as they depend on where the tiles ended up.
    m_board->MarkTilesAtHome();
    m_board->TintByPlacement();
}

bool CFlipsaw::OnMouseDown(qlPoint* point)
{
    if (m_solvedTime || !m_board)
    {
        return false;
    }
    qlCPickableObject* tile = m_board->HitTest(point);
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
    tile->SetSpriteColour(kPickedTint);
    if (m_firstPick && m_secondPick)
    {
        // Both picks are cleared in here, so the next click starts a new pair.
        SwapPicks();
    }
    return true;
}

bool CFlipsaw::TestPlacement(qlCPickableObject* pick, CEphemeralSprite& effect, qlIFxSprite* fx)
{
    const bool home = pick->IsAtStartPosition();
    // Also clears the mark on a tile that is not home.
    pick->SetFound(home);
    if (home)
    {
        const qlV3d position = pick->GetSprite()->GetPosition();
        // The cast drops fractions: 10.7 becomes 10.
        effect.Start(qlPoint(static_cast<int>(position.x), static_cast<int>(position.y)));
        if (fx)
        {
            fx->Restart();
        }
    }
    return home;
}

void CFlipsaw::SwapPicks()
{
    m_board->SwapTiles(m_firstPick, m_secondPick);
    const bool firstHome = TestPlacement(m_firstPick, *m_effect1, m_fx1.get());
    const bool secondHome = TestPlacement(m_secondPick, *m_effect2, m_fx2.get());
    // One sound serves the swap, even when both tiles land home.
    if (firstHome || secondHome)
    {
        PlayLevelSound(kFindSound, false, false);
    }
    m_firstPick = nullptr;
    m_secondPick = nullptr;
    m_board->ResetTiles();
    m_board->TintByPlacement();
}

bool CFlipsaw::Update()
{
    CGameWindow::Update();
    if (!m_board)
    {
        return true;
    }
    const std::uint32_t now = GetPlatform()->GetTime();
    if (m_solvedTime)
    {
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
        // Solved at 10000, the outro may start from 12500; the latch lets it start once.
        if (now - *m_solvedTime >= kOutroDelay && !IsLevelCompleteLatched())
        {
            SetLevelCompleteLatch(true);
            ShowOutroConversation();
        }
    }
    else if (m_board->IsSolved())
    {
        m_solvedTime = now;
    }
    return true;
}

void CFlipsaw::Draw()
{
    CGameWindow::Draw();
    if (!m_board)
    {
        return;
    }
    m_board->Draw();
    qlIRenderer* renderer = GetRenderer();
    const bool began = renderer->Begin2d();
    m_effectLayer1->Draw();
    m_effectLayer2->Draw();
    m_effect1->Update();
    m_effect2->Update();
    // Closes only a bracket that this call opened.
    if (began)
    {
        renderer->End2d();
    }
}

} // namespace HV50

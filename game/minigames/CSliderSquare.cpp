/*
 * Plays a sliding-tile puzzle on a CMatchThreeBoard. Init builds the board from the window style
 * and scrambles it; a press then starts one tile gliding, and Update steps that tile until it
 * rests and tests whether the picture is whole. m_movingTile links the two: while it is set,
 * further presses start nothing. Once m_solvedTime is set, Update stops stepping tiles and just
 * waits out the reward delay, and the level-complete latch keeps the reward screen from showing
 * twice.
 */
#include "game/minigames/CSliderSquare.h"

#include "core/state/TGameState.h"
#include "game/adventure/LevelSound.h"
#include "game/adventure/qlCMovingObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "game/minigames/UnsolvedDeal.h"

namespace HV50
{
namespace
{

constexpr int kScrambleSlides = 100;
constexpr float kSlideStep = 0.1f;
// The reward waits until more than this many ms have passed since the solving slide.
constexpr std::uint32_t kRewardDelay = 2000;

} // namespace

CSliderSquare::CSliderSquare()
{
    if (TGameState* store = TGameState::Instance())
    {
        store->SetStateInt("++PlayedSquaresGame", 0);
    }
}

CSliderSquare::~CSliderSquare()
{
    // Posted whether or not the picture was solved.
    if (TGameState* store = TGameState::Instance())
    {
        store->SetState("begin-status", "SquaresGameComplete");
        store->SetState("add-state", "LastGameHiScore");
        store->SetState("end-status", "SquaresGameComplete");
    }
}

TWindow* CSliderSquare::Create()
{
    return new CSliderSquare();
}

const void* CSliderSquare::ClassId()
{
    // The address of this class's own Create serves as its identity; IsKindOf compares it and then
    // asks the base class.
    return reinterpret_cast<const void*>(&CSliderSquare::Create);
}

bool CSliderSquare::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CGameWindow::IsKindOf(classId);
}

void CSliderSquare::Init(qlIWindowStyle* style)
{
    CGameWindow::Init(style);
    const int columns = style->GetInt("gridXSize");
    const int rows = style->GetInt("gridYSize");
    const qlV3d origin(static_cast<float>(style->GetInt("xOrigin")), static_cast<float>(style->GetInt("yOrigin")),
                       1.0f);
    // One tile fewer than there are cells leaves the gap: a 4 by 4 grid gets 4 * 4 - 1 = 15 tiles.
    m_board = std::make_unique<CMatchThreeBoard>(origin, static_cast<std::uint16_t>(columns),
                                                 static_cast<std::uint16_t>(rows), columns * rows - 1);
    m_board->SetTexture(style->GetString("TileTexture"));
    m_slideSound = style->GetString("slideSFX");
    m_board->ResetTiles();
    Deal();
    GetWindowManager()->Invalidate();
}

void CSliderSquare::Deal()
{
    // Only slides: the scramble can always be undone.
    DealUnsolved(
        "CSliderSquare",
        [this]
        {
            // Random slides can undo one another and end at the whole picture, so the solved test
            // is handed over along with the scramble.
            for (int slide = 0; slide < kScrambleSlides; ++slide)
            {
                m_board->SlideRandomTile();
            }
        },
        [this] { return m_board->IsSolved(); });
}

void CSliderSquare::PostChildrenInit(qlIWindowStyle* style)
{
    CGameWindow::PostChildrenInit(style);
    Animate(0, 1);
}

bool CSliderSquare::IsConversationOpen() const
{
    TWindow* dialogue = GetWindowManager()->GetScreen()->GetChild("Dialogue")->GetEngineWindow();
    return dialogue && dialogue->IsKindOf(CConversationWindow::ClassId());
}

bool CSliderSquare::OnMouseDown(qlPoint* point)
{
    if (IsConversationOpen())
    {
        return false;
    }
    if (!m_movingTile && m_board)
    {
        qlCPickableObject* hit = m_board->HitTest(point);
        m_movingTile = dynamic_cast<qlCMovingObject*>(hit);
        if (m_movingTile)
        {
            // A tile that cannot slide still fills m_movingTile until Update finds it at rest and
            // clears it.
            m_board->SlideTileIntoGap(m_movingTile);
            // A tile with no gap beside it stays where it is, silently.
            if (m_movingTile->IsMoving() && m_slideSound.NotEmpty())
            {
                PlayLevelSound(m_slideSound, false, false);
            }
        }
    }
    return true;
}

bool CSliderSquare::Update()
{
    const std::uint32_t now = GetPlatform()->GetTime();
    if (m_solvedTime)
    {
        // The unsigned difference stays right when the platform time wraps past zero. For a
        // picture solved at 5000, the reward is still held back at 7000 and shows at the first
        // update from 7001 on.
        if (now - *m_solvedTime > kRewardDelay && !IsLevelCompleteLatched())
        {
            SetLevelCompleteLatch(true);
            ShowOutroConversation();
        }
    }
    else if (m_movingTile)
    {
        // The step is the same for each update however much time has passed, so the glide's speed
        // follows the update rate.
        m_movingTile->Step(kSlideStep);
        if (!m_movingTile->IsMoving())
        {
            m_movingTile = nullptr;
            if (m_board->IsSolved())
            {
                m_solvedTime = now;
            }
        }
    }
    return true;
}

void CSliderSquare::Draw()
{
    CGameWindow::Draw();
    if (m_board)
    {
        m_board->Draw();
    }
}

void CSliderSquare::ShowOutroConversation()
{
    ShowRewardScreen(GetLevelName());
}

} // namespace HV50

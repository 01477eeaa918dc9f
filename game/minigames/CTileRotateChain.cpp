/*
 * Runs a puzzle in which clicks turn pieces by a fixed step until all stand upright. Init reads
 * the step and the linked mode, and PostChildrenInit then scrambles with them, so the two must run
 * in that order. A click only records a turn; Draw carries it out over the following frames, while
 * Update waits for it to end, checks the pieces and times the outro. A goal other than zero marks
 * a running turn, and a solved time other than zero marks a finished puzzle.
 */
#include "game/minigames/CTileRotateChain.h"

#include "core/base/Log.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/SceneGameSupport.h"
#include "game/minigames/UnsolvedDeal.h"

#include <cmath>
#include <typeinfo>

namespace HV50
{

namespace
{

constexpr float kFullTurn = 6.2831855f;
constexpr float kTurnSeconds = 0.45f;
constexpr float kUprightTolerance = CTileRotateChain::kRadiansPerDegree;
constexpr float kGoalTolerance = 0.0001f;
constexpr std::uint32_t kOutroWait = 2000;

} // namespace

CTileRotateChain::~CTileRotateChain()
{
    // Saved before the base destructor runs, while the object list held there still exists.
    SaveProgress();
}

TWindow* CTileRotateChain::Create()
{
    return new CTileRotateChain();
}

const void* CTileRotateChain::ClassId()
{
    return reinterpret_cast<const void*>(&CTileRotateChain::Create);
}

bool CTileRotateChain::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CPickableObjectGame::IsKindOf(classId);
}

float CTileRotateChain::StepForAngle(int degrees)
{
    if (degrees == 0)
    {
        return kQuarterTurn;
    }
    if (degrees < 1 || degrees > 360)
    {
        Log(TString::Printf("CTileRotateChain: angle %d is outside 1 to 360 degrees; a quarter turn is used", degrees));
        return kQuarterTurn;
    }
    return static_cast<float>(degrees) * kRadiansPerDegree;
}

bool CTileRotateChain::IsPiece(const qlCPickableObject& object)
{
    // typeid compares the exact dynamic type; a dynamic_cast would let derived objects in as well.
    return typeid(object) == typeid(qlCPickableObject);
}

void CTileRotateChain::Init(qlIWindowStyle* style)
{
    CPickableObjectGame::Init(style);
    m_linked = style->GetInt("neighbour") == 1;
    m_angleStep = StepForAngle(style->GetInt("angle"));
}

void CTileRotateChain::PostChildrenInit(qlIWindowStyle* style)
{
    CPickableObjectGame::PostChildrenInit(style);
    Scramble();
}

qlCPickableObject* CTileRotateChain::PartnerOf(const qlCPickableObject& piece)
{
    const ObjectList& objects = GetObjects();
    const std::size_t at = IndexOf(objects, &piece);
    for (std::size_t i = at + 1; i < objects.size(); ++i)
    {
        if (IsPiece(*objects[i]))
        {
            return objects[i].get();
        }
    }
    // Reached from the last piece, or for one not in the list; a lone piece finds itself here.
    for (const auto& object : objects)
    {
        if (IsPiece(*object))
        {
            return object.get();
        }
    }
    return nullptr;
}

void CTileRotateChain::TurnPair(qlCPickableObject& piece, qlCPickableObject* partner, float angle)
{
    piece.Rotate(angle);
    if (partner)
    {
        partner->Rotate(-angle);
    }
}

void CTileRotateChain::Scramble()
{
    // Whole steps in a full turn: 4 for 90 degrees, so c below is 0 to 3 and a piece's own turn at
    // most 270 degrees. StepForAngle caps the step at 360 degrees, which keeps the modulo from
    // dividing by zero.
    const int positions = static_cast<int>(kFullTurn / m_angleStep);
    std::vector<qlCPickableObject*> pieces;
    for (const auto& object : GetObjects())
    {
        if (IsPiece(*object))
        {
            pieces.push_back(object.get());
        }
    }
    // Linked pieces turn their partners back, so their turns may cancel out: dealt again then. Each
    // deal starts upright, so that turns never pile up past a whole turn.
    DealUnsolved(
        "CTileRotateChain",
        [&]
        {
            for (qlCPickableObject* piece : pieces)
            {
                piece->SetRotation(0.0f);
            }
            // Of two linked pieces that both draw one quarter, each ends at 90 - 90 = 0 degrees:
            // upright, though both were turned.
            for (qlCPickableObject* piece : pieces)
            {
                const std::uint32_t c = GetPlatform()->Random() % static_cast<std::uint32_t>(positions);
                if (c != 0)
                {
                    TurnPair(*piece, m_linked ? PartnerOf(*piece) : nullptr, static_cast<float>(c) * m_angleStep);
                }
            }
        },
        [this] { return IsSolved(); });
}

bool CTileRotateChain::OnMouseDown(qlPoint* point)
{
    if (!point || m_solvedTime != 0 || IsLevelCompleteLatched())
    {
        return false;
    }
    qlCPickableObject* hit =
        FindTopMost(GetObjects(), [point](qlCPickableObject& object) { return IsPiece(object) && object.HitTest(point, 1); });
    if (!hit)
    {
        return false;
    }
    // A click on a piece during a turn is consumed but not queued, so the running turn keeps its
    // state.
    if (IsTurning())
    {
        return true;
    }
    m_goal = m_angleStep;
    // A quarter turn runs at 1.5708 / 0.45 = 3.49 radians per second; larger steps turn faster and
    // take equally long.
    m_speed = m_angleStep / kTurnSeconds;
    m_turned = 0.0f;
    m_lastDelta = 0.0f;
    m_lastTime = PlatformNow();
    m_turningPiece = hit;
    m_partnerPiece = m_linked ? PartnerOf(*hit) : nullptr;
    return true;
}

void CTileRotateChain::StepAnimation()
{
    if (!IsTurning() || !m_turningPiece)
    {
        return;
    }
    const std::uint32_t now = PlatformNow();
    m_lastDelta = m_speed * static_cast<float>(now - m_lastTime) / 1000.0f;
    m_lastTime = now;
    // The last delta is cut to what is left, so a long frame cannot overshoot and the deltas add
    // up to one step.
    if (m_turned + m_lastDelta >= m_goal)
    {
        m_lastDelta = m_goal - m_turned;
        m_turned = m_goal;
    }
    else
    {
        m_turned += m_lastDelta;
    }
    TurnPair(*m_turningPiece, m_partnerPiece, m_lastDelta);
    if (std::fabs(m_turned - m_goal) < kGoalTolerance)
    {
        m_speed = 0.0f;
        m_goal = 0.0f;
        m_turned = 0.0f;
        m_turningPiece = nullptr;
        m_partnerPiece = nullptr;
    }
}

bool CTileRotateChain::IsSolved()
{
    // A piece that passes through upright in mid-turn must not count as solved.
    if (IsTurning())
    {
        return false;
    }
    for (const auto& object : GetObjects())
    {
        if (IsPiece(*object) && std::fabs(object->GetRotation()) > kUprightTolerance)
        {
            return false;
        }
    }
    return true;
}

bool CTileRotateChain::Update()
{
    if (m_solvedTime != 0)
    {
        if (PlatformNow() - m_solvedTime > kOutroWait && !IsLevelCompleteLatched())
        {
            // Latched before the outro starts, so that later updates do not start it again.
            SetLevelCompleteLatch(true);
            ShowOutroConversation();
        }
    }
    else if (IsSolved())
    {
        m_solvedTime = PlatformNow();
    }
    return CGameWindow::Update();
}

void CTileRotateChain::Draw()
{
    StepAnimation();
    CPickableObjectGame::Draw();
}

void CTileRotateChain::RebuildScene()
{
    FlushRendererFrame();
    // The turning pieces are objects of the old list; the chain never reorders, so their places
    // name the new ones.
    const std::size_t turning = IndexOf(GetObjects(), m_turningPiece);
    const std::size_t partner = IndexOf(GetObjects(), m_partnerPiece);
    ReloadScene(true, true, false);
    m_turningPiece = ObjectAt(GetObjects(), turning);
    m_partnerPiece = ObjectAt(GetObjects(), partner);
    // Without its piece a turn could never end: StepAnimation would return early, and IsTurning
    // would block clicks and the solved check.
    if (!m_turningPiece)
    {
        m_goal = 0.0f;
    }
    SetRebuilding(false);
}

} // namespace HV50

/*
 * Deals the pieces of a picture over a tray, lets the player carry one at a time and ends the
 * level once they are all home. ScenePick lifts a piece into m_heldPiece, OnMouseMove carries it,
 * and OnObjectClicked drops it, where Fits decides whether Place snaps it in. The found flag links
 * these steps to Update: Place sets it, lifting clears it, and Update starts the closing delay
 * when every piece has it. Init must come before Scatter, Draw and any placement, since it reads
 * the tray and creates the effect.
 */
#include "game/minigames/CJigsaw.h"

#include "core/base/Log.h"
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/SceneGameSupport.h"
#include "game/minigames/UnsolvedDeal.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace HV50
{

namespace
{

constexpr char kSuccessEffect[] = "fx/miniGame/success.lua";
constexpr std::uint32_t kRewardWait = 2000;
const qlCColourKV kUnplacedTint(0.7f, 0.7f, 0.7f, 1.0f);
const qlCColourKV kPlacedTint(1.0f, 1.0f, 1.0f, 1.0f);

void MoveSprite(qlCPickableObject& piece, float x, float y)
{
    if (piece.GetSprite())
    {
        qlV3d position(x, y, 1.0f);
        piece.GetSprite()->SetPosition(&position);
    }
}

void SetLayer(qlCPickableObject& piece, std::uint8_t layer)
{
    if (piece.GetSprite())
    {
        piece.GetSprite()->SetLayer(layer);
    }
}

} // namespace

CJigsaw::~CJigsaw()
{
    SaveProgress();
    if (m_successEffect)
    {
        m_successEffect->Stop();
    }
}

TWindow* CJigsaw::Create()
{
    return new CJigsaw();
}

const void* CJigsaw::ClassId()
{
    // The address of Create serves as the class's identity, as no other function shares it.
    // IsKindOf compares it here and then asks the base class, so an object also matches its
    // ancestors' ids.
    return reinterpret_cast<const void*>(&CJigsaw::Create);
}

bool CJigsaw::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CPickableObjectGame::IsKindOf(classId);
}

bool CJigsaw::IsPiece(qlCPickableObject& object)
{
    return IsCountedKind(object);
}

int CJigsaw::ScatterRange(int range, const char* key)
{
    if (range >= 1)
    {
        return range;
    }
    Log(TString::Printf("CJigsaw: %s %d is below 1; 1 is used", key, range));
    return 1;
}

void CJigsaw::Init(qlIWindowStyle* style)
{
    CPickableObjectGame::Init(style);
    m_stackOrigin = qlPoint(style->GetInt("stackOriginX"), style->GetInt("stackOriginY"));
    m_stackRange = qlPoint(ScatterRange(style->GetInt("xRange"), "xRange"), ScatterRange(style->GetInt("yRange"), "yRange"));
    m_rotatable = style->GetInt("rotatable") == 1;
    m_placedSound = style->GetString("placedSFX");
    qlIEngineFactory* factory = GetEngineFactory();
    m_effectLayer = factory->CreateSprite();
    m_successFx = factory->CreateFxSprite(kSuccessEffect, 1);
    m_successEffect = std::make_unique<CEphemeralSprite>(m_successFx, m_effectLayer, GetAnimClock());
}

void CJigsaw::PostChildrenInit(qlIWindowStyle* style)
{
    CPickableObjectGame::PostChildrenInit(style);
    // The deal needs both the tray read in Init and the scene's objects, so it waits until the
    // base class has finished its own step.
    Scatter();
}

void CJigsaw::Scatter()
{
    std::vector<qlCPickableObject*> pieces;
    // Starting at 1 keeps the divisions below defined when no piece has a texture.
    int side = 1;
    for (const auto& object : GetObjects())
    {
        if (!IsPiece(*object))
        {
            continue;
        }
        pieces.push_back(object.get());
        if (const std::shared_ptr<qlITexture> texture = object->GetSpriteTexture())
        {
            side = std::max(side, std::max(texture->GetWidth(), texture->GetHeight()));
        }
    }
    // The tray is cut into square slots a piece fits in either way up; each piece takes a slot of
    // its own, in an order drawn from the platform's random numbers. A tray with too few slots
    // deals them again from the first.
    const int columns = std::max(1, m_stackRange.x / side);
    const int rows = std::max(1, m_stackRange.y / side);
    std::vector<int> slots(static_cast<std::size_t>(columns * rows));
    std::iota(slots.begin(), slots.end(), 0);
    qlIPlatform* platform = GetPlatform();
    const auto deal = [&]
    {
        // A Fisher-Yates shuffle: the last open place swaps with a random one from 0 to n - 1,
        // itself included, then the range shrinks by one. A repeated deal goes on from the order
        // the previous one left.
        for (std::size_t n = slots.size(); n > 1; --n)
        {
            std::swap(slots[n - 1], slots[platform->Random() % static_cast<std::uint32_t>(n)]);
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            // With 6 slots and 8 pieces, pieces 6 and 7 wrap round to the slots of pieces 0 and 1
            // and lie on top of them.
            const int slot = slots[i % slots.size()];
            // This is the centre of the slot, multiplied before dividing to lose less to integer
            // rounding. In a 300 by 200 tray with a side of 90 there are 3 columns and 2 rows;
            // slot 4 is column 1, row 1, so x is 3 * 300 / 6 = 150 and y is 3 * 200 / 4 = 150 from
            // the tray's origin.
            const int x = m_stackOrigin.x + (2 * (slot % columns) + 1) * m_stackRange.x / (2 * columns);
            const int y = m_stackOrigin.y + (2 * (slot / columns) + 1) * m_stackRange.y / (2 * rows);
            MoveSprite(*pieces[i], static_cast<float>(x), static_cast<float>(y));
            if (m_rotatable)
            {
                pieces[i]->SetRotation(static_cast<float>(platform->Random() & 3u) * kQuarterTurn);
            }
        }
    };
    // A tray that overlaps the frame could deal every piece home.
    const auto allHome = [&]
    {
        // The result of all_of is true for an empty list, so a scene without pieces is ruled out
        // first and does not pass for a solved deal.
        return !pieces.empty() &&
               std::all_of(pieces.begin(), pieces.end(), [this](qlCPickableObject* piece) { return Fits(*piece); });
    };
    DealUnsolved("CJigsaw", deal, allHome);
    for (qlCPickableObject* piece : pieces)
    {
        piece->SetSpriteColour(kUnplacedTint);
    }
}

bool CJigsaw::ScenePick(ObjectList& objects, const qlPoint& point)
{
    qlPoint at = point;
    // A placed piece is found, which the objects' own hit test refuses; it can still be taken up.
    qlCPickableObject* hit = FindTopMost(objects,
                                         [&at](qlCPickableObject& object)
                                         {
                                             if (object.IsFound() && IsPiece(object))
                                             {
                                                 return object.IsEnabled() && object.GetSprite() &&
                                                        object.GetSprite()->HitTest(&at, -1);
                                             }
                                             return object.HitTest(&at, -1);
                                         });
    if (hit)
    {
        MoveToEnd(objects, hit);
        OnObjectFound(hit, point);
    }
    // The result is false even after a hit; the pick shows only in m_heldPiece.
    return false;
}

void CJigsaw::OnObjectFound(qlCPickableObject* object, const qlPoint& /*point*/)
{
    m_heldPiece = object;
    if (object)
    {
        SetLayer(*object, 2);
        // A lifted piece no longer counts as placed, so Update cannot find the picture complete
        // while one is being carried.
        object->SetFound(false);
    }
}

bool CJigsaw::OnMouseMove(qlPoint* point)
{
    if (m_heldPiece && point)
    {
        MoveSprite(*m_heldPiece, static_cast<float>(point->x), static_cast<float>(point->y));
        GetWindowManager()->Invalidate();
    }
    return false;
}

bool CJigsaw::OnRightClick()
{
    if (!m_heldPiece || !m_rotatable)
    {
        return false;
    }
    m_heldPiece->Rotate(kQuarterTurn);
    return true;
}

bool CJigsaw::Fits(qlCPickableObject& piece)
{
    const qlV3d at = piece.GetSpritePosition();
    const qlV3d& home = piece.GetStartPosition();
    // The tolerance is a square with its edge included. For a home at (400, 300), a drop at (420,
    // 320) fits and one at (421, 300) does not. Rotation matters only when the level lets pieces
    // turn, and then it must be exactly 0.
    return std::fabs(at.x - home.x) <= kSnapTolerance && std::fabs(at.y - home.y) <= kSnapTolerance &&
           (!m_rotatable || piece.GetRotation() == 0.0f);
}

void CJigsaw::Place(qlCPickableObject& piece)
{
    const qlV3d& home = piece.GetStartPosition();
    MoveSprite(piece, home.x, home.y);
    piece.SetFound(true);
    if (m_placedSound.NotEmpty())
    {
        PlaySoundEffect(m_placedSound);
    }
    piece.SetSpriteColour(kPlacedTint);
    // Read after the snap, so the effect starts at the piece's home and not where it was dropped.
    const qlV3d at = piece.GetSpritePosition();
    m_successEffect->Start(qlPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
    if (m_successFx)
    {
        m_successFx->Restart();
    }
}

void CJigsaw::OnObjectClicked(qlCPickableObject* /*object*/, const qlPoint& /*point*/)
{
    if (!m_heldPiece)
    {
        return;
    }
    if (Fits(*m_heldPiece))
    {
        Place(*m_heldPiece);
    }
    // A piece that did not fit stays where it was dropped, still not found. Either way it leaves
    // layer 2, used while it is held, before the pointer is cleared.
    SetLayer(*m_heldPiece, 1);
    m_heldPiece = nullptr;
}

bool CJigsaw::Update()
{
    // Zero means not solved yet. With a solved time of 10000 the reward comes on the first update
    // past 12000, and the latch keeps later updates from showing it again. The time is not reset,
    // so lifting a piece during the wait does not cancel the ending.
    if (m_solvedTime != 0)
    {
        if (PlatformNow() - m_solvedTime > kRewardWait && !IsLevelCompleteLatched())
        {
            SetLevelCompleteLatch(true);
            ShowOutroConversation();
        }
    }
    else
    {
        bool allPlaced = true;
        for (const auto& object : GetObjects())
        {
            // Objects that are not pieces are passed over, so a scene without pieces counts as
            // complete on the first update.
            allPlaced = allPlaced && (!IsPiece(*object) || object->IsFound());
        }
        if (allPlaced)
        {
            m_solvedTime = PlatformNow();
        }
    }
    return CGameWindow::Update();
}

void CJigsaw::Draw()
{
    CPickableObjectGame::Draw();
    qlIRenderer* renderer = GetRenderer();
    const bool began = renderer && renderer->Begin2d();
    // Drawn after the scene so that the effect lies over the pieces. The effect's own update runs
    // here, once per draw, and not in Update.
    m_effectLayer->Draw();
    m_successEffect->Update();
    if (began)
    {
        renderer->End2d();
    }
}

void CJigsaw::RebuildScene()
{
    FlushRendererFrame();
    ReloadScene(true, true, true);
    SetRebuilding(false);
    for (const auto& object : GetObjects())
    {
        if (IsPiece(*object) && !object->IsFound())
        {
            object->SetSpriteColour(kUnplacedTint);
        }
    }
    // The raw pointer was taken before the reload, so it is cleared and the player has to pick the
    // piece up again.
    m_heldPiece = nullptr;
}

void CJigsaw::ShowOutroConversation()
{
    ShowRewardScreen(GetLevelName());
}

} // namespace HV50

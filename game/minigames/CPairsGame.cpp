/*
 * Puts the card play into a game window: it deals the cards, draws them face up or face down, and
 * shows the success effect. PostChildrenInit notes where each card was painted, and ShuffleCards
 * then trades those places among the cards. Cards are remembered by their index in the object
 * list, because a rebuild replaces the objects themselves. Presses go through ScenePick to the
 * card play, which calls back for the effect and the end of the level.
 */
#include "game/minigames/CPairsGame.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/UnsolvedDeal.h"

#include <algorithm>

namespace HV50
{

namespace
{

constexpr char kSuccessEffect[] = "fx/miniGame/success.lua";

} // namespace

CPairsGame::CPairsGame() : CPairsCards(static_cast<CPickableScene&>(*this)) {}

CPairsGame::~CPairsGame()
{
    SaveProgress();
}

TWindow* CPairsGame::Create()
{
    return new CPairsGame();
}

const void* CPairsGame::ClassId()
{
    return reinterpret_cast<const void*>(&CPairsGame::Create);
}

bool CPairsGame::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CPickableObjectGame::IsKindOf(classId);
}

void CPairsGame::Init(qlIWindowStyle* style)
{
    CPickableObjectGame::Init(style);
    qlIEngineFactory* factory = GetEngineFactory();
    m_effect1 = factory->CreateFxSprite(kSuccessEffect, 1);
    m_effect2 = factory->CreateFxSprite(kSuccessEffect, 1);
    // The loop runs over copies of the pointers, which still lead to the same two effects. Both
    // follow the window's animation clock.
    for (const auto& effect : {m_effect1, m_effect2})
    {
        if (effect && effect->GetAnimTask())
        {
            effect->GetAnimTask()->SetClock(GetAnimClock());
        }
    }
}

void CPairsGame::PostChildrenInit(qlIWindowStyle* style)
{
    CPickableObjectGame::PostChildrenInit(style);
    const ObjectList& objects = GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        if (IsCard(*objects[i]) && objects[i]->GetSprite())
        {
            // This has to happen before the shuffle, since LiesAsPainted later compares each deal
            // with these places.
            m_paintedPlaces.emplace_back(i, objects[i]->GetSpritePosition());
        }
    }
    ShuffleCards();
}

void CPairsGame::ShuffleCards()
{
    m_cardPlaces = m_paintedPlaces;
    qlIPlatform* platform = GetPlatform();
    const auto deal = [&]
    {
        // A Fisher-Yates shuffle that trades places and leaves the indexes alone. With four cards,
        // n = 4 draws from 0 to 3, n = 3 from 0 to 2 and n = 2 from 0 to 1. The last entry may
        // draw itself and stay. Without a platform the cards remain as painted.
        for (std::size_t n = m_cardPlaces.size(); n > 1 && platform; --n)
        {
            const std::size_t other = platform->Random() % static_cast<std::uint32_t>(n);
            std::swap(m_cardPlaces[n - 1].second, m_cardPlaces[other].second);
        }
    };
    DealUnsolved("CPairsGame", deal, [this] { return LiesAsPainted(); });
    LayTheCards();
}

// Tells whether each place holds its painted card or that card's partner. If "cat_a" and "cat_b"
// have merely changed places, the deal still counts as painted. Comparing positions for equality
// works because deals trade the stored places and never compute new ones.
bool CPairsGame::LiesAsPainted()
{
    for (const auto& [index, place] : m_cardPlaces)
    {
        // Named again for the capture: clang before 16 cannot capture a structured binding.
        const auto there =
            std::find_if(m_paintedPlaces.begin(), m_paintedPlaces.end(),
                         [&place = place](const auto& painted) { return painted.second == place; });
        if (there == m_paintedPlaces.end())
        {
            return false;
        }
        qlCPickableObject* card = At(index);
        qlCPickableObject* paintedCard = At(there->first);
        if (card != paintedCard && !FormPair(card, paintedCard))
        {
            return false;
        }
    }
    return true;
}

// Used after the shuffle and again after a rebuild, when the new objects know nothing of the deal.
void CPairsGame::LayTheCards()
{
    for (auto& [index, place] : m_cardPlaces)
    {
        qlCPickableObject* card = At(index);
        if (card && card->GetSprite())
        {
            card->GetSprite()->SetPosition(&place);
        }
    }
}

qlCPickableObject* CPairsGame::FindReverse()
{
    // Looked up by name each time: a rebuild replaces every object.
    for (const auto& object : GetObjects())
    {
        if (object->GetListName() == "reverse")
        {
            return object.get();
        }
    }
    return nullptr;
}

bool CPairsGame::ScenePick(ObjectList& objects, const qlPoint& point)
{
    qlPoint at = point;
    return Press(objects, &at);
}

// Goes straight to TurnCard, so two cards already turned are not settled first as they are in
// Press.
void CPairsGame::OnObjectFound(qlCPickableObject* object, const qlPoint& /*point*/)
{
    TurnCard(object);
}

void CPairsGame::ShowSuccessEffect(qlCPickableObject& first, qlCPickableObject& second)
{
    qlV3d firstPosition = first.GetSpritePosition();
    qlV3d secondPosition = second.GetSpritePosition();
    if (m_effect1)
    {
        m_effect1->SetLocus(&firstPosition);
        m_effect1->Restart();
    }
    if (m_effect2)
    {
        m_effect2->SetLocus(&secondPosition);
        m_effect2->Restart();
    }
}

void CPairsGame::FinishLevel()
{
    // CPairsCards::Update keeps calling this once the board is solved, so the latch lets the first
    // call through alone.
    if (IsLevelCompleteLatched())
    {
        return;
    }
    SetLevelCompleteLatch(true);
    ShowOutroConversation();
}

bool CPairsGame::Update()
{
    CPairsCards::Update();
    return CGameWindow::Update();
}

void CPairsGame::Draw()
{
    qlIRenderer* renderer = GetRenderer();
    qlCPickableObject* reverse = FindReverse();
    bool began = renderer && renderer->Begin2d();
    for (const auto& object : GetObjects())
    {
        if (object.get() == reverse || !object->GetSprite())
        {
            continue;
        }
        const bool faceUp = object.get() == GetFirstCard() || object.get() == GetSecondCard() || object->IsFound();
        if (!faceUp && IsCard(*object))
        {
            if (reverse && reverse->GetSprite())
            {
                std::shared_ptr<qlISprite> card = object->GetSprite();
                // One sprite serves as the back of all face-down cards: it takes on each card's
                // transform just before it is drawn. Without it, face-down cards are not drawn.
                reverse->GetSprite()->SetTransform(card);
                reverse->GetSprite()->Draw();
            }
            continue;
        }
        object->GetSprite()->Draw();
    }
    if (began)
    {
        renderer->End2d();
    }
    // The cards' 2D pass is closed before the window draws itself; the effects then get a pass of
    // their own on top.
    CGameWindow::Draw();
    if (!IsEffectActive())
    {
        return;
    }
    began = renderer && renderer->Begin2d();
    for (const auto& effect : {m_effect1, m_effect2})
    {
        if (effect)
        {
            effect->Draw();
        }
    }
    if (began)
    {
        renderer->End2d();
    }
    // The effect's timer is checked from here, so a pair left alone settles only while the window
    // is being drawn.
    UpdateEffect();
}

void CPairsGame::RebuildScene()
{
    // Inside a frame a second frame cannot begin (and must not end the running one).
    qlIRenderer* renderer = GetRenderer();
    if (renderer && !renderer->IsDrawing() && renderer->BeginDraw())
    {
        renderer->EndDraw();
    }
    // The turned cards are objects of the old list: they are taken up again by their places.
    const std::size_t first = IndexOf(GetFirstCard());
    // Both indexes must be read before the reload, while the old pointers still match the list. A
    // card that is not turned gives the list's size, for which At returns null. This relies on the
    // reload keeping the number and order of the objects.
    const std::size_t second = IndexOf(GetSecondCard());
    ReloadScene(false, true, false);
    LayTheCards();
    ReplaceCards(At(first), At(second));
    SetRebuilding(false);
}

std::size_t CPairsGame::IndexOf(const qlCPickableObject* object)
{
    const ObjectList& objects = GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        if (objects[i].get() == object)
        {
            return i;
        }
    }
    return objects.size();
}

qlCPickableObject* CPairsGame::At(std::size_t index)
{
    return index < GetObjects().size() ? GetObjects()[index].get() : nullptr;
}

void CPairsGame::ShowOutroConversation()
{
    ShowRewardScreen(GetLevelName());
}

} // namespace HV50

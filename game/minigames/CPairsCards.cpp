/*
 * Keeps the state of a pairs game: up to two turned cards, the running success effect and the time
 * the board was solved. Press or TurnCard turns cards, and SettlePair later marks a pair as found
 * or lets the two turn back. Update and UpdateEffect must be called regularly, as they do the
 * timed steps.
 */
#include "game/minigames/CPairsCards.h"

#include "game/adventure/CPickableScene.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

namespace
{

constexpr std::uint32_t kEffectTime = 1500;
constexpr std::uint32_t kSolvedWait = 500;

} // namespace

// "cat_a" looks for "cat_b" and the reverse. The partner's last letter always differs from the
// card's own, so a card turned twice does not pair with itself.
bool CPairsCards::FormPair(qlCPickableObject* first, qlCPickableObject* second)
{
    if (!first || !second)
    {
        return false;
    }
    TString partner = first->GetListName();
    if (partner.IsEmpty())
    {
        return false;
    }
    const char32_t last = partner.CharAt(partner.Length() - 1);
    partner.Erase(partner.Length() - 1, 1);
    partner += last == U'a' ? "b" : "a";
    return partner == second->GetListName();
}

bool CPairsCards::IsCard(qlCPickableObject& object)
{
    return object.GetName().Find("pick-img") >= 0;
}

void CPairsCards::SettlePair()
{
    if (FormPair(m_firstCard, m_secondCard))
    {
        m_firstCard->SetFound(true);
        m_secondCard->SetFound(true);
    }
    m_firstCard = nullptr;
    m_secondCard = nullptr;
}

bool CPairsCards::Press(const std::vector<std::unique_ptr<qlCPickableObject>>& objects, qlPoint* point)
{
    if (m_secondCard)
    {
        SettlePair();
    }
    // Walked from the back, because later objects lie on top.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
    {
        if ((*object)->HitTest(point, 1))
        {
            TurnCard(object->get());
            return true;
        }
    }
    m_firstCard = nullptr;
    return false;
}

void CPairsCards::TurnCard(qlCPickableObject* card)
{
    if (!card || card->IsFound())
    {
        return;
    }
    if (m_firstCard)
    {
        if (!m_secondCard)
        {
            m_secondCard = card;
        }
        if (FormPair(m_firstCard, m_secondCard))
        {
            m_effectActive = true;
            m_effectStart = PlatformNow();
            ShowSuccessEffect(*m_firstCard, *m_secondCard);
        }
        return;
    }
    m_firstCard = card;
    // A lone card left over ends the game as soon as it is turned.
    if (m_scene.CountObjects(true) == 1)
    {
        FinishLevel();
    }
}

void CPairsCards::Update()
{
    // Zero doubles as the mark for a board not yet solved.
    if (m_solvedTime != 0)
    {
        if (PlatformNow() - m_solvedTime > kSolvedWait)
        {
            // Reached again on each later call, so FinishLevel has to bear repetition.
            FinishLevel();
        }
        return;
    }
    if (m_scene.CountObjects(true) == 0)
    {
        m_solvedTime = PlatformNow();
    }
}

void CPairsCards::UpdateEffect()
{
    if (!m_effectActive || PlatformNow() - m_effectStart < kEffectTime)
    {
        return;
    }
    m_effectActive = false;
    // A press may have settled the pair early and turned a new card; settling without this test
    // would turn that card back.
    if (FormPair(m_firstCard, m_secondCard))
    {
        SettlePair();
    }
}

} // namespace HV50

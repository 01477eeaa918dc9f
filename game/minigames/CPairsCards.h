#pragma once

#include "core/base/TString.h"
#include "game/framework/qlPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class CPickableScene;
class qlCPickableObject;

// The card play of the pairs game: the player turns two cards; when their names form a pair a
// success effect plays and they stay face up, otherwise they turn back at the next press. The
// game window supplies the effect and the end of the level.
class CPairsCards
{
public:
    explicit CPairsCards(CPickableScene& scene) : m_scene(scene) {}
    virtual ~CPairsCards() = default;
    CPairsCards(const CPairsCards&) = delete;
    CPairsCards& operator=(const CPairsCards&) = delete;

    // A list name ending in "a" pairs with the same name ending in "b"; any other ending expects
    // the partner ending in "a". A missing card never pairs.
    static bool FormPair(qlCPickableObject* first, qlCPickableObject* second);
    static bool IsCard(qlCPickableObject& object);

    // A left press: settles the two turned cards, then turns the top-most card under the point.
    // False when the press hit nothing (the turned card goes back).
    bool Press(const std::vector<std::unique_ptr<qlCPickableObject>>& objects, qlPoint* point);
    // A card turned by the player.
    void TurnCard(qlCPickableObject* card);
    // Every frame: ends the level 500 ms after the last pair was found.
    void Update();
    // Every frame while the effect shows: after 1500 ms a pair is settled.
    void UpdateEffect();

    qlCPickableObject* GetFirstCard() const { return m_firstCard; }
    qlCPickableObject* GetSecondCard() const { return m_secondCard; }
    bool IsEffectActive() const { return m_effectActive; }
    std::uint32_t GetSolvedTime() const { return m_solvedTime; }

protected:
    // Shows the success effect over both cards.
    virtual void ShowSuccessEffect(qlCPickableObject& first, qlCPickableObject& second) = 0;
    // Ends the level unless it is ending already.
    virtual void FinishLevel() = 0;
    // The turned cards after the objects were made again.
    void ReplaceCards(qlCPickableObject* first, qlCPickableObject* second)
    {
        m_firstCard = first;
        m_secondCard = second;
    }

private:
    void SettlePair();

    CPickableScene& m_scene;
    qlCPickableObject* m_firstCard = nullptr;
    qlCPickableObject* m_secondCard = nullptr;
    std::uint32_t m_solvedTime = 0;
    bool m_effectActive = false;
    std::uint32_t m_effectStart = 0;
};

} // namespace HV50

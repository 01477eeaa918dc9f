#pragma once

#include "game/adventure/CPickableObjectGame.h"
#include "game/framework/qlV3d.h"
#include "game/minigames/CPairsCards.h"

#include <utility>
#include <vector>

namespace HV50
{

class qlIFxSprite;

// The pairs game ("PairsWindow"): cards of a layered picture, drawn face down as the "reverse"
// layer until turned, dealt to the picture's card places in a random order each time the level
// opens. Two turned cards that form a pair stay up after a success effect; when no card is left
// the reward screen follows.
class CPairsGame : public CPickableObjectGame, private CPairsCards
{
public:
    CPairsGame();
    ~CPairsGame() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CPairsGame"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool Update() override;
    void Draw() override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::PostChildrenInit;
    bool ScenePick(ObjectList& objects, const qlPoint& point) override;
    void OnObjectFound(qlCPickableObject* object, const qlPoint& point) override;
    void RebuildScene() override;
    void ShowOutroConversation() override;

    const CPairsCards& GetCards() const { return *this; }
    // Deals the cards to their places in an order drawn from the platform's random numbers, never
    // as the picture painted them, and lays them there.
    void ShuffleCards();

private:
    void ShowSuccessEffect(qlCPickableObject& first, qlCPickableObject& second) override;
    void FinishLevel() override;
    qlCPickableObject* FindReverse();
    void LayTheCards();
    // Whether every card lies at its own painted place or its partner's, so that the cards show as
    // the picture painted them.
    bool LiesAsPainted();
    // The position in the object list; its end for none.
    std::size_t IndexOf(const qlCPickableObject* object);
    qlCPickableObject* At(std::size_t index);

    // Where each card lies, and where the picture painted it, by its position in the object list.
    std::vector<std::pair<std::size_t, qlV3d>> m_cardPlaces;
    std::vector<std::pair<std::size_t, qlV3d>> m_paintedPlaces;
    std::shared_ptr<qlIFxSprite> m_effect1;
    std::shared_ptr<qlIFxSprite> m_effect2;
};

} // namespace HV50

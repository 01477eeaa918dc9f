#pragma once

#include "game/adventure/CPickableObjectGame.h"
#include "game/minigames/CPairsCards.h"

namespace HV50
{

class qlIFxSprite;

// The pairs game ("PairsWindow"): cards of a layered picture, drawn face down as the "reverse"
// layer until turned. Two turned cards that form a pair stay up after a success effect; when no
// card is left the reward screen follows.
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

private:
    void ShowSuccessEffect(qlCPickableObject& first, qlCPickableObject& second) override;
    void FinishLevel() override;
    qlCPickableObject* FindReverse();
    // The position in the object list; its end for none.
    std::size_t IndexOf(const qlCPickableObject* object);
    qlCPickableObject* At(std::size_t index);

    std::shared_ptr<qlIFxSprite> m_effect1;
    std::shared_ptr<qlIFxSprite> m_effect2;
};

} // namespace HV50

#pragma once

#include "game/adventure/CPickableObjectGame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class CCursorSet;
class qlIAnimatedSprite;
class qlIFxSprite;
class qlISprite;

// Spot the difference ("SpotTheDiff"): the scene shows two versions of a picture, and each
// difference is a pair of layers whose list names differ only in a last "a" or "b". A press on
// either marks both with a circle; a press on nothing is a miss, marked with a cross, and more
// than six quick misses lock input until the misses have worn off. The hint shows both objects
// of an unfound pair for a while. The last pair found shows the reward screen.
//
// A difference whose partner is not in the scene is a difference of one object.
class CSpotTheDifference : public CPickableObjectGame
{
public:
    static constexpr std::uint32_t kHintShowMs = 4000;
    static constexpr int kMaxMisses = 12;

    CSpotTheDifference() = default;
    ~CSpotTheDifference() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CSpotTheDifference"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool Update() override;
    bool OnMouseDown(qlPoint* point) override;
    bool OnMessage(std::shared_ptr<qlCMessageKV> message) override;
    void Draw() override;
    void PostDraw() override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::OnMessage;
    using CPickableObjectGame::OnMouseDown;
    using CPickableObjectGame::PostChildrenInit;
    bool ScenePick(ObjectList& objects, const qlPoint& point) override;
    void OnSceneMouseDown(const qlPoint& point) override;
    void OnObjectFound(qlCPickableObject* object, const qlPoint& point) override;
    void RebuildScene() override;
    void ShowOutroConversation() override;
    void ShowMainBackground(const std::shared_ptr<qlITexture>& texture) override;

    // The list name of the other object of a difference: the last character turned into "b"
    // when it was "a", else into "a".
    static TString PartnerName(const TString& listName);
    // The first object of the list with the partner's name; null when there is none.
    qlCPickableObject* FindPartner(qlCPickableObject& object);
    // Points at both objects of the first unfound difference and lengthens the hint's recharge;
    // false when everything is found.
    bool ShowHint();
    // The differences of the scene: the pairs, and each object without a partner.
    int CountDifferences();

    int GetFoundCount() const { return m_foundCount; }
    bool IsInputEnabled() const;
    CCursorSet* GetCursorSet() const { return m_cursorSet.get(); }
    bool IsHintShowing() const { return m_hintShowing; }
    // The hint's effects, the second one at the partner (null before the window is set up).
    qlIFxSprite* GetHintEffect(int n) const { return (n == 1 ? m_hintEffect1 : m_hintEffect2).get(); }
    bool IsHintOnPartner() const { return m_hintOnPartner; }
    const std::vector<std::shared_ptr<qlIAnimatedSprite>>& GetCircles() const { return m_circles; }
    const std::shared_ptr<qlIAnimatedSprite>& GetMissMark() const { return m_missMark; }
    std::uint32_t GetLastFoundTime() const { return m_lastFoundTime; }

private:
    // The window the top modal window shows at the point; null without a top modal window.
    TWindow* WindowUnder(const qlPoint& point);
    void UpdateCounter();
    void AddCircle(qlCPickableObject& object);
    bool AllFound();

    std::unique_ptr<CCursorSet> m_cursorSet;
    std::shared_ptr<qlIFxSprite> m_hintEffect1;
    std::shared_ptr<qlIFxSprite> m_hintEffect2;
    bool m_hintShowing = false;
    bool m_hintOnPartner = false;
    std::uint32_t m_hintStart = 0;
    int m_foundCount = 0;
    std::shared_ptr<qlISprite> m_marksRoot;
    // The circles on marksRoot, held as animated sprites for their state.
    std::vector<std::shared_ptr<qlIAnimatedSprite>> m_circles;
    std::shared_ptr<qlIAnimatedSprite> m_missMark;
    std::uint32_t m_lastFoundTime = 0;
};

} // namespace HV50

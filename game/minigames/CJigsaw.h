#pragma once

#include "game/adventure/CPickableObjectGame.h"
#include "game/framework/qlPoint.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class CEphemeralSprite;
class qlIFxSprite;
class qlISprite;

// The jigsaw ("Jigsaw"): the layers of a picture are its pieces, dealt grey to the slots of a tray
// at start, side by side (turned by quarter turns when the level allows it). A piece dropped near its home, upright,
// snaps in with the level's sound and an effect and takes its colour back; two seconds after the
// last piece the reward screen follows.
class CJigsaw : public CPickableObjectGame
{
public:
    static constexpr int kSnapTolerance = 20;
    static constexpr float kQuarterTurn = 1.5707964f;

    CJigsaw() = default;
    ~CJigsaw() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CJigsaw"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool OnMouseMove(qlPoint* point) override;
    bool Update() override;
    void Draw() override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::OnMouseMove;
    using CPickableObjectGame::PostChildrenInit;
    bool ScenePick(ObjectList& objects, const qlPoint& point) override;
    void OnObjectFound(qlCPickableObject* object, const qlPoint& point) override;
    bool OnRightClick() override;
    void OnObjectClicked(qlCPickableObject* object, const qlPoint& point) override;
    void RebuildScene() override;
    void ShowOutroConversation() override;

    // The objects the scene counts: not the plain layers, nor carried items, exits, action or
    // message objects, which the player could never drop home.
    static bool IsPiece(qlCPickableObject& object);
    // Scatter ranges must be at least 1; a smaller one is read as 1, with a log line.
    static int ScatterRange(int range, const char* key);
    // Deals the pieces grey to the tray's slots, never all of them home.
    void Scatter();

    qlCPickableObject* GetHeldPiece() const { return m_heldPiece; }
    const qlPoint& GetStackOrigin() const { return m_stackOrigin; }
    const qlPoint& GetStackRange() const { return m_stackRange; }
    bool IsRotatable() const { return m_rotatable; }
    std::uint32_t GetSolvedTime() const { return m_solvedTime; }
    CEphemeralSprite* GetSuccessEffect() const { return m_successEffect.get(); }

private:
    bool Fits(qlCPickableObject& piece);
    void Place(qlCPickableObject& piece);

    qlPoint m_stackOrigin;
    qlPoint m_stackRange;
    bool m_rotatable = true;
    TString m_placedSound;
    qlCPickableObject* m_heldPiece = nullptr;
    std::uint32_t m_solvedTime = 0;
    std::shared_ptr<qlISprite> m_effectLayer;
    std::shared_ptr<qlIFxSprite> m_successFx;
    std::unique_ptr<CEphemeralSprite> m_successEffect;
};

} // namespace HV50

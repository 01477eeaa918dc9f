#pragma once

#include "game/adventure/CGameWindow.h"
#include "game/framework/qlV3d.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace HV50
{

class CEphemeralSprite;
class CGameBoard;
class qlCPickableObject;
class qlIFxSprite;
class qlISprite;

// The swap puzzle ("FlipsawWindow"): a shuffled picture whose tiles the player exchanges two at
// a time, anywhere on the board. A tile put home sparkles with a sound and shows at full
// brightness; misplaced tiles are grey. Two and a half seconds after the picture is whole the
// outro conversation ends the level.
class CFlipsaw : public CGameWindow
{
public:
    CFlipsaw();
    ~CFlipsaw() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CFlipsaw"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    // Refuses clicks once the picture is whole and clicks that hit no tile.
    bool OnMouseDown(qlPoint* point) override;
    bool Update() override;
    void Draw() override;
    using CGameWindow::Draw;
    using CGameWindow::Init;
    using CGameWindow::OnMouseDown;
    using CGameWindow::Update;

    // Shuffles the tiles to their cells until the picture is not whole; tiles home by chance show
    // bright.
    void Deal();

    CGameBoard* GetBoard() const { return m_board.get(); }
    bool IsSolvedSeen() const { return m_solvedTime.has_value(); }
    const std::shared_ptr<qlIFxSprite>& GetEffect(int index) const { return index == 0 ? m_fx1 : m_fx2; }
    const std::shared_ptr<qlISprite>& GetEffectLayer(int index) const { return index == 0 ? m_effectLayer1 : m_effectLayer2; }

private:
    void SwapPicks();
    // Marks the pick in place or not, with its effect when it is.
    bool TestPlacement(qlCPickableObject* pick, CEphemeralSprite& effect, qlIFxSprite* fx);

    std::unique_ptr<CGameBoard> m_board;
    qlV3d m_origin;
    qlCPickableObject* m_firstPick = nullptr;
    qlCPickableObject* m_secondPick = nullptr;
    // Set once the picture was found whole; a platform time of 0 counts too.
    std::optional<std::uint32_t> m_solvedTime;
    std::shared_ptr<qlISprite> m_effectLayer1;
    std::shared_ptr<qlISprite> m_effectLayer2;
    std::shared_ptr<qlIFxSprite> m_fx1;
    std::shared_ptr<qlIFxSprite> m_fx2;
    std::unique_ptr<CEphemeralSprite> m_effect1;
    std::unique_ptr<CEphemeralSprite> m_effect2;
};

} // namespace HV50

#pragma once

#include "game/adventure/CGameWindow.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class CMatchThreeBoard;
class qlCPickableObject;

// The match-three game ("MatchThree"): two clicked pieces exchange places at once, with the
// level's "swapSFX" when it names one; lines of
// exactly four equal pieces vanish, the pieces above fall and new ones fill the top row. The game
// has no end of its own: the level's script or timer ends it.
class CMatchThree : public CGameWindow
{
public:
    CMatchThree();
    ~CMatchThree() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CMatchThree"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    // False when the click hit no piece.
    bool OnMouseDown(qlPoint* point) override;
    // Clears lines, draws, then moves the board on by one frame.
    void Draw() override;
    using CGameWindow::Draw;
    using CGameWindow::Init;
    using CGameWindow::OnMouseDown;

    // Null when the level gives no pieces.
    CMatchThreeBoard* GetBoard() const { return m_board.get(); }
    qlCPickableObject* GetFirstPick() const { return m_firstPick; }

private:
    std::unique_ptr<CMatchThreeBoard> m_board;
    qlV3d m_origin;
    TString m_swapSound;
    qlCPickableObject* m_firstPick = nullptr;
    qlCPickableObject* m_secondPick = nullptr;
};

} // namespace HV50

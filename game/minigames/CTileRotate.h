#pragma once

#include "game/adventure/CGameWindow.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class CGameBoard;

// The tile-rotation game ("GridRotate"): a picture cut into tiles, each turned by a random
// quarter-turn. A click turns the clicked tile a quarter further; when every tile is upright the
// outro follows and the level completes.
class CTileRotate : public CGameWindow
{
public:
    CTileRotate();
    ~CTileRotate() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CTileRotate"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    bool OnMouseDown(qlPoint* point) override;
    void Draw() override;
    using CGameWindow::Draw;
    using CGameWindow::Init;
    using CGameWindow::OnMouseDown;

    // Turns the tiles by random quarter turns, never all upright.
    void Deal();

    CGameBoard* GetBoard() const { return m_board.get(); }

private:
    std::unique_ptr<CGameBoard> m_board;
    qlV3d m_origin;
};

} // namespace HV50

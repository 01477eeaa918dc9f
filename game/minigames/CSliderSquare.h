#pragma once

#include "game/adventure/CGameWindow.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace HV50
{

class CMatchThreeBoard;
class qlCMovingObject;

// The sliding-squares game ("SliderASquare"): a picture cut into tiles with the bottom-right cell
// left empty, scrambled by random slides. A clicked tile next to the gap glides into it, with the
// level's "slideSFX" when it names one; two
// seconds after the picture is whole again the reward screen shows. Every opening counts in the
// game state's PlayedSquaresGame, and closing the window posts the game's status, solved or not.
class CSliderSquare : public CGameWindow
{
public:
    CSliderSquare();
    ~CSliderSquare() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CSliderSquare"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    // Takes no clicks while a conversation is open or a tile glides.
    bool OnMouseDown(qlPoint* point) override;
    // Moves the gliding tile on; replaces the level window's update, so no incidental sounds play.
    bool Update() override;
    void Draw() override;
    // The slider ends with the reward screen in place of the outro conversation.
    void ShowOutroConversation() override;
    using CGameWindow::Draw;
    using CGameWindow::Init;
    using CGameWindow::OnMouseDown;
    using CGameWindow::PostChildrenInit;
    using CGameWindow::Update;

    // Scrambles the picture by random slides until it is not whole.
    void Deal();

    CMatchThreeBoard* GetBoard() const { return m_board.get(); }
    qlCMovingObject* GetMovingTile() const { return m_movingTile; }
    bool IsSolvedSeen() const { return m_solvedTime.has_value(); }

private:
    bool IsConversationOpen() const;

    std::unique_ptr<CMatchThreeBoard> m_board;
    TString m_slideSound;
    qlCMovingObject* m_movingTile = nullptr;
    // Set once the picture was found whole; a platform time of 0 counts too.
    std::optional<std::uint32_t> m_solvedTime;
};

} // namespace HV50

/*
 * Solves the jigsaw with mouse events alone, one piece per round. Each round asks the scene afresh
 * for a piece not yet found, notes its position and home, drags it there, turns it while held and
 * drops it. Progress is kept in the scene, not here: a piece that did not stick is simply picked
 * again, and when none is left LeaveTheLevel finishes the level and fills the ending.
 */
#include "tests/game/e2e/PhotoPlay.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CJigsaw.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Overwrites the result at each match, so the last unplaced piece in the object list wins; that
// one is taken as the top-most. Null means that all are placed or that the level window is gone.
qlCPickableObject* TopUnplacedPiece()
{
    qlCPickableObject* piece = nullptr;
    if (CJigsaw* jigsaw = FindLevelWindow<CJigsaw>("photo"))
        for (const auto& object : jigsaw->GetObjects())
            if (CJigsaw::IsPiece(*object) && !object->IsFound())
                piece = object.get();
    return piece;
}

// A missing window or piece reads as 0, the same as upright, which ends the turning loop.
float Rotation(const std::string& name)
{
    if (CJigsaw* jigsaw = FindLevelWindow<CJigsaw>("photo"))
        for (const auto& object : jigsaw->GetObjects())
            if (object->GetName() == name.c_str())
                return object->GetRotation();
    return 0.0f;
}

} // namespace

bool PlayPhoto(GameRun::Scenario& scenario, LevelEnding* ending,
               const std::function<void(const PhotoPiece& piece, bool placed)>& watch)
{
    // A piece that does not stay home is taken again, but not for ever.
    for (int take = 0; take < 24; ++take)
    {
        PhotoPiece piece;
        bool any = false;
        if (!scenario.Do(
                [&]
                {
                    qlCPickableObject* top = TopUnplacedPiece();
                    if (!(any = top != nullptr))
                        return;
                    piece.name = top->GetName().c_str();
                    const qlV3d at = top->GetSpritePosition();
                    const qlV3d home = top->GetStartPosition();
                    piece = {piece.name, static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(home.x),
                             static_cast<int>(home.y)};
                }))
            return false;
        if (!any)
            return LeaveTheLevel(scenario, ending);
        if (watch)
            watch(piece, false);
        scenario.Do(
            [&]
            {
                // The pointer is moved onto the piece before the button goes down, so the press
                // lands there and not where the last drop left it.
                GameRun::Mouse(SDL_MOUSEMOTION, piece.x, piece.y);
                GameRun::Mouse(SDL_MOUSEBUTTONDOWN, piece.x, piece.y);
            });
        scenario.Wait(1);
        scenario.Do([&] { GameRun::Mouse(SDL_MOUSEMOTION, piece.homeX, piece.homeY); });
        scenario.Wait(1);
        // The angle is read before each click, so an upright piece gets none, and one that reads 0
        // after two clicks leaves on the third pass. Four clicks are the most for one take.
        for (int turn = 0; turn < 4; ++turn)
        {
            float rotation = 0.0f;
            scenario.Do([&] { rotation = Rotation(piece.name); });
            if (rotation == 0.0f)
                break;
            scenario.Do(
                [&]
                {
                    GameRun::Mouse(SDL_MOUSEBUTTONDOWN, piece.homeX, piece.homeY, SDL_BUTTON_RIGHT);
                    GameRun::Mouse(SDL_MOUSEBUTTONUP, piece.homeX, piece.homeY, SDL_BUTTON_RIGHT);
                });
            scenario.Wait(1);
        }
        scenario.Do([&] { GameRun::Mouse(SDL_MOUSEBUTTONUP, piece.homeX, piece.homeY); });
        scenario.Wait(2);
        // Reports the drop, not that the piece stuck; one taken again is reported again. The call
        // is made outside Do, so the callback can issue scenario commands of its own.
        if (watch)
            watch(piece, true);
    }
    scenario.Do([] { ADD_FAILURE() << "the photograph's pieces do not stay home"; });
    return false;
}

} // namespace HV50

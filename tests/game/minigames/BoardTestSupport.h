#pragma once

#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CGameBoard.h"

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{

// Clicks the window on the tile's sprite. A fake sprite covers its whole picture around its
// position, so the other tiles are hidden during the click to keep them out of the hit test.
template <typename Window> bool ClickTile(Window* window, CGameBoard* board, qlCPickableObject* tile)
{
    const auto showAll = [board](bool visible)
    {
        for (int x = 0; x < board->GetGridXSize(); ++x)
            for (int y = 0; y < board->GetGridYSize(); ++y)
                if (qlCPickableObject* other = board->TileAt(x, y); other && other->GetSprite())
                    other->GetSprite()->SetVisible(visible);
    };
    showAll(false);
    tile->GetSprite()->SetVisible(true);
    const qlV3d position = tile->GetSprite()->GetPosition();
    qlPoint point(static_cast<int>(position.x), static_cast<int>(position.y));
    const bool taken = window->OnMouseDown(&point);
    showAll(true);
    return taken;
}

// The cell a tile was made for, which is its home: tiles are named after it ("... x,y").
inline std::pair<int, int> HomeCell(const qlCPickableObject* tile)
{
    const std::string name = tile->GetName().c_str();
    const std::size_t space = name.rfind(' ');
    const std::size_t comma = name.rfind(',');
    return {std::stoi(name.substr(space + 1, comma - space - 1)), std::stoi(name.substr(comma + 1))};
}

// The cells in scan order, each the scan index of the tile's home cell, 8 for the gap.
using SliderState = std::array<int, 9>;

// The cells to click, in order, from the state to the solved one, found breadth first.
inline std::vector<int> SolveSlider(const SliderState& start)
{
    SliderState solved;
    for (int i = 0; i < 9; ++i)
        solved[i] = i;
    std::map<SliderState, std::pair<SliderState, int>> cameFrom{{start, {start, -1}}};
    std::queue<SliderState> open;
    open.push(start);
    while (!open.empty() && !cameFrom.count(solved))
    {
        const SliderState state = open.front();
        open.pop();
        const int gap = static_cast<int>(std::find(state.begin(), state.end(), 8) - state.begin());
        const int gx = gap / 3, gy = gap % 3;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        {
            const int x = gx + dx, y = gy + dy;
            if (x < 0 || x > 2 || y < 0 || y > 2)
                continue;
            SliderState next = state;
            std::swap(next[gap], next[x * 3 + y]);
            if (cameFrom.emplace(next, std::pair{state, x * 3 + y}).second)
                open.push(next);
        }
    }
    std::vector<int> clicks;
    for (SliderState state = solved; state != start; state = cameFrom.at(state).first)
        clicks.insert(clicks.begin(), cameFrom.at(state).second);
    return clicks;
}

} // namespace HV50

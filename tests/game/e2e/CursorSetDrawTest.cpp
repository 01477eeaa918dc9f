// The demo's cursors drawn by the cursor set on the game's own display, over the main menu.
#include "core/render/PngCodec.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/app/CCursorSet.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/TMainMenu.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Draws the cursor set above the window tree each frame, as a game window draws it after itself.
class CursorOverlay : public TWindow
{
public:
    explicit CursorOverlay(qlIWindow& owner) : cursors(owner) { SetSize(1024, 768); }
    void OnDraw() override { cursors.Draw(); }

    CCursorSet cursors;
};

bool Near(std::uint32_t pixel, std::uint32_t colour)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((pixel >> shift) & 0xff);
        const int b = static_cast<int>((colour >> shift) & 0xff);
        if (std::abs(a - b) > 8)
            return false;
    }
    return true;
}

TEST(CursorSetDraw, TheCollectCursorAndTheEastArrowShowAtThePointer)
{
    GameRun game;
    std::uint32_t cursorPixel = 0;
    std::uint32_t arrowPixel = 0;
    std::uint32_t awayPixel = 0;
    const int code = game.Run({
        {3,
         []
         {
             TWindowManager& windows = *TWindowManager::Instance();
             TWindow* menu = windows.GetTopModal()->FindChild("menu", -1);
             ASSERT_TRUE(menu && menu->IsKindOf(TMainMenu::ClassId()));
             auto* overlay = new CursorOverlay(*static_cast<TMainMenu*>(menu));
             overlay->cursors.mode = CCursorSet::kCollect;
             overlay->cursors.direction = 2;
             windows.AddOverlayWindow(overlay);
             GetGameApplication()->SetPointerPosition(qlPoint(300, 650));
         }},
        {10,
         [&]
         {
             const GameRun::Picture screen = GameRun::ReadScreen();
             ASSERT_EQ(screen.width, 1024);
             const auto at = [&](int x, int y) { return screen.pixels[static_cast<std::size_t>(y * 1024 + x)]; };
             cursorPixel = at(297, 672);
             arrowPixel = at(306, 650);
             awayPixel = at(360, 700);
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    // The collect cursor's hand below its fingertip at the pointer, the head of the arrow pointing
    // east from the pointer, and the menu's title picture beside them.
    EXPECT_TRUE(Near(cursorPixel, 0xfff0d0a0u)) << std::hex << cursorPixel;
    EXPECT_TRUE(Near(arrowPixel, 0xfff4e0a0u)) << std::hex << arrowPixel;
    // The title picture's own pixel there.
    std::uint8_t* title = nullptr;
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
    ASSERT_TRUE(LoadPng("::assets/pictures/menu_coast.png", title, width, height, alpha));
    std::uint32_t backdrop = 0;
    std::memcpy(&backdrop, title + (700 * width + 360) * 4, 4);
    FreePngPixels(title);
    EXPECT_TRUE(Near(awayPixel, backdrop)) << std::hex << awayPixel << " " << backdrop;
    EXPECT_EQ(game.Log().find("did not load"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

// The hint lamp in the harbour: once the intro and the how-to-play dialog are over, a press of the
// lamp sparkles on something to find, darkens the lamp under the red veil, and 25 s later (of
// the run's fixed clock) the lamp works again.
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHintState.h"
#include "game/adventure/CHints.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlISprite.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

constexpr int kFrameMs = 16;

TWindow* TopFind(const char* name)
{
    TModalWindow* top = TPlatform::GetInstance()->GetWindowManager()->GetTopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

CHiddenObjectGame* Game()
{
    TWindow* window = TopFind("hiddenObjectGame");
    return window && window->IsKindOf(CHiddenObjectGame::ClassId()) ? static_cast<CHiddenObjectGame*>(window)
                                                                    : nullptr;
}

bool LampLit()
{
    TWindow* lamp = TopFind("hintButton");
    return lamp && (lamp->GetFlags() & TWindow::FlagEnabled) != 0;
}

// Pixels over the lamp that the red veil colours.
int RedOverLamp()
{
    TWindow* lamp = TopFind("hintButton");
    const GameRun::Picture screen = GameRun::ReadScreen();
    if (!lamp || screen.pixels.empty())
        return -1;
    int count = 0;
    const TRect rect = lamp->GetRect();
    for (int y = rect.top; y < rect.bottom && y < screen.height; ++y)
        for (int x = rect.left; x < rect.right && x < screen.width; ++x)
        {
            const std::uint32_t p = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
            count += ((p >> 16) & 0xff) > 150 && ((p >> 8) & 0xff) < 110 && (p & 0xff) < 110 ? 1 : 0;
        }
    return count;
}

TEST(HintsTest, TheLampSparklesOnAFindAndLightsAgain25SecondsLater)
{
    GameRun game;
    std::string failure;
    int pressedAt = 0;
    int litAgainAt = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            run.Wait(3);
            run.Do(
                []
                {
                    GameRun::RunLua("CreateNewUser('Ada')");
                    GameRun::ClickOn("newGame");
                });
            if (!run.WaitUntil([] { return Game() != nullptr; }, 200, "the harbour"))
                return;
            run.Wait(30);
            // The intro read to its end.
            for (int page = 0; page < 12; ++page)
            {
                bool open = false;
                run.Do([&] { open = TopFind("Dialogue") != nullptr; });
                if (!open)
                    break;
                run.Do([] { GameRun::ClickOn("convNext"); });
                run.Wait(4);
            }
            if (run.WaitUntil([] { return TopFind("tutorialOk") != nullptr; }, 60, "the how-to-play dialog"))
                run.Do([] { GameRun::ClickOn("tutorialOk"); });
            if (!run.WaitUntil(LampLit, 120, "the lamp lit for a first-time player"))
                return;
            run.Do(
                [&]
                {
                    if (RedOverLamp() > 200)
                        failure += "a lit lamp is veiled\n";
                    GameRun::ClickOn("hintButton");
                });
            pressedAt = run.Frame();
            run.Wait(2);
            run.Do(
                [&]
                {
                    const CHintState* hints = Game()->GetHintState();
                    if (LampLit())
                        failure += "the lamp stays lit after a hint\n";
                    if (!hints || hints->GetHinted().empty() || !hints->GetSparkle()->IsRunning())
                    {
                        failure += "no hint shown\n";
                        return;
                    }
                    qlCPickableObject* target = hints->GetHinted().back();
                    if (target->IsFound() || !target->IsEnabled())
                        failure += "the hint points at nothing to find\n";
                    if (RedOverLamp() < 2000)
                        failure += "no veil over the dark lamp\n";
                });
            if (!run.WaitUntil(LampLit, 1700, "the lamp lit again"))
                return;
            litAgainAt = run.Frame();
            // The veil has shrunk to nothing and is no longer drawn.
            run.Do(
                [&]
                {
                    auto* hints = static_cast<CHints*>(TopFind("Hints"));
                    if (!hints->IsReady() || hints->GetOverlay()->GetDrawSpec()->GetSourceRect().bottom != 0)
                        failure += "the veil stays over the lit lamp\n";
                });
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(failure, "");
    const int rechargeMs = (litAgainAt - pressedAt) * kFrameMs;
    EXPECT_GE(rechargeMs, 25000);
    EXPECT_LE(rechargeMs, 25000 + 4 * kFrameMs);
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

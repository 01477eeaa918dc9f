// The hint lamp in the harbour: once the intro and the how-to-play dialog are over, a press of the
// lamp sparkles on something to find, darkens the lamp under the red veil, and 25 s later (of
// the run's fixed clock) the lamp works again. Back from the crate, the tutorial points at the
// lamp until its text is read; the gull over the bay then sends its trail to the lamp and
// recharges it in 20 s instead of the 25 s after any other find.
#include "core/files/TStringTable.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHintState.h"
#include "game/adventure/CHints.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCTutorialObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlISprite.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/ReferencePicture.h"

#include <algorithm>
#include <cmath>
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

// The brightness (the largest channel) of a screen pixel.
int Brightness(const GameRun::Picture& screen, int x, int y)
{
    const std::uint32_t p = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
    return static_cast<int>(std::max({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff}));
}

// Where the bonus trail's blue-white sparks lie: the mean point and the count of the pixels that
// turned bright and bluish since the screen before.
struct Sparks
{
    int count = 0;
    double x = 0;
    double y = 0;
};

Sparks NewSparks(const GameRun::Picture& before, const GameRun::Picture& now)
{
    Sparks sparks;
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); };
    for (std::size_t at = 0; at < now.pixels.size() && at < before.pixels.size(); ++at)
    {
        const std::uint32_t p = now.pixels[at];
        const bool bluish = channel(p, 0) >= 200 && channel(p, 0) >= channel(p, 16) + 2 && channel(p, 0) >= channel(p, 8);
        if (bluish && channel(p, 0) >= channel(before.pixels[at], 0) + 60)
        {
            ++sparks.count;
            sparks.x += static_cast<double>(at % now.width);
            sparks.y += static_cast<double>(at / now.width);
        }
    }
    if (sparks.count > 0)
    {
        sparks.x /= sparks.count;
        sparks.y /= sparks.count;
    }
    return sparks;
}

// The share of the band's pixels (rows top to bottom) that match the picture within 8 per channel.
double MatchingShare(const GameRun::Picture& screen, const GameRun::Picture& picture, int top, int bottom)
{
    if (screen.width != picture.width || screen.height != picture.height)
        return 0;
    int matching = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < screen.width; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * screen.width + x;
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(static_cast<int>((screen.pixels[at] >> shift) & 0xff) -
                                        static_cast<int>((picture.pixels[at] >> shift) & 0xff)) <= 8;
            matching += near ? 1 : 0;
        }
    return static_cast<double>(matching) / (static_cast<double>(bottom - top) * screen.width);
}

double Distance(double x, double y, double toX, double toY)
{
    return std::hypot(x - toX, y - toY);
}

TEST(HintsTest, TheTutorialPointsAtTheLampAndTheGullShortensItsRecharge)
{
    const std::vector<ManifestLayer> layers = ReadSceneManifest("find/harbour");
    const ManifestLayer* crate = FindLayer(layers, "subH1-crate");
    const ManifestLayer* back = FindLayer(layers, "sub0-back");
    const ManifestLayer* pointer = FindLayer(layers, "tutS-hint-button");
    const ManifestLayer* gull = FindLayer(layers, "BNS-gull");
    ASSERT_TRUE(crate && back && pointer && gull) << "the harbour's manifest lacks a layer";
    GameRun::Picture harbourView;
    ASSERT_TRUE(LoadPicture("assets/find/harbour/split/Background.png", harbourView));
    double skyShown = 0;
    GameRun game;
    std::string failure;
    std::string tutorialTree;
    std::string stepText;
    int darkest = 255;
    int brightest = 0;
    int takenAt = 0;
    int litAgainAt = 0;
    Sparks atTheStart;
    Sparks later;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
            if (!OpenLevel(run, "scripts/levels/harbour.lua"))
                return;
            // The crate's step comes first: into the crate and straight back out.
            if (!run.WaitUntil([] { return TopFind("tutorialDialogue") != nullptr; }, 300, "the crate's step"))
                return;
            run.Do([] { GameRun::ClickOn("tutorialClose"); });
            run.Wait(4);
            run.Do([&] { GameRun::ClickAt(crate->x, crate->y); });
            if (!run.WaitUntil([] { return Game() && Game()->GetSubScene() == 1; }, 60, "the crate"))
                return;
            for (int page = 0; page < 12; ++page)
            {
                run.Wait(10);
                bool open = false;
                run.Do([&] { open = TopFind("convNext") != nullptr; });
                if (!open)
                    break;
                run.Do([] { GameRun::ClickOn("convNext"); });
            }
            run.Do([&] { GameRun::ClickAt(back->x, back->y); });
            if (!run.WaitUntil([] { return Game() && Game()->GetSubScene() == 0; }, 60, "back from the crate"))
                return;
            // The main scene's own picture again, not what the close-up left on the screen: the sky
            // above the gull.
            run.Wait(10);
            run.Do([&] { skyShown = MatchingShare(GameRun::ReadScreen(), harbourView, 0, gull->y - 20); });
            // Idle in the main scene: the lamp's step.
            if (!run.WaitUntil([] { return TopFind("tutorialDialogue") != nullptr; }, 300, "the lamp's step"))
                return;
            run.Wait(2);
            run.Do(
                [&]
                {
                    tutorialTree = GameRun::TopModalTree();
                    stepText = TPlatform::GetInstance()->GetStringTable()->GetString("tutorial-button").c_str();
                    auto* step = dynamic_cast<qlCTutorialObject*>(FindSceneObject("tutS-hint-button"));
                    if (!step || !step->IsEnabled())
                        failure += "the lamp's step is not placed\n";
                    else if (!step->GetHintEffect() || !step->GetHintEffect()->IsRunning())
                        failure += "no sparkle over the lamp\n";
                });
            // The pointer pulses: over 1.6 s it fades out and comes back.
            for (int frame = 0; frame < 110; ++frame)
            {
                run.Do(
                    [&]
                    {
                        const int light = Brightness(GameRun::ReadScreen(), pointer->x, pointer->y);
                        darkest = std::min(darkest, light);
                        brightest = std::max(brightest, light);
                    });
                run.Wait(1);
            }
            // Read, the lamp's step asks for nothing more: it goes with its text, and the lamp
            // works as ever.
            run.Do([] { GameRun::ClickOn("tutorialClose"); });
            run.Wait(4);
            run.Do(
                [&]
                {
                    qlCPickableObject* step = FindSceneObject("tutS-hint-button");
                    if (!step->IsFound() || step->IsEnabled() || TopFind("tutorialDialogue"))
                        failure += "the lamp's step stays after its text was read\n";
                    GameRun::ClickOn("hintButton");
                });
            run.Wait(4);
            run.Do(
                [&]
                {
                    qlIPrefsDB* prefs = GetGameApplication()->GetPrefsDB().get();
                    if (prefs->GetInt("hintTutorial", 0, prefs->GetCurrentUser()) != 1)
                        failure += "the lamp's step is not remembered for the player\n";
                    if (LampLit())
                        failure += "the lamp stays lit after a hint\n";
                });
            // 5 s into the 25 s recharge, the gull.
            run.Wait(300);
            GameRun::Picture before;
            run.Do(
                [&]
                {
                    before = GameRun::ReadScreen();
                    GameRun::ClickAt(gull->x, gull->y);
                });
            takenAt = run.Frame();
            // The first sparks the trail sheds.
            for (int frame = 0; frame < 10 && atTheStart.count == 0; ++frame)
            {
                run.Wait(1);
                run.Do([&] { atTheStart = NewSparks(before, GameRun::ReadScreen()); });
            }
            run.Do(
                [&]
                {
                    if (!FindSceneObject("BNS-gull")->IsFound())
                        failure += "the gull was not taken\n";
                });
            run.Wait(60);
            run.Do(
                [&]
                {
                    later = NewSparks(before, GameRun::ReadScreen());
                    const auto& sprite = FindSceneObject("BNS-gull")->GetSprite();
                    if (sprite && sprite->IsVisible())
                        failure += "the gull is still shown\n";
                });
            if (!run.WaitUntil(LampLit, 1700, "the lamp lit again"))
                return;
            litAgainAt = run.Frame();
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(failure, "");
    EXPECT_GT(skyShown, 0.95);
    EXPECT_FALSE(stepText.empty());
    EXPECT_NE(tutorialTree.find(stepText), std::string::npos) << tutorialTree;
    EXPECT_GT(brightest - darkest, 80) << "the pointer does not pulse";
    // The trail sets off at the gull and flies towards the lamp at (1000, 740).
    EXPECT_GT(atTheStart.count, 0);
    EXPECT_LT(Distance(atTheStart.x, atTheStart.y, gull->x, gull->y), 80);
    EXPECT_GT(later.count, 0);
    EXPECT_LT(Distance(later.x, later.y, 1000, 740), Distance(atTheStart.x, atTheStart.y, 1000, 740) / 2);
    // Any find starts the recharge over; the gull's lasts 20 s instead of 25 s.
    const int rechargeMs = (litAgainAt - takenAt) * kFrameMs;
    EXPECT_GE(rechargeMs, 20000);
    EXPECT_LE(rechargeMs, 20000 + 4 * kFrameMs);
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50

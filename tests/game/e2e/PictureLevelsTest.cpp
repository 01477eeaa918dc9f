// The picture mini-game levels of the demo, played from the main menu to their end: the lamp's
// clockwork (rotation chain), the sea chest (lock and key) and the keeper's photograph (jigsaw).
// Each opens in place of the demo level; the scenario reads where the pieces lie from the
// scene's manifest and plays with the mouse as the display delivers it.
#include "core/render/PngCodec.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CJigsaw.h"
#include "game/minigames/CMemoryGame.h"
#include "game/minigames/CTileRotateChain.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace HV50
{
namespace
{

constexpr int kFrameMs = 16;

std::string ReadAsset(const std::string& file)
{
    std::ifstream in("assets/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A layer of the scene as demogen wrote it: its centre and one opaque pixel, on the screen.
struct ManifestLayer
{
    int centreX = 0;
    int centreY = 0;
    int clickX = 0;
    int clickY = 0;
};

std::map<std::string, ManifestLayer> Manifest(const std::string& level)
{
    std::map<std::string, ManifestLayer> layers;
    std::istringstream lines(ReadAsset("find/" + level + "/manifest.txt"));
    std::string name;
    int subScene = 0;
    ManifestLayer layer;
    while (lines >> name >> subScene >> layer.centreX >> layer.centreY >> layer.clickX >> layer.clickY)
        layers[name] = layer;
    return layers;
}

TModalWindow* TopModal()
{
    return TPlatform::GetInstance()->GetWindowManager()->GetTopModal();
}

template <typename Game> Game* LevelWindow(const char* name)
{
    TModalWindow* top = TopModal();
    return top ? dynamic_cast<Game*>(top->FindChild(name, -1)) : nullptr;
}

CConversationWindow* Conversation()
{
    TModalWindow* top = TopModal();
    return top ? dynamic_cast<CConversationWindow*>(top->FindChild("Dialogue", -1)) : nullptr;
}

qlCPickableObject* Layer(CPickableScene& scene, const std::string& name)
{
    for (const auto& object : scene.GetObjects())
        if (object->GetName() == name.c_str())
            return object.get();
    return nullptr;
}

// New game opens the level; the tutorial note and the intro conversation are read to their end.
template <typename Game> bool OpenLevel(GameRun::Scenario& scenario, const char* name)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    scenario.Do(
        []
        {
            GameRun::RunLua("CreateNewUser('Ada')");
            GameRun::ClickOn("newGame");
        });
    bool there = false;
    for (int wait = 0; wait < 40 && !there; ++wait)
    {
        scenario.Wait(15);
        scenario.Do(
            [&]
            {
                if (GameRun::TopModalName() == "tutorialDialog")
                    GameRun::ClickOn("tutorialOk");
                else if (Conversation())
                    GameRun::ClickOn("convNext");
                else
                    there = LevelWindow<Game>(name) != nullptr;
            });
    }
    scenario.Do([&] { EXPECT_TRUE(there) << name << " is not on the screen:\n" << GameRun::TopModalTree(); });
    return there;
}

// Press, a few moves on the way, release: a drag as the display delivers it.
void Drag(GameRun::Scenario& scenario, int fromX, int fromY, int toX, int toY)
{
    scenario.Do(
        [=]
        {
            GameRun::Mouse(SDL_MOUSEMOTION, fromX, fromY);
            GameRun::Mouse(SDL_MOUSEBUTTONDOWN, fromX, fromY);
        });
    for (int step = 1; step <= 4; ++step)
    {
        scenario.Wait(1);
        scenario.Do(
            [=] {
                GameRun::Mouse(SDL_MOUSEMOTION, fromX + (toX - fromX) * step / 4,
                               fromY + (toY - fromY) * step / 4);
            });
    }
    scenario.Wait(1);
    scenario.Do([=] { GameRun::Mouse(SDL_MOUSEBUTTONUP, toX, toY); });
    scenario.Wait(2);
}

// Waits for the screen after the level (NextScreen) into next, paging the conversation the reward
// screen hands over to; true once the reward screen was seen on the way.
bool RewardThenNextScreen(GameRun::Scenario& scenario, const std::string& level, std::string& next)
{
    bool rewarded = false;
    for (int step = 0; step < 100 && next.empty(); ++step)
    {
        scenario.Wait(5);
        scenario.Do(
            [&]
            {
                next = NextScreen(level);
                rewarded =
                    rewarded || TPlatform::GetInstance()->GetWindowManager()->GetRootWindow()->FindChild(
                                    "rewardScreen", -1) != nullptr;
                if (next.empty() && Conversation())
                    GameRun::ClickOn("convNext");
            });
    }
    return rewarded;
}

TEST(PictureLevels, GearsTurnUprightAndTheOutroFollowsTwoSecondsAfter)
{
    GameRun game;
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/gears.lua"));
    const std::map<std::string, ManifestLayer> manifest = Manifest("gears");
    int solvedFrame = 0;
    int outroFrame = 0;
    int outros = 0;
    bool solved = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CTileRotateChain>(scenario, "gears"))
                return;
            // Linked: each click also turns the next gear back, so gears 1 to 3 are set in order
            // and the last follows.
            for (int n = 1; n <= 3; ++n)
            {
                const std::string name = "pick-gear" + std::to_string(n);
                const ManifestLayer at = manifest.at(name);
                for (int click = 0; click < 8; ++click)
                {
                    float rotation = 0.0f;
                    scenario.Do(
                        [&]
                        { rotation = Layer(*LevelWindow<CTileRotateChain>("gears"), name)->GetRotation(); });
                    if (std::fabs(rotation) <= CTileRotateChain::kRadiansPerDegree)
                        break;
                    scenario.Do(
                        [&]
                        {
                            GameRun::Mouse(SDL_MOUSEMOTION, at.clickX, at.clickY);
                            GameRun::Mouse(SDL_MOUSEBUTTONDOWN, at.clickX, at.clickY);
                            GameRun::Mouse(SDL_MOUSEBUTTONUP, at.clickX, at.clickY);
                        });
                    scenario.Wait(450 / kFrameMs + 2);
                }
            }
            // A wait ends at the first boundary its condition holds at.
            solved = scenario.WaitUntil(
                []
                {
                    CTileRotateChain* chain = LevelWindow<CTileRotateChain>("gears");
                    return chain && chain->GetSolvedTime() != 0;
                },
                60, "the solved chain");
            solvedFrame = scenario.Frame();
            scenario.WaitUntil([] { return Conversation() != nullptr; }, 300, "the outro conversation");
            outroFrame = scenario.Frame();
            scenario.Do(
                [&]
                {
                    if (Conversation() && Conversation()->GetConversationName() == "gears")
                        ++outros;
                });
            scenario.Wait(20);
            scenario.Do([&] { GameRun::ClickOn("convNext"); });
            scenario.WaitUntil([&] { return !(next = NextScreen("gears")).empty(); }, 200, "the next level");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(solved);
    EXPECT_EQ(outros, 1);
    EXPECT_GT((outroFrame - solvedFrame) * kFrameMs, 2000);
    EXPECT_EQ(next, "hall");
}

TEST(PictureLevels, ChestKeysOpenTheirLocksInOrderAfterOneWrongDrop)
{
    GameRun game;
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/chest.lua"));
    const std::map<std::string, ManifestLayer> manifest = Manifest("chest");
    bool keysHomeAfterFail = false;
    std::vector<std::size_t> animations;
    bool allUnlocked = false;
    bool rewarded = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CMemoryGame>(scenario, "chest"))
                return;
            const auto drop = [&](int key, int lock)
            {
                const ManifestLayer from = manifest.at("pick-key" + std::to_string(key));
                const ManifestLayer to = manifest.at("req-lock" + std::to_string(lock));
                Drag(scenario, from.centreX, from.centreY, to.centreX, to.centreY);
            };
            drop(2, 2);
            scenario.Do(
                [&]
                {
                    CMemoryGame* chest = LevelWindow<CMemoryGame>("chest");
                    keysHomeAfterFail = chest->GetNextNumber() == 1;
                    for (int n = 1; n <= 3; ++n)
                        keysHomeAfterFail =
                            keysHomeAfterFail &&
                            Layer(*chest, "pick-key" + std::to_string(n))->IsAtStartPosition();
                });
            for (int n = 1; n <= 3; ++n)
            {
                drop(n, n);
                // The level stays while the last unlock animation plays.
                scenario.Do(
                    [&]
                    {
                        CMemoryGame* chest = LevelWindow<CMemoryGame>("chest");
                        ASSERT_NE(chest, nullptr) << "the chest ended before key " << n << "'s unlock";
                        animations.push_back(chest->GetUnlockAnimCount());
                        allUnlocked = chest->AllUnlocked();
                    });
                scenario.Wait(30);
            }
            rewarded = RewardThenNextScreen(scenario, "chest", next);
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(next, "workshop");
    EXPECT_TRUE(keysHomeAfterFail);
    EXPECT_EQ(animations, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_TRUE(allUnlocked);
    EXPECT_TRUE(rewarded);
}

// The channels of a BGRA word.
int Channel(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xffu);
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

TEST(PictureLevels, PhotoPiecesGoHomeUprightAndTheWholePictureShows)
{
    GameRun game;
    game.Replace("scripts/levels/harbour.lua", ReadAsset("scripts/levels/photo.lua"));
    const std::map<std::string, ManifestLayer> manifest = Manifest("photo");
    std::uint8_t* source = nullptr;
    std::uint32_t sourceWidth = 0, sourceHeight = 0;
    bool alpha = false;
    ASSERT_TRUE(LoadPng("::assets/find/photo/keeper.png", source, sourceWidth, sourceHeight, alpha));
    const auto sourceAt = [&](int x, int y)
    {
        const std::uint8_t* p = source + (static_cast<std::size_t>(y) * sourceWidth + x) * 4;
        return 0xff000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
               (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    };
    // The photograph's top-left corner on the screen: piece 1's home.
    const int left = manifest.at("pick-piece1").centreX - 90;
    const int top = manifest.at("pick-piece1").centreY - 120;
    int greyBefore = 0;
    int colourAfter = 0;
    int matching = 0;
    int samples = 0;
    bool rewarded = false;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel<CJigsaw>(scenario, "photo"))
                return;
            for (int n = 1; n <= 6; ++n)
            {
                // Scattered pieces overlap in the tray: the top-most unplaced one is taken next.
                std::string name;
                qlV3d at;
                qlV3d home;
                scenario.Do(
                    [&]
                    {
                        qlCPickableObject* piece = nullptr;
                        for (const auto& object : LevelWindow<CJigsaw>("photo")->GetObjects())
                            if (CJigsaw::IsPiece(*object) && !object->IsFound())
                                piece = object.get();
                        name = piece->GetName().c_str();
                        at = piece->GetSpritePosition();
                        home = piece->GetStartPosition();
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        const std::uint32_t shown =
                            screen.pixels[static_cast<std::size_t>(at.y) * screen.width +
                                          static_cast<int>(at.x)];
                        const std::uint32_t full =
                            sourceAt(static_cast<int>(home.x) - left, static_cast<int>(home.y) - top);
                        greyBefore += Near(shown, full, 12) ? 0 : 1;
                    });
                const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
                const int hx = static_cast<int>(home.x), hy = static_cast<int>(home.y);
                scenario.Do(
                    [=]
                    {
                        GameRun::Mouse(SDL_MOUSEMOTION, x, y);
                        GameRun::Mouse(SDL_MOUSEBUTTONDOWN, x, y);
                    });
                scenario.Wait(1);
                scenario.Do([=] { GameRun::Mouse(SDL_MOUSEMOTION, hx, hy); });
                scenario.Wait(1);
                for (int turn = 0; turn < 4; ++turn)
                {
                    float rotation = 0.0f;
                    scenario.Do([&]
                                { rotation = Layer(*LevelWindow<CJigsaw>("photo"), name)->GetRotation(); });
                    if (rotation == 0.0f)
                        break;
                    scenario.Do(
                        [=]
                        {
                            GameRun::Mouse(SDL_MOUSEBUTTONDOWN, hx, hy, SDL_BUTTON_RIGHT);
                            GameRun::Mouse(SDL_MOUSEBUTTONUP, hx, hy, SDL_BUTTON_RIGHT);
                        });
                    scenario.Wait(1);
                }
                scenario.Do([=] { GameRun::Mouse(SDL_MOUSEBUTTONUP, hx, hy); });
                // Past the burst of sparks where the piece lands (under a second), before the
                // reward screen two seconds after the last piece.
                scenario.Wait(90);
                scenario.Do(
                    [&]
                    {
                        const GameRun::Picture screen = GameRun::ReadScreen();
                        const std::uint32_t shown =
                            screen.pixels[static_cast<std::size_t>(hy) * screen.width + hx];
                        colourAfter += Near(shown, sourceAt(hx - left, hy - top), 12) ? 1 : 0;
                    });
            }
            scenario.Wait(3);
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    for (std::uint32_t y = 4; y < sourceHeight; y += 9)
                        for (std::uint32_t x = 4; x < sourceWidth; x += 9)
                        {
                            ++samples;
                            const std::uint32_t shown =
                                screen.pixels[static_cast<std::size_t>(top + y) * screen.width + left + x];
                            matching +=
                                Near(shown, sourceAt(static_cast<int>(x), static_cast<int>(y)), 12) ? 1 : 0;
                        }
                });
            rewarded = RewardThenNextScreen(scenario, "photo", next);
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    FreePngPixels(source);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(greyBefore, 6) << "scattered pieces are grey";
    EXPECT_EQ(colourAfter, 6) << "placed pieces show their full colour";
    EXPECT_GT(matching, samples * 95 / 100) << matching << " of " << samples;
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(next, "lamproom");
}

} // namespace
} // namespace HV50

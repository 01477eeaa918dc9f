// Every drawn pixel of every object a player can find or use answers a click on it, in each
// hidden-object scene and close-up of the game: the game's own hit test, asked at each pixel its
// picture draws on the screen, meets that object first. Only what is drawn over it excepted: a
// pixel that an opaque pixel of a layer above it hides is the other layer's.
#include "core/render/TTexture.h"
#include "core/sprite/TSprite.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/SceneObjectKinds.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/CPlayerProgress.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/HallActTwoPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace HV50
{
namespace
{

// An object's picture as the scene draws it: its pixels and where they lie on the screen.
struct DrawnPicture
{
    std::vector<std::uint32_t> pixels;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    std::uint32_t AlphaAt(int x, int y) const
    {
        const int px = x - left;
        const int py = y - top;
        if (px < 0 || py < 0 || px >= width || py >= height)
            return 0;
        return pixels[static_cast<std::size_t>(py) * width + px] >> 24;
    }
};

// The picture of an object placed in the scene, or nothing for an object that is not.
std::optional<DrawnPicture> PlacedPicture(qlCPickableObject& object)
{
    const std::shared_ptr<qlISprite> sprite = object.GetSprite();
    const std::shared_ptr<qlITexture> texture = object.GetSpriteTexture();
    if (!sprite || !texture || !sprite->IsVisible() || !sprite->GetEngineSprite() ||
        !sprite->GetEngineSprite()->GetParent())
        return std::nullopt;
    const std::shared_ptr<TTexture>& engine = texture->GetEngineTexture();
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!engine || !engine->Lock(pixels, pitch, TTexture::LockReadOnly))
        return std::nullopt;
    DrawnPicture picture;
    const qlRect rect = sprite->GetRect();
    picture.left = rect.left;
    picture.top = rect.top;
    picture.width = static_cast<int>(engine->GetWidth());
    picture.height = static_cast<int>(engine->GetHeight());
    for (int y = 0; y < picture.height; ++y)
        picture.pixels.insert(picture.pixels.end(), pixels + static_cast<std::size_t>(y) * pitch,
                              pixels + static_cast<std::size_t>(y) * pitch + picture.width);
    engine->Unlock();
    return picture;
}

// For each object to find or use on the screen now: the drawn pixels that a click misses, as
// "name: missed of drawn (first at x,y)" lines; empty when every one answers.
std::string MissedPixels(CHiddenObjectGame& scene, int& objectsTried)
{
    std::string missed;
    auto& objects = scene.GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        qlCPickableObject& object = *objects[i];
        if (!object.IsEnabled() || object.IsFound() || !object.IsFindable() || IsTutorialObject(object))
            continue;
        const std::optional<DrawnPicture> picture = PlacedPicture(object);
        if (!picture)
            continue;
        std::vector<DrawnPicture> above;
        for (std::size_t j = i + 1; j < objects.size(); ++j)
            if (std::optional<DrawnPicture> cover = PlacedPicture(*objects[j]))
                above.push_back(std::move(*cover));
        ++objectsTried;
        int drawn = 0;
        int misses = 0;
        std::string first;
        for (int y = picture->top; y < picture->top + picture->height; ++y)
            for (int x = picture->left; x < picture->left + picture->width; ++x)
            {
                if (picture->AlphaAt(x, y) == 0 ||
                    std::any_of(above.begin(), above.end(),
                                [&](const DrawnPicture& cover) { return cover.AlphaAt(x, y) == 0xff; }))
                    continue;
                ++drawn;
                if (ObjectHitAt(scene, x, y) == &object)
                    continue;
                if (misses++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        if (misses > 0)
            missed += std::string(object.GetName().c_str()) + " in " + std::to_string(scene.GetSubScene()) + ": " +
                      std::to_string(misses) + " of " + std::to_string(drawn) + " (first at " + first + ")\n";
    }
    return missed;
}

// A hidden-object level opened as the player's saved progress has it, and the sub-scenes of it
// looked at: its main scene and its close-ups.
struct Visit
{
    const char* level;
    const char* progress; // the player's saved progress of the level, or null for a new one
    std::vector<int> subScenes;
};

std::ostream& operator<<(std::ostream& out, const Visit& visit)
{
    return out << visit.level << (visit.progress ? " (act 2)" : "");
}

class HotSpots : public ::testing::TestWithParam<Visit>
{
};

TEST_P(HotSpots, EveryDrawnPixelOfAnObjectToFindAnswersAClick)
{
    const Visit& visit = GetParam();
    const std::string level = visit.level;
    GameRun game;
    std::string missed;
    int objectsTried = 0;
    int screens = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
                return;
            run.Do(
                [&]
                {
                    GameRun::RunLua("CreateNewUser('Ada')");
                    CGameApplication* app = GetGameApplication();
                    if (visit.progress)
                        app->GetProgress().levels[level.c_str()] = visit.progress;
                    app->SaveProgress();
                    GameRun::RunLua("StartGame('scripts/levels/" + level + ".lua')");
                });
            if (!EnterTheLevel(run) ||
                !run.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && RunningScene(); }, 60, level) ||
                !run.Wait(40))
                return;
            for (const int subScene : visit.subScenes)
            {
                run.Do([&] { RunningScene()->GoToSubScene(subScene); });
                if (!run.WaitUntil([&] { return RunningScene() && RunningScene()->GetSubScene() == subScene; }, 60,
                                   level + " sub-scene " + std::to_string(subScene)) ||
                    !PageConversation(run))
                    return;
                run.Wait(10);
                run.Do([&] { missed += MissedPixels(*RunningScene(), objectsTried); });
                ++screens;
            }
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(screens, static_cast<int>(visit.subScenes.size())) << "not every scene and close-up was looked at";
    // Eight things in each close-up, and the fittings of the main scene.
    EXPECT_GE(objectsTried, 8 * static_cast<int>(visit.subScenes.size() - 1) + 1);
    EXPECT_EQ(missed, "");
}

INSTANTIATE_TEST_SUITE_P(HiddenObjectLevels, HotSpots,
                         ::testing::Values(Visit{"harbour", nullptr, {0, 1, 2}}, Visit{"hall", nullptr, {0, 1, 2}},
                                           Visit{"hall", kHallActOneDone, {0, 3}}, Visit{"workshop", nullptr, {0, 1}},
                                           Visit{"lamproom", nullptr, {0, 1}}),
                         [](const ::testing::TestParamInfo<Visit>& info)
                         { return std::string(info.param.level) + (info.param.progress ? "ActTwo" : ""); });

} // namespace
} // namespace HV50

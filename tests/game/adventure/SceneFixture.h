#pragma once

#include "game/adventure/CPickableScene.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace HV50
{

// A scene window without the window: the level "castle", a hidden-object game unless told
// otherwise, and the next level it is given.
class TestScene : public CPickableScene
{
public:
    TString GetSceneLevelName() override { return "castle"; }
    bool IsHiddenObjectGame() override { return hiddenObject; }
    void SetActNextLevel(const TString& level) override { nextLevel = level; }
    void SaveSubSceneDialogues(TString& progress) override { progress += dialogues; }
    void PlaySoundEffect(const TString& name) override { sounds.emplace_back(name.c_str()); }
    void ShowMainBackground(const std::shared_ptr<qlITexture>& texture) override { mainBackground = texture; }
    void RebuildScene() override
    {
        ReloadScene(false, false, false);
        SetRebuilding(false);
    }

    bool hiddenObject = true;
    TString nextLevel;
    TString dialogues;
    std::vector<std::string> sounds;
    // What the picture window beneath the scene was last given to show.
    std::shared_ptr<qlITexture> mainBackground;
};

// The framework fakes, an application object over their preferences, and a scene loaded from a
// split picture whose layers the test names bottom first.
class SceneFixture : public ::testing::Test
{
protected:
    SceneFixture() { CreateGameApplication(); }
    ~SceneFixture() override { DestroyGameApplication(); }

    void LoadLayers(std::initializer_list<const char*> layerNames)
    {
        std::string coords;
        int x = 10;
        for (const char* name : layerNames)
        {
            coords += std::string(name) + ".png, " + std::to_string(x) + ", 20\n";
            x += 10;
        }
        (*fakes.factory.files)["find/castle/split/coords.txt"] = coords;
        scene.SetPictureName("", "castle");
        scene.LoadSceneLayers();
    }

    // The first object of that name (after its act segment).
    qlCPickableObject& Object(const char* name, int skip = 0)
    {
        for (const auto& object : scene.GetObjects())
        {
            if (object->GetName() == name && skip-- == 0)
            {
                return *object;
            }
        }
        ADD_FAILURE() << "no object " << name;
        return *scene.GetObjects().front();
    }

    bool InSceneSprite(qlCPickableObject& object)
    {
        auto* root = dynamic_cast<FakeSprite*>(scene.GetSceneSprite().get());
        for (const auto& child : root->children)
        {
            if (child == object.GetSprite())
            {
                return true;
            }
        }
        return false;
    }

    TString& StoredText() { return GetGameApplication()->GetProgress().levels["castle"]; }

    ScopedFrameworkFakes fakes;
    TestScene scene;
};

} // namespace HV50

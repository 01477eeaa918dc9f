#include "game/adventure/CPickableObjectGame.h"
#include "tests/game/adventure/HudFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

// A scene window that notes, as its children are made, whether it took the scene for new.
class VisitProbe : public CPickableObjectGame
{
public:
    static TWindow* Create() { return new VisitProbe(); }
    void PostChildrenInit(qlIWindowStyle* style) override
    {
        Seen().push_back(IsFirstVisit());
        CPickableObjectGame::PostChildrenInit(style);
    }
    void RebuildScene() override { SetRebuilding(false); }

    static std::vector<bool>& Seen()
    {
        static std::vector<bool> seen;
        return seen;
    }
};

using SceneWindowInitTest = HudFixture;

TEST_F(SceneWindowInitTest, TheFirstVisitIsKnownOnceTheLevelKeysAreRead)
{
    VisitProbe::Seen().clear();
    (*m_factory.files)["find/castle/split/coords.txt"] = "Background.png, 512, 384\npick-cup.png, 100, 100\n";
    m_windows->RegisterWindowType("VisitProbe", &VisitProbe::Create);
    LevelAssets("levelName = 'castle'", "VisitProbe");
    RunFile("scripts/level.lua");

    // The main scene of the first act, recorded as a visit in the level's progress.
    m_scene->SetPictureName("", "castle");
    m_scene->LoadSceneLayers();
    m_scene->EnterSubScene(0);
    m_scene->SaveProgress();
    RunFile("scripts/level.lua");

    EXPECT_EQ(VisitProbe::Seen(), (std::vector<bool>{true, false}));
}

} // namespace
} // namespace HV50

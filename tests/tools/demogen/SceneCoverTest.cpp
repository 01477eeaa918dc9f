#include "tools/demogen/SceneCover.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCPickableObject.h"
#include "tests/tools/demogen/SceneRecipeText.h"
#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/UnitFigures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace HV50
{
namespace
{

LayerPixels DrawLayers(const SceneRecipe& recipe)
{
    LayerPixels pixels(recipe.layers.size());
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        EXPECT_TRUE(DrawDemoShape(layer.shape, layer.width, layer.height, layer.fill, layer.edge, pixels[i]));
    }
    return pixels;
}

// The alpha of layer i at the canvas point.
std::uint32_t AlphaAt(const SceneRecipe& recipe, const LayerPixels& pixels, std::size_t i, int x, int y)
{
    const SceneLayerRecipe& layer = recipe.layers[i];
    return pixels[i][static_cast<std::size_t>(y - layer.y) * layer.width + (x - layer.x)] >> 24;
}

std::uint32_t PixelAt(const SceneRecipe& recipe, const LayerPixels& pixels, std::size_t i, int x, int y)
{
    const SceneLayerRecipe& layer = recipe.layers[i];
    return pixels[i][static_cast<std::size_t>(y - layer.y) * layer.width + (x - layer.x)];
}

// A box to find, half under a plain layer shown with it, and under a see-through shadow.
TEST(SceneCoverTest, AnObjectKeepsOnlyWhatShowsOfItUnderTheLayersAbove)
{
    const SceneRecipe recipe = ParseSplitScene("layer pick-bell 10 10 20 20 box 101010 202020\n"
                                               "layer act1-pick-cup 40 10 20 20 box 101010 202020\n"
                                               "layer straw 20 0 10 64 box 303030 404040\n"
                                               "layer shadow 0 40 30 20 shadow 000000 000000\n"
                                               "layer act2-rag 40 10 10 20 box 303030 404040\n"
                                               "layer act1-rag 50 10 10 20 box 303030 404040\n");
    LayerPixels pixels = DrawLayers(recipe);
    const LayerPixels drawn = pixels;
    SettleSceneCover(recipe, pixels);
    EXPECT_EQ(AlphaAt(recipe, pixels, 1, 15, 15), 0xffu) << "the bell's uncovered half";
    EXPECT_EQ(AlphaAt(recipe, pixels, 1, 25, 15), 0u) << "under the straw";
    EXPECT_EQ(AlphaAt(recipe, pixels, 2, 45, 15), 0xffu) << "an act2 rag never lies on an act1 cup";
    EXPECT_EQ(AlphaAt(recipe, pixels, 2, 55, 15), 0u) << "under the act1 rag";
    for (std::size_t i : {3u, 4u, 5u, 6u})
        EXPECT_EQ(pixels[i], drawn[i]) << "plain layers stay as drawn: " << recipe.layers[i].name;

    EXPECT_EQ(JoinedErrors(LintHiddenObjects(recipe, drawn, WhatShows(recipe, pixels))), "");
    const SceneRecipe buried = ParseSplitScene("layer pick-bell 10 10 30 20 box 101010 202020\n"
                                               "layer straw 10 10 21 20 box 303030 404040\n");
    pixels = DrawLayers(buried);
    SettleSceneCover(buried, pixels);
    EXPECT_NE(JoinedErrors(LintHiddenObjects(buried, DrawLayers(buried), WhatShows(buried, pixels)))
                  .find("t.scene:4: pick-bell: only 30%"),
              std::string::npos);
}

// A coin seen through a net is clicked through the net's strands, while a board over it hides
// what lies under it from clicks; both hide it from the eye.
TEST(SceneCoverTest, ThinStrandsAboveAnObjectDoNotHideItFromClicks)
{
    const SceneRecipe recipe = ParseSplitScene("layer pick-coin 0 0 40 40 box 101010 202020\n"
                                               "layer net 0 0 40 40 net 303030 404040\n"
                                               "layer pick-bell 44 0 20 40 box 101010 202020\n"
                                               "layer boards 44 0 20 20 box 505050 606060\n");
    LayerPixels pixels = DrawLayers(recipe);
    SettleSceneCover(recipe, pixels);
    const LayerPixels shown = WhatShows(recipe, pixels);
    int strands = 0;
    int clickableUnderStrands = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (AlphaAt(recipe, pixels, 2, x, y) == 0xff)
            {
                ++strands;
                clickableUnderStrands += AlphaAt(recipe, pixels, 1, x, y) == 0xff ? 1 : 0;
                EXPECT_EQ(AlphaAt(recipe, shown, 1, x, y), 0u) << "a strand shows over the coin at " << x << "," << y;
            }
    EXPECT_GT(strands, 100);
    EXPECT_EQ(clickableUnderStrands, strands);
    EXPECT_EQ(AlphaAt(recipe, pixels, 3, 54, 10), 0u) << "under the middle of the boards";
    EXPECT_EQ(AlphaAt(recipe, pixels, 3, 54, 30), 0xffu) << "below the boards";
}

// What waits under a mask for its clearing does not show through the mask's see-through pixels,
// while the rest of the scene does; an opaque mask stays as drawn.
TEST(SceneCoverTest, AMaskHidesThePlainLayersWaitingUnderIt)
{
    const SceneRecipe recipe = ParseSplitScene("layer pick-bell 40 40 10 10 box 505050 606060\n"
                                               "layer rigged 0 0 20 20 box 707070 808080\n"
                                               "layer pre-rope-pulley 0 0 30 30 ring 000000 c0c0c0\n"
                                               "layer mmask-crate 30 30 30 30 box 909090 a0a0a0\n");
    LayerPixels pixels = DrawLayers(recipe);
    const LayerPixels drawn = pixels;
    SettleSceneCover(recipe, pixels);
    // The ring's corner lies over the rigged layer: the background shows there now, opaque.
    EXPECT_EQ(PixelAt(recipe, pixels, 3, 1, 1), PixelAt(recipe, pixels, 0, 1, 1));
    // Its corner beyond the rigged layer, and the bell below the crate, stay as they were.
    EXPECT_EQ(AlphaAt(recipe, pixels, 3, 28, 1), 0u);
    EXPECT_EQ(pixels[4], drawn[4]);
    EXPECT_EQ(pixels[2], drawn[2]);
}

// An object waiting under a mask shows nothing of itself before the mask goes: its edge past
// the mask is named, unless a plain layer above covers it; one beside the mask, or one the mask
// is a small fitting on, is no concern.
TEST(SceneCoverTest, AnObjectWaitingUnderAMaskDoesNotPeekPastIt)
{
    struct Case
    {
        const char* scene;
        const char* errors;
    };
    for (const Case c : {
             Case{"layer inv-frame 10 10 20 20 box 101010 202020\n"
                  "layer mmask-crate 0 0 40 40 box 303030 404040\n",
                  ""},
             Case{"layer inv-frame 10 30 20 20 box 101010 202020\n"
                  "layer mmask-crate 0 0 40 40 box 303030 404040\n",
                  "t.scene:4: inv-frame: 200 of its pixels show past mmask-crate before it goes\n"},
             Case{"layer inv-frame 10 30 20 20 box 101010 202020\n"
                  "layer boards 0 40 60 20 box 505050 606060\n"
                  "layer mmask-crate 0 0 40 40 box 303030 404040\n",
                  ""},
             Case{"layer inv-frame 50 0 20 20 box 101010 202020\n"
                  "layer mmask-crate 0 0 40 40 box 303030 404040\n",
                  ""},
             Case{"layer inv-cabinet 0 0 60 60 box 101010 202020\n"
                  "layer pre-oilcan-hinge 10 10 10 10 box 303030 404040\n",
                  ""},
             Case{"layer act2-inv-frame 10 30 20 20 box 101010 202020\n"
                  "layer act1-mmask-crate 0 0 40 40 box 303030 404040\n",
                  ""},
         })
    {
        const SceneRecipe recipe = ParseSplitScene(c.scene);
        LayerPixels pixels = DrawLayers(recipe);
        SettleSceneCover(recipe, pixels);
        EXPECT_EQ(JoinedErrors(LintPeekingUnderMasks(recipe, WhatShows(recipe, pixels))), c.errors) << c.scene;
    }
}

// Every object to find in the demo's hidden-object close-ups and scenes lies partly under what
// the player searches through, and shows enough of itself to be found.
TEST(SceneCoverTest, TheDemosObjectsToFindArePartlyCovered)
{
    for (const char* scene : {"harbour", "hall", "workshop", "lamproom"})
    {
        std::ifstream in(std::filesystem::path(HV50_DEMO_FOLDER) / "scenes" / (std::string(scene) + ".scene"));
        SceneRecipe recipe;
        std::vector<std::string> errors;
        ASSERT_TRUE(ParseSceneRecipe(in, scene, recipe, errors)) << JoinedErrors(errors);
        LayerPixels pixels = DrawLayers(recipe);
        const LayerPixels drawn = pixels;
        SettleSceneCover(recipe, pixels);
        pixels = WhatShows(recipe, pixels);
        EXPECT_EQ(JoinedErrors(LintHiddenObjects(recipe, drawn, pixels)), "");
        EXPECT_EQ(JoinedErrors(LintPeekingUnderMasks(recipe, pixels)), "");
        int findable = 0;
        for (std::size_t i = 0; i < recipe.layers.size(); ++i)
        {
            const SceneLayerRecipe& layer = recipe.layers[i];
            const auto object = CreateSceneObject(TString(layer.name.c_str()), nullptr, 0);
            // The ways into a close-up and its masks are fittings of the scene, not things to find.
            if (!object || !object->IsFindable() || layer.name.find("sub") != std::string::npos ||
                layer.name.find("pre-") != std::string::npos)
                continue;
            ++findable;
            const auto before = std::count_if(drawn[i].begin(), drawn[i].end(), figures::IsPainted);
            const auto after = std::count_if(pixels[i].begin(), pixels[i].end(), figures::IsPainted);
            EXPECT_LT(after, before * 95 / 100) << scene << ": " << layer.name << " at line " << layer.line
                                                << " lies in plain view";
        }
        EXPECT_GT(findable, 0) << scene;
    }
}

} // namespace
} // namespace HV50

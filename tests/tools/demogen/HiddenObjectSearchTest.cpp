// The demo's hidden-object close-ups ask for a search: besides the things on the list each holds
// decoys (things of the kinds a player finds in the demo, none of them on this list), and listed
// things sit beside a shape of their own colour and size.
#include "game/adventure/SceneObjectFactory.h"
#include "tests/tools/demogen/SceneRecipeText.h"
#include "tools/demogen/LayeredScenes.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace HV50
{
namespace
{

constexpr const char* kScenes[] = {"harbour", "hall", "workshop", "lamproom"};

SceneRecipe ReadDemoScene(const std::string& scene)
{
    std::ifstream in(std::filesystem::path(HV50_DEMO_FOLDER) / "scenes" / (scene + ".scene"));
    SceneRecipe recipe;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseSceneRecipe(in, scene, recipe, errors)) << JoinedErrors(errors);
    return recipe;
}

bool IsListed(const SceneLayerRecipe& layer)
{
    return layer.name.find("pick-") != std::string::npos;
}

bool IsPlain(const SceneLayerRecipe& layer)
{
    return FindSceneObjectKind(TString(layer.name.c_str())) == nullptr &&
           layer.name.find("Background") == std::string::npos;
}

// The shapes of everything a player finds or picks up anywhere in the demo.
std::set<std::string> FindableShapes()
{
    std::set<std::string> shapes;
    for (const char* scene : kScenes)
        for (const SceneLayerRecipe& layer : ReadDemoScene(scene).layers)
            if (IsListed(layer) || layer.name.find("inv-") != std::string::npos)
                shapes.insert(layer.shape);
    return shapes;
}

int ColourDistance(std::uint32_t a, std::uint32_t b)
{
    int distance = 0;
    for (int shift : {0, 8, 16})
        distance += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return distance;
}

// A plain layer near the object, of nearly its fill colour and of about its size.
bool HasLookalike(const SceneLayerRecipe& object, const std::vector<const SceneLayerRecipe*>& plain)
{
    const double area = static_cast<double>(object.width) * object.height;
    for (const SceneLayerRecipe* other : plain)
    {
        const double ratio = static_cast<double>(other->width) * other->height / area;
        const double apart = std::hypot((other->x + other->width / 2) - (object.x + object.width / 2),
                                        (other->y + other->height / 2) - (object.y + object.height / 2));
        if (ColourDistance(other->fill, object.fill) <= 48 && ratio > 0.5 && ratio < 2.0 && apart < 220.0)
            return true;
    }
    return false;
}

TEST(HiddenObjectSearchTest, EachCloseUpHoldsDecoysAndListedThingsAmongTheirLookalikes)
{
    const std::set<std::string> findable = FindableShapes();
    int closeUps = 0;
    for (const char* scene : kScenes)
    {
        const SceneRecipe recipe = ReadDemoScene(scene);
        const std::vector<int> subScenes = LayerSubScenes(recipe);
        std::map<int, std::vector<const SceneLayerRecipe*>> listed, plain;
        for (std::size_t i = 0; i < recipe.layers.size(); ++i)
        {
            if (IsListed(recipe.layers[i]))
                listed[subScenes[i]].push_back(&recipe.layers[i]);
            else if (IsPlain(recipe.layers[i]))
                plain[subScenes[i]].push_back(&recipe.layers[i]);
        }
        for (const auto& [subScene, objects] : listed)
        {
            SCOPED_TRACE(std::string(scene) + " close-up " + std::to_string(subScene));
            ++closeUps;
            std::set<std::string> listedShapes;
            for (const SceneLayerRecipe* object : objects)
                listedShapes.insert(object->shape);
            int decoys = 0;
            for (const SceneLayerRecipe* layer : plain[subScene])
            {
                // A decoy never wears a listed thing's outline: each listed thing is the only one of its
                // kind.
                EXPECT_EQ(listedShapes.count(layer->shape), 0u) << layer->name << " at line " << layer->line;
                decoys += findable.count(layer->shape) != 0 ? 1 : 0;
            }
            EXPECT_GE(decoys, 12);
            int amongLookalikes = 0;
            for (const SceneLayerRecipe* object : objects)
                amongLookalikes += HasLookalike(*object, plain[subScene]) ? 1 : 0;
            EXPECT_GE(amongLookalikes * 2, static_cast<int>(objects.size()))
                << "half the list sits among lookalikes";
        }
    }
    EXPECT_EQ(closeUps, 7);
}

} // namespace
} // namespace HV50

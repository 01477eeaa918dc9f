#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// A layered scene picture as the demo describes it. One description file per scene ("*.scene"):
//
//   picture find/flags/flags.psd psd      the picture's asset path and its form: psd or split
//   canvas 1024 768
//   layer Background 0 0 1024 768 box 87b8e0 5a6e7a
//   layer pick-img1a 100 40 96 128 cross d02020 ffffff
//
// Layers come bottom first: name, the left and top of the layer on the canvas (either may be
// negative), width, height, and a shape with its two colours (tools/demogen/DemoShapes.h); "#"
// starts a comment. The psd form is one layered Photoshop file, composite first; the split form
// writes one PNG per layer into split/ beside the picture, with coords.txt listing them. Both
// write manifest.txt beside the picture: per layer its name, sub-scene, centre and one opaque
// pixel of it on the canvas, for tests that click it.
struct SceneLayerRecipe
{
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string shape;
    std::uint32_t fill = 0;
    std::uint32_t edge = 0;
    int line = 0;
};

struct SceneRecipe
{
    std::string source;
    std::string picture;
    bool photoshop = true;
    int width = 0;
    int height = 0;
    std::vector<SceneLayerRecipe> layers;
};

// Errors name the source and line.
bool ParseSceneRecipe(std::istream& in, const std::string& source, SceneRecipe& recipe,
                      std::vector<std::string>& errors);
// The mistakes a scene picture must not hold: what the game would read otherwise than the
// layer's name says.
std::vector<std::string> LintScene(const SceneRecipe& recipe);
// Writes the picture in the recipe's form (or the other one when asked) below the asset folder.
bool WriteScene(const SceneRecipe& recipe, const std::string& assetFolder, bool photoshop,
                std::vector<std::string>& errors);
// The sub-scene the game gives each layer: a layer naming "Background" after the first starts the next.
std::vector<int> LayerSubScenes(const SceneRecipe& recipe);
// Every "*.scene" of the folder, linted and written. Returns the exit code.
int MakeLayeredScenes(const std::string& descriptionFolder, const std::string& assetFolder);

} // namespace HV50

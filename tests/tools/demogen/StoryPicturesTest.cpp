// The demo's scenes against the story they tell: each piece of furniture that opens a close-up is
// a picture of its own, what was searched in one act still stands open in the next, the storm
// stays outside the hall, and the workshop's crate is one size on the floor and on the pulley.
#include "game/adventure/SceneObjectFactory.h"
#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/LayeredScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

namespace HV50
{
namespace
{

// A failed expectation here records the failure and carries on, so the callers go on with whatever
// the parser left in the recipe.
SceneRecipe ReadScene(const std::string& scene)
{
    std::ifstream in(std::filesystem::path(HV50_DEMO_FOLDER) / "scenes" / (scene + ".scene"));
    SceneRecipe recipe;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseSceneRecipe(in, scene, recipe, errors)) << scene;
    return recipe;
}

// The leading act segment ("act2"), empty for a layer of every act.
std::string ActOf(const std::string& name)
{
    // "act2-storm" gives "act2", a bare "act2" gives itself because substr runs to the end when
    // there is no hyphen, and "action" gives nothing as its fourth character is no digit. The
    // length is tested before name[3] is read, and the cast keeps isdigit defined for negative
    // chars.
    return name.rfind("act", 0) == 0 && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3]))
               ? name.substr(0, name.find('-'))
               : std::string();
}

bool IsCloseUpOpener(const SceneLayerRecipe& layer)
{
    // The kind is looked up by the layer's name alone; null means the name belongs to no kind, so
    // it is tested before className is read.
    const SceneObjectKind* kind = FindSceneObjectKind(TString(layer.name.c_str()));
    return kind && std::string(kind->className) == "qlCHOGObject";
}

bool SameRectangle(const SceneLayerRecipe& a, const SceneLayerRecipe& b)
{
    return std::tie(a.x, a.y, a.width, a.height) == std::tie(b.x, b.y, b.width, b.height);
}

// The names are left out on purpose: the same picture carries a different act segment in each act.
bool SamePicture(const SceneLayerRecipe& a, const SceneLayerRecipe& b)
{
    return SameRectangle(a, b) && std::tie(a.shape, a.fill, a.edge) == std::tie(b.shape, b.fill, b.edge);
}

std::vector<std::uint32_t> Draw(const SceneLayerRecipe& layer)
{
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(DrawDemoShape(layer.shape, layer.width, layer.height, layer.fill, layer.edge, pixels)) << layer.name;
    return pixels;
}

// The first match in file order. The pointer leads into the recipe's own layers, so the recipe
// must be held in a variable that outlives it.
const SceneLayerRecipe* FindLayer(const SceneRecipe& recipe, const std::string& name)
{
    for (const SceneLayerRecipe& layer : recipe.layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

const char* const kSceneNames[] = {"harbour", "hall", "workshop", "lamproom"};

TEST(StoryPictures, EveryCloseUpOpensFromFurnitureOfItsOwnShape)
{
    // One set serves all four scenes, so a shape used in the hall may not return in the workshop
    // either; insert reports false for a shape already there.
    std::set<std::string> shapes;
    int openers = 0;
    for (const char* scene : kSceneNames)
        for (const SceneLayerRecipe& layer : ReadScene(scene).layers)
            if (IsCloseUpOpener(layer))
            {
                ++openers;
                EXPECT_TRUE(shapes.insert(layer.shape).second)
                    << scene << ": " << layer.name << " is drawn as another piece of furniture (" << layer.shape << ")";
            }
    // Without a lower bound the test would pass when no layer is recognised as an opener.
    EXPECT_GE(openers, 6);
}

// The plain picture under a close-up's opener in its rectangle and act, shown once it is searched;
// null for none.
const SceneLayerRecipe* OpenedPicture(const SceneRecipe& recipe, std::size_t opener)
{
    const SceneLayerRecipe& piece = recipe.layers[opener];
    // Only layers listed before the opener are tried, and the earliest match wins.
    for (std::size_t i = 0; i < opener; ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        if (SameRectangle(layer, piece) && ActOf(layer.name) == ActOf(piece.name) &&
            !FindSceneObjectKind(TString(layer.name.c_str())))
            return &layer;
    }
    return nullptr;
}

TEST(StoryPictures, FurnitureSearchedInOneActStillStandsOpenInTheNext)
{
    int checked = 0;
    for (const char* scene : kSceneNames)
    {
        const SceneRecipe recipe = ReadScene(scene);
        // One entry per layer, in the order of recipe.layers, so both are read with the same
        // index.
        const std::vector<int> subScenes = LayerSubScenes(recipe);
        std::set<std::string> acts;
        for (const SceneLayerRecipe& layer : recipe.layers)
            if (!ActOf(layer.name).empty())
                acts.insert(ActOf(layer.name));
        for (std::size_t opener = 0; opener < recipe.layers.size(); ++opener)
        {
            const SceneLayerRecipe* searched = IsCloseUpOpener(recipe.layers[opener]) ? OpenedPicture(recipe, opener)
                                                                                       : nullptr;
            // A picture without an act segment belongs to every act, so there is no later act to
            // compare it with.
            if (!searched || ActOf(searched->name).empty())
                continue;
            const SceneLayerRecipe& opened = *searched;
            const std::string act = ActOf(opened.name);
            ++checked;
            for (const std::string& later : acts)
            {
                // Acts compare as text, "act1" before "act2", which follows their order while the
                // numbers have one digit.
                if (later <= act)
                    continue;
                const bool standsOpen = std::any_of(
                    recipe.layers.begin(), recipe.layers.end(),
                    [&](const SceneLayerRecipe& layer)
                    {
                        // The index comes from the layer's address within the vector, so the
                        // lambda must take the layer by reference; a copy would lie elsewhere.
                        const std::size_t i = static_cast<std::size_t>(&layer - recipe.layers.data());
                        return subScenes[i] == subScenes[opener] && ActOf(layer.name) == later &&
                               SamePicture(layer, opened);
                    });
                EXPECT_TRUE(standsOpen) << scene << ": " << opened.name << " is not open in " << later;
                // An open picture is not enough: an opener in the same rectangle in the later act
                // would offer the searched piece again.
                const bool drawnOver = std::any_of(recipe.layers.begin(), recipe.layers.end(),
                                                   [&](const SceneLayerRecipe& layer)
                                                   {
                                                       return ActOf(layer.name) == later && IsCloseUpOpener(layer) &&
                                                              SameRectangle(layer, opened);
                                                   });
                EXPECT_FALSE(drawnOver) << scene << ": in " << later << " another piece stands where "
                                        << opened.name << " was searched";
            }
        }
    }
    EXPECT_GE(checked, 2) << "the hall's pantry cupboard and storm locker";
}

TEST(StoryPictures, TheStormBeatsOnTheHallsWindowNotInsideIt)
{
    const SceneRecipe hall = ReadScene("hall");
    const SceneLayerRecipe* gloom = FindLayer(hall, "act2-storm");
    const SceneLayerRecipe* rain = FindLayer(hall, "act2-rain");
    // Stops the test here, since both pointers are dereferenced below.
    ASSERT_TRUE(gloom && rain);
    const std::vector<std::uint32_t> veil = Draw(*gloom);
    // Every pixel must equal the first, which also lets the next check read the alpha of the whole
    // veil from that one pixel.
    EXPECT_EQ(std::count(veil.begin(), veil.end(), veil.front()), static_cast<long>(veil.size()))
        << "streaks over the room's walls";
    EXPECT_LT(veil.front() >> 24, 0x80u) << "the gloom hides the room";
    // The rain fills the round window's glass and nothing round it.
    const std::vector<std::uint32_t> pane = Draw(*rain);
    const auto alphaAt = [&](int x, int y) { return pane[static_cast<std::size_t>(y) * rain->width + x] >> 24; };
    EXPECT_EQ(alphaAt(0, 0), 0u);
    EXPECT_EQ(alphaAt(rain->width - 1, rain->height - 1), 0u);
    // In a picture 100 wide and high this point is 25 from the centre each way, about 35 in all,
    // well inside a circle of radius 50, while the corners are about 71 away.
    EXPECT_EQ(alphaAt(rain->width / 4, rain->height / 4), 0xffu);
    EXPECT_EQ(alphaAt(rain->width / 2, rain->height / 2), 0u) << "the window's own bars show through";
    // Clear pixels count as a colour too, so flat glass with clear surroundings would give only
    // two.
    std::set<std::uint32_t> colours(pane.begin(), pane.end());
    EXPECT_GT(colours.size(), 3u) << "no rain on the glass";
}

TEST(StoryPictures, TheWorkshopsCrateIsOneSizeStandingAndHoisted)
{
    const SceneRecipe workshop = ReadScene("workshop");
    const SceneLayerRecipe* standing = FindLayer(workshop, "mmask-crate");
    const SceneLayerRecipe* hoisted = FindLayer(workshop, "aloft");
    const SceneLayerRecipe* frame = FindLayer(workshop, "inv-lens-glass-frame");
    ASSERT_TRUE(standing && hoisted && frame);
    const std::vector<std::uint32_t> pixels = Draw(*standing);
    // The bounds start inside out, so the first opaque pixel sets all four. If none is found, a
    // picture 80 wide gives -1 - 80 + 1 = -80, which matches no real width. Pixels that are only
    // partly opaque do not count towards the crate's size.
    int left = standing->width, top = standing->height, right = -1, bottom = -1;
    for (int y = 0; y < standing->height; ++y)
        for (int x = 0; x < standing->width; ++x)
            if (pixels[static_cast<std::size_t>(y) * standing->width + x] >> 24 == 0xff)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both bounds are inclusive, hence the one added: columns 10 to 69 make 60.
    EXPECT_EQ(right - left + 1, hoisted->width);
    EXPECT_EQ(bottom - top + 1, hoisted->height);
    // It stands on the lens frame, which lies wholly under it.
    EXPECT_LE(standing->x + left, frame->x);
    // The bounds are offsets within the picture, so its scene position is added. The frame's last
    // column is one less than x plus width: 139 for a frame 40 wide at 100.
    EXPECT_GE(standing->x + right, frame->x + frame->width - 1);
    EXPECT_LE(standing->y + top, frame->y);
    EXPECT_GE(standing->y + bottom, frame->y + frame->height - 1);
}

} // namespace
} // namespace HV50

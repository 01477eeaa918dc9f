/*
 * Writes one small scene recipe to disk in two forms, split picture files and a single Photoshop
 * file, and checks that the scene loader makes the same objects from both. WriteForm passes the
 * written files to the fake file layer and loads the scene; Objects then reduces the result to
 * comparable values. Object i is matched with recipe layer i, so the tests depend on loading
 * keeping the order of the recipe. Further tests look at the decoded pixels and labels, at a file
 * cut short and at pictures in other formats.
 */
#include "game/adventure/PhotoshopLayers.h"
#include "game/adventure/qlCActionObject.h"
#include "tests/game/adventure/SceneFixture.h"
#include "tests/game/framework/kit/FakeTexture.h"
#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/LayeredScenes.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <unistd.h>

namespace HV50
{
namespace
{

// A scene in both forms: a main scene with an opener of each kind and a hot spot, a plain and a
// hidden-object sub-scene, act2 layers and a layer hanging off the left edge.
constexpr char kTestScene[] = R"(
picture find/test/test.psd psd
canvas 320 240
layer Background       0   0 320 240 box      87b8e0 5a7f9e
layer sub0-main        4   4  16  16 box      ffffff 000000
layer hot-bell       -10  40 101  30 disc     f0d020 806010
layer sub1-door      200  20  40  80 box      7a5230 4a3018
layer subH2-desk     250 150  50  40 box      a07040 503020
layer act2-pick-cup   60 180  20  20 ring     f0f0f0 2070d0
layer Background       0   0 320 240 stripes  406080 204060
layer sub0-back      280 200  30  30 disc     d02020 ffffff
layer req-lock        40  40  30  30 quarters 101010 f0f0f0
layer Background       0   0 320 240 bands    2040c0 f0d020
layer subH2-back     280 200  30  30 disc     d02020 ffffff
layer pick-a          20  20  24  24 cross    d02020 ffffff
layer pick-a         100  20  24  24 cross    d02020 ffffff
layer act2-req-key   160  90  24  24 halves   f0d020 d02020
)";

class LayeredSceneLoadTest : public SceneFixture
{
protected:
    // Uses EXPECT because ASSERT needs a function that returns void and does not compile in a
    // constructor. The lint check keeps mistakes in the recipe from looking like errors of the
    // loader.
    LayeredSceneLoadTest()
    {
        std::istringstream in(kTestScene);
        std::vector<std::string> errors;
        EXPECT_TRUE(ParseSceneRecipe(in, "test.scene", recipe, errors));
        EXPECT_EQ(LintScene(recipe), std::vector<std::string>{});
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("layered-" + std::to_string(::getpid()));
    }
    ~LayeredSceneLoadTest() override { std::filesystem::remove_all(folder); }

    // Writes the form and hands its files to the fake file layer under their asset names.
    void WriteForm(bool photoshop)
    {
        // One test writes both forms in turn. Without emptying the folder and the fake file layer,
        // the second load could find files of the first form and the comparison would prove
        // nothing.
        std::filesystem::remove_all(folder);
        std::vector<std::string> errors;
        ASSERT_TRUE(WriteScene(recipe, folder.string(), photoshop, errors));
        fakes.factory.files->clear();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            if (!entry.is_regular_file())
                continue;
            // Binary mode keeps the picture bytes unchanged on platforms that translate line ends.
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            (*fakes.factory.files)[std::filesystem::relative(entry.path(), folder).string()] = bytes.str();
        }
        // The objects of the previous form have to go before loading, or the second result could
        // hold both sets.
        scene.GetObjects().clear();
        scene.SetPictureName("find/test/test.psd", "test");
        scene.LoadSceneLayers();
    }

    // What the two forms must agree on. The kind takes part in the comparison but is not printed,
    // since a type name from typeid is hard to read.
    struct Seen
    {
        std::string name;
        std::string kind;
        int subScene;
        float x;
        float y;
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& seen, std::ostream* out)
        {
            *out << seen.name << " " << seen.subScene << " (" << seen.x << ", " << seen.y << ")";
        }
    };
    std::vector<Seen> Objects()
    {
        std::vector<Seen> seen;
        for (const auto& object : scene.GetObjects())
        {
            // typeid on the dereferenced object gives the class it was created as, so a hot spot
            // and a plain object differ here even though the list holds both.
            seen.push_back({object->GetName().c_str(), typeid(*object).name(), object->GetSubScene(),
                            object->GetSpritePosition().x, object->GetSpritePosition().y});
        }
        return seen;
    }

    SceneRecipe recipe;
    std::filesystem::path folder;
};

TEST_F(LayeredSceneLoadTest, BothFormsGiveTheSameObjects)
{
    WriteForm(false);
    const std::vector<Seen> split = Objects();
    WriteForm(true);
    const std::vector<Seen> photoshop = Objects();
    // Each of the 14 recipe layers gives an object, including the repeated Background and the two
    // layers called pick-a: equal names are not merged.
    ASSERT_EQ(photoshop.size(), recipe.layers.size());
    EXPECT_EQ(split, photoshop);
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    for (std::size_t i = 0; i < photoshop.size(); ++i)
    {
        EXPECT_EQ(photoshop[i].subScene, subScenes[i]) << i;
    }
    // Layer 4 is subH2-desk, whose prefix makes it an opener of the hidden-object kind. Layer 5 is
    // act2-pick-cup, which keeps its name without the act prefix.
    EXPECT_EQ(photoshop[4].kind, typeid(qlCHOGObject).name());
    EXPECT_EQ(photoshop[5].name, "pick-cup");
    // 101 pixels wide from x -10: the halving rounds down, the offset keeps its sign.
    EXPECT_EQ(photoshop[2].x, 40.0f);
    // Positions are centres: 40 + 30 / 2 = 55 down, and -10 + 50 = 40 across.
    EXPECT_EQ(photoshop[2].y, 55.0f);
}

TEST_F(LayeredSceneLoadTest, PhotoshopLayersCarryTheirPixels)
{
    WriteForm(true);
    const auto& objects = scene.GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        // The cast reaches the fake texture because the pixels can be read there. Null would mean
        // that the object has no texture or one of another type.
        auto* texture = dynamic_cast<FakeTexture*>(objects[i]->GetSpriteTexture().get());
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->GetWidth(), layer.width);
        ASSERT_EQ(texture->GetHeight(), layer.height);
        // The corner and the centre as the recipe draws them.
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(layer.shape, layer.width, layer.height, layer.fill, layer.edge, pixels));
        // Pixels are stored row by row, so the centre of the 101 by 30 bell is at 15 * 101 + 50 =
        // 1565. A wrong row width would show there, while the corner would still match.
        for (const std::size_t at : {std::size_t{0}, static_cast<std::size_t>(layer.height / 2 * layer.width + layer.width / 2)})
        {
            EXPECT_EQ(texture->pixels[at], pixels[at]) << layer.name << " pixel " << at;
        }
    }
}

TEST_F(LayeredSceneLoadTest, TheReaderDecodesLabelsAndSignedOffsets)
{
    WriteForm(true);
    std::vector<std::uint8_t> bytes;
    const std::string& psd = (*fakes.factory.files)["find/test/test.psd"];
    bytes.assign(psd.begin(), psd.end());
    const std::vector<PhotoshopLayer> layers = DecodePhotoshopLayers(bytes, "test");
    ASSERT_EQ(layers.size(), recipe.layers.size());
    // The decoder passes the label on whole and the offset as the layer's corner. Splitting off
    // prefixes and moving to the centre happen later, in the scene loader.
    EXPECT_STREQ(layers[2].label.c_str(), "hot-bell");
    EXPECT_EQ(layers[2].x, -10);
    EXPECT_EQ(layers[2].pageWidth, 101u);
    EXPECT_EQ(layers[2].columns, 101u);
    // A cut-off picture is no picture.
    bytes.resize(bytes.size() / 3);
    // The result is empty rather than a list of the layers that came before the cut.
    EXPECT_TRUE(DecodePhotoshopLayers(bytes, "test").empty());
}

TEST(PhotoshopLayersTest, OnlyThePhotoshopReaderSeesTheBytes)
{
    // Labelled pictures of other kinds under the scene picture's name: each would give a layer
    // to a reader that goes by the bytes.
    for (const char* format : {"MIFF", "PNG", "TIFF"})
    {
        SCOPED_TRACE(format);
        Magick::InitializeMagick(nullptr);
        Magick::Image image(Magick::Geometry(4, 4), Magick::Color("red"));
        image.label("pick-cup");
        // Sets the format that write encodes into the blob, so the bytes really are MIFF, PNG or
        // TIFF, whatever name is passed to the decoder.
        image.magick(format);
        Magick::Blob blob;
        image.write(&blob);
        const auto* data = static_cast<const std::uint8_t*>(blob.data());
        // The name ends in .psd while the content does not match it. The decoder must give no
        // layers, although the picture carries a label that would make a valid object name.
        EXPECT_TRUE(DecodePhotoshopLayers(std::vector<std::uint8_t>(data, data + blob.length()), "renamed.psd")
                        .empty());
    }
}

} // namespace
} // namespace HV50

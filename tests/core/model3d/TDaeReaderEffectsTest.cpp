/*
 * Feeds small COLLADA documents, assembled as strings, to the DAE reader and checks the effects,
 * materials and images it makes of them. The string builders write samplers and effects, while the
 * fixture saves real PNG files under the asset folder and fetches effects by id. Where a texture
 * is expected, the picture is saved first, then the document is read, and then the reader is
 * queried. Three tests share one library text, and the other two build their own documents from
 * tables of cases.
 */
#include "core/model3d/TDaeReader.h"
#include "core/render/PngCodec.h"
#include "core/render/TextureGetters.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The source is fixed to the sid "surface", so a sampler leads to an image only where a surface
// parameter of that sid is defined. The body holds the filter and wrap elements and may be empty.
std::string Sampler(const std::string& sid, const std::string& body)
{
    return "<newparam sid=\"" + sid + "\"><sampler2D><source>surface</source>" + body +
           "</sampler2D></newparam>";
}

// Params stand beside the technique inside the profile, so an effect with empty params can still
// name a sampler that its own profile does not define.
std::string Effect(const std::string& id, const std::string& params, const std::string& technique)
{
    return "<effect id=\"" + id + "\"><profile_COMMON>" + params + "<technique sid=\"common\">" + technique +
           "</technique></profile_COMMON></effect>";
}

// The effect "pointed" defines no parameters and uses "s-point" from "textured", so its checks
// show that a sampler can be found across effects. "s-none" is defined nowhere, "nothing" is an
// image without a path, and "lost" points at an effect that does not exist.
const std::string kLibraries =
    "<library_images><image id=\"wall\"><init_from>C:\\art\\wall.png</init_from></image>"
    "<image id=\"plain\"><init_from>plain.png</init_from></image><image id=\"nothing\"/></library_images>"
    "<library_effects>" +
    Effect("textured",
           "<newparam sid=\"surface\"><surface type=\"2D\"><init_from>wall</init_from></surface></newparam>" +
               Sampler("s-linear", "<wrap_s>CLAMP</wrap_s><magfilter>LINEAR_MIPMAP_LINEAR</magfilter>") +
               Sampler("s-point",
                       "<wrap_s>MIRROR</wrap_s><wrap_t>BORDER</wrap_t><magfilter>NEAREST</magfilter>"),
           "<lambert><diffuse><texture texture=\"s-linear\" texcoord=\"uv\"/></diffuse></lambert>") +
    Effect("pointed", "", "<phong><diffuse><texture texture=\"s-point\"/></diffuse></phong>") +
    Effect("undefined", "", "<lambert><diffuse><texture texture=\"s-none\"/></diffuse></lambert>") +
    Effect(
        "flat", "",
        "<constant><emission><color>0.1 0.2 0.3 1</color></emission><ambient><color>1 1 1</color></ambient>"
        "</constant>") +
    Effect("shiny", "",
           "<blinn><diffuse><color>0.5 0.5 0.5 1</color></diffuse><specular><color>1 1 1 1</color></specular>"
           "<shininess><float>20</float></shininess></blinn>") +
    "</library_effects><library_materials>"
    "<material id=\"m1\"><instance_effect url=\"#shiny\"/></material>"
    "<material id=\"m2\"><instance_effect url=\"#shiny\"/></material>"
    "<material id=\"lost\"><instance_effect url=\"#missing\"/></material>"
    "</library_materials>";

class TDaeReaderEffectsTest : public DaeReaderTest
{
protected:
    // A picture the texture loader reads, as an asset. (A texture that fails to load leaves its
    // effect untextured as soon as the loader thread gets to it.)
    void WritePicture(const std::string& relative)
    {
        // Four equal opaque RGBA pixels, one byte a channel: 2 * 2 * 4 = 16 bytes, matching the
        // size and bit depth passed to SavePng.
        const std::uint8_t pixels[2 * 2 * 4] = {0x80, 0x40, 0x20, 0xFF, 0x80, 0x40, 0x20, 0xFF,
                                                0x80, 0x40, 0x20, 0xFF, 0x80, 0x40, 0x20, 0xFF};
        const std::filesystem::path file = m_folder.Path() / "assets" / relative;
        std::filesystem::create_directories(file.parent_path());
        // A failed assertion returns from this helper alone: the index is then not rebuilt, but
        // the calling test runs on.
        ASSERT_TRUE(SavePng(("::" + file.string()).c_str(), pixels, 2, 2, 8));
        // Comes after the save, so that the index is built with the new picture already on disk.
        BuildFileIndex();
    }

    // Takes the id of an effect or of a material. The expectation on the return value also holds
    // for ids that lead to no effect, such as "lost" and "unknown" below, so callers must test the
    // pointer itself.
    std::shared_ptr<T3dEffect> EffectOf(const char* id)
    {
        std::shared_ptr<T3dEffect> effect;
        EXPECT_TRUE(m_reader->GetMaterialEffect(id, effect));
        return effect;
    }
};

TEST_F(TDaeReaderEffectsTest, SamplersGiveTheTextureItsFilterAndAddressModes)
{
    // With Read's default document name the texture folder is models/textures, so the picture has
    // to lie there before the document is read.
    WritePicture("models/textures/wall.png");
    Read(DaeDocument(kLibraries));
    EXPECT_EQ(m_reader->GetTextureFolder(), TString("models/textures"));

    const auto textured = EffectOf("textured");
    ASSERT_TRUE(textured);
    // LINEAR_MIPMAP_LINEAR gives filter 1 and CLAMP gives 0 for U. The sampler has no wrap_t, so V
    // gets 1, the same value as WRAP.
    EXPECT_EQ(textured->GetTextureFilter(), 1);
    EXPECT_EQ(textured->GetAddressModeU(), 0);
    EXPECT_EQ(textured->GetAddressModeV(), 1);
    EXPECT_EQ(textured->GetCullMode(), 1);
    // The diffuse element holds a texture and no colour. Red and alpha are expected to be 1 each,
    // hence the sum of 2.
    EXPECT_FLOAT_EQ(textured->GetMaterial().diffuse.r + textured->GetMaterial().diffuse.a, 2.0f);
    EXPECT_EQ(textured->GetShadeMode(), 2);
    // The surface names the image: the sampler's texture is the image's.
    EXPECT_TRUE(m_reader->FindImage("wall"));
    // The check before this one rules out a null image, since two null pointers would also compare
    // equal.
    EXPECT_EQ(textured->GetTexture(), m_reader->FindImage("wall"));

    const auto pointed = EffectOf("pointed");
    ASSERT_TRUE(pointed);
    // These values come from "s-point": NEAREST gives 0, MIRROR gives 2 for U and BORDER gives 0
    // for V.
    EXPECT_EQ(pointed->GetTextureFilter(), 0);
    EXPECT_EQ(pointed->GetAddressModeU(), 2);
    EXPECT_EQ(pointed->GetAddressModeV(), 0);

    // A sampler no parameter defined: no texture, -1 everywhere.
    const auto undefined = EffectOf("undefined");
    ASSERT_TRUE(undefined);
    EXPECT_FALSE(undefined->GetTexture());
    EXPECT_EQ(undefined->GetTextureFilter(), -1);
    EXPECT_EQ(undefined->GetAddressModeU(), -1);
    EXPECT_EQ(undefined->GetAddressModeV(), -1);
    // An undefined sampler does not count as a failed read.
    EXPECT_TRUE(m_reader->Succeeded());
}

TEST_F(TDaeReaderEffectsTest, FilterAndWrapTables)
{
    // The names are case-sensitive: "nearest" is not recognised and gets 1, as an empty element
    // does. Of the mipmap names, just NEAREST_MIPMAP_NEAREST gives 0.
    const std::pair<const char*, int> filters[] = {
        {"NONE", 0},
        {"NEAREST", 0},
        {"LINEAR", 1},
        {"NEAREST_MIPMAP_NEAREST", 0},
        {"LINEAR_MIPMAP_NEAREST", 1},
        {"NEAREST_MIPMAP_LINEAR", 1},
        {"LINEAR_MIPMAP_LINEAR", 1},
        {"nearest", 1},
        {"", 1},
    };
    // An unrecognised or empty name falls back to 1, the value of WRAP, while BORDER and NONE
    // share 0 with CLAMP.
    const std::pair<const char*, int> wraps[] = {
        {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0}, {"NONE", 0}, {"clamp", 1}, {"", 1},
    };
    // All cases go into one document, with effects f0 to f8 and w0 to w6. Each defines its sampler
    // under the same sid "s", so the checks also show that an effect uses its own definition: f0
    // gives 0 and f2 still gives 1. No surface or image exists here, and the sampler settings are
    // expected all the same.
    std::string effects;
    for (std::size_t i = 0; i < std::size(filters); ++i)
        effects += Effect("f" + std::to_string(i),
                          Sampler("s", std::string("<magfilter>") + filters[i].first + "</magfilter>"),
                          "<lambert><diffuse><texture texture=\"s\"/></diffuse></lambert>");
    for (std::size_t i = 0; i < std::size(wraps); ++i)
        effects += Effect("w" + std::to_string(i),
                          Sampler("s", std::string("<wrap_s>") + wraps[i].first + "</wrap_s><wrap_t>" +
                                           wraps[i].first + "</wrap_t>"),
                          "<lambert><diffuse><texture texture=\"s\"/></diffuse></lambert>");
    Read(DaeDocument("<library_effects>" + effects + "</library_effects>"));
    for (std::size_t i = 0; i < std::size(filters); ++i)
    {
        const auto effect = EffectOf(("f" + std::to_string(i)).c_str());
        ASSERT_TRUE(effect) << i;
        EXPECT_EQ(effect->GetTextureFilter(), filters[i].second) << filters[i].first;
    }
    for (std::size_t i = 0; i < std::size(wraps); ++i)
    {
        // The same word was written to wrap_s and wrap_t, so one expected value serves both
        // directions.
        const auto effect = EffectOf(("w" + std::to_string(i)).c_str());
        ASSERT_TRUE(effect) << i;
        EXPECT_EQ(effect->GetAddressModeU(), wraps[i].second) << wraps[i].first;
        EXPECT_EQ(effect->GetAddressModeV(), wraps[i].second) << wraps[i].first;
    }
}

TEST_F(TDaeReaderEffectsTest, ShadingAndMaterials)
{
    Read(DaeDocument(kLibraries));
    const auto flat = EffectOf("flat");
    ASSERT_TRUE(flat);
    // A constant technique gives shade mode 1; the blinn one below gives 2, like the lambert one
    // in the first test.
    EXPECT_EQ(flat->GetShadeMode(), 1);
    EXPECT_FLOAT_EQ(flat->GetMaterial().emissive.b, 0.3f);
    // Three numbers: alpha 0.
    EXPECT_FLOAT_EQ(flat->GetMaterial().ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(flat->GetMaterial().ambient.a, 0.0f);
    // "flat" has no diffuse element, and its diffuse red is 0. A textured diffuse gets white
    // instead.
    EXPECT_FLOAT_EQ(flat->GetMaterial().diffuse.r, 0.0f);

    const auto shiny = EffectOf("shiny");
    ASSERT_TRUE(shiny);
    EXPECT_EQ(shiny->GetShadeMode(), 2);
    EXPECT_FLOAT_EQ(shiny->GetMaterial().power, 20.0f);
    EXPECT_FLOAT_EQ(shiny->GetMaterial().diffuse.g, 0.5f);
    EXPECT_FALSE(shiny->GetTexture());

    // Materials share their effect; one naming a missing effect has none.
    EXPECT_EQ(EffectOf("m1"), shiny);
    EXPECT_EQ(EffectOf("m2"), shiny);
    // The material "lost" exists but its effect does not, while "unknown" is neither a material
    // nor an effect. Both leave the pointer null.
    EXPECT_FALSE(EffectOf("lost"));
    EXPECT_FALSE(EffectOf("unknown"));
}

TEST_F(TDaeReaderEffectsTest, ImagesComeFromTheTextureFolder)
{
    // The image file exists in the texture folder beside the document: its texture is the one
    // the texture system knows under that path.
    WritePicture("textures/plain.png");
    WritePicture("textures/wall.png");
    // The second argument changes where textures are looked for: the folder is now "textures"
    // instead of "models/textures".
    Read(DaeDocument(kLibraries), "scene");
    EXPECT_EQ(m_reader->GetTextureFolder(), TString("textures"));
    std::shared_ptr<T3dEffect> unused;
    // The effect it returns is not examined; "m1" leads to "shiny", which has no texture. The
    // checks that follow concern the images.
    m_reader->GetMaterialEffect("m1", unused);
    ASSERT_TRUE(m_reader->FindImage("plain"));
    EXPECT_EQ(m_reader->FindImage("plain"), FindTexture("textures/plain.png"));
    // A Windows path keeps only its file name.
    EXPECT_EQ(m_reader->FindImage("wall"), FindTexture("textures/wall.png"));
    // This image element has no init_from, so there is no path to load a texture from.
    EXPECT_FALSE(m_reader->FindImage("nothing"));
}

// A picture that is not there, or of a kind the engine does not read, gives the textured
// material no texture: it keeps its own colour and the log names the picture.
TEST_F(TDaeReaderEffectsTest, AMissingOrUnreadablePictureLeavesTheMaterialItsOwnColour)
{
    // The file exists and is indexed like any other, but its content is plain text, so this case
    // differs from a picture that is absent.
    WriteBytes("models/textures/skin.tga", "a picture of a kind the engine does not read");
    WritePicture("models/textures/wood.png");
    struct TCase
    {
        const char* file;
        // Whether the effect should end up with a texture. The log line is expected in exactly the
        // opposite cases.
        bool textured;
    };
    // The last case is the control: the same document with a readable picture must give a texture
    // and no log line.
    const TCase cases[] = {{"gone.png", false}, {"skin.tga", false}, {"wood.png", true}};
    for (const TCase& c : cases)
    {
        const std::string library =
            std::string("<library_images><image id=\"pic\"><init_from>") + c.file +
            "</init_from></image></library_images><library_effects>" +
            Effect("textured",
                   "<newparam sid=\"surface\"><surface type=\"2D\"><init_from>pic</init_from></surface>"
                   "</newparam>" +
                       Sampler("s", ""),
                   "<phong><diffuse><texture texture=\"s\"/></diffuse></phong>") +
            "</library_effects>";
        Read(DaeDocument(library));
        const auto effect = EffectOf("textured");
        ASSERT_TRUE(effect) << c.file;
        EXPECT_EQ(effect->GetTexture() != nullptr, c.textured) << c.file;
        // White in all three cases, since the diffuse element names a texture and gives no colour.
        // Losing the picture must not change it.
        EXPECT_EQ(effect->GetMaterial().diffuse, TColor(1, 1, 1, 1)) << c.file;
        // An unreadable file is reported in the same words as an absent one. The line contains the
        // file name, so a line logged for an earlier case cannot satisfy the check of a later one.
        const std::string line = std::string("the picture models/textures/") + c.file + " of image pic is missing";
        EXPECT_EQ(Logged(line), !c.textured) << c.file;
        // A lost picture costs the material its texture but does not make the read fail.
        EXPECT_TRUE(m_reader->Succeeded()) << c.file;
    }
}

} // namespace
} // namespace HV50

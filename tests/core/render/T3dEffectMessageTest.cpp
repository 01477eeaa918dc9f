/*
 * Exercises the path between 3D effects and their protobuf messages. The round-trip tests set
 * values on one effect, save it into a message, load that into a fresh effect and compare the
 * getters. The remaining tests work on texture names: first the name check itself, compared with
 * what path resolution makes of each name, then loading through the effect factory with matching
 * pictures registered. Folder roots, effect creators and the asset lookup are shared state, so the
 * tests set them up before loading.
 */
#include "core/assets/TAssetManager.h"
#include "core/files/VirtualPaths.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/SceneTextureName.h"
#include "core/render/TTexture.h"
#include "core/render/ThreeDEffectCreators.h"
#include "core/render/TInkingEffect.h"
#include "core/render/TToonShadingEffect.h"
#include "tests/core/render/LogCapture.h"
#include "tests/core/render/NamedTexture.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace HV50
{
namespace
{

// Each colour gets the level in different channels (diffuse red, ambient green, specular blue,
// emissive red and green), so a save or load that mixes up two of them fails the comparison.
TMaterial MaterialOf(float level)
{
    TMaterial material;
    material.diffuse = TColor(level, 0, 0, 1);
    material.ambient = TColor(0, level, 0, 1);
    material.specular = TColor(0, 0, level, 1);
    material.emissive = TColor(level, level, 0, 1);
    material.power = 8;
    return material;
}

TEST(T3dEffectMessageTest, ShadeModesMapBothWays)
{
    // A valid message value is the mode plus one, so 2 gives 1 and 3 gives 2. The values 1, 0 and
    // the out-of-range 9 all read as -1.
    const std::pair<std::int32_t, std::int32_t> loads[] = {{1, -1}, {2, 1}, {3, 2}, {0, -1}, {9, -1}};
    for (const auto& [message, mode] : loads)
        EXPECT_EQ(ShadeModeFromMessage(message), mode) << message;
    // Mode -1 survives a round trip as -1, 1, -1. Mode 3 has no message value and is saved as 1,
    // so it would come back as -1.
    const std::pair<std::int32_t, std::int32_t> saves[] = {{-1, 1}, {1, 2}, {2, 3}, {3, 1}};
    for (const auto& [mode, message] : saves)
        EXPECT_EQ(ShadeModeToMessage(mode), message) << mode;
}

TEST(T3dEffectMessageTest, A3dEffectRoundTripsAndMissingPartsReadAsDefaults)
{
    // Colours travel as 8-bit channels: values on the 1/255 grid survive exactly.
    const float level = 51.0f / 255.0f;
    T3dEffect original;
    original.SetMaterial(MaterialOf(level));
    // Flat differs from the Gouraud mode a new effect starts with, so a load that skipped the
    // field would be noticed.
    original.SetShadeMode(T3dEffect::ShadeFlat);
    original.SetAmbientColor(TColor(level, level, level, 1));
    original.SetUseOwnAmbient(true);
    HvProtoBuf::Effect message;
    original.SaveToMessage(message);
    // The basic part is written even though no texture, filter or address mode was set.
    EXPECT_TRUE(message.has_basic_effect());

    T3dEffect copy;
    copy.LoadFromMessage("models/m", message);
    EXPECT_TRUE(copy.GetMaterial().Equals(original.GetMaterial()));
    EXPECT_EQ(copy.GetShadeMode(), T3dEffect::ShadeFlat);
    EXPECT_EQ(copy.GetAmbientColor(), original.GetAmbientColor());
    EXPECT_TRUE(copy.GetUseOwnAmbient());

    // Loading overwrites: an empty message replaces the initial Gouraud mode instead of leaving it
    // in place.
    T3dEffect bare;
    bare.LoadFromMessage("models/m", HvProtoBuf::Effect());
    EXPECT_EQ(bare.GetShadeMode(), T3dEffect::ShadeNone);
    EXPECT_TRUE(bare.GetMaterial().Equals(TMaterial()));
}

TEST(T3dEffectMessageTest, InkingKeepsWidthColourAndItsLitPart)
{
    TInkingEffect original;
    // 5.5 has an exact binary form, so the width can be compared with plain equality after the
    // round trip.
    original.SetInkWidth(5.5f);
    original.SetInkColour(TColor(1, 0, 0, 1));
    original.SetShadeMode(T3dEffect::ShadeGouraud);
    HvProtoBuf::Effect message;
    original.SaveToMessage(message);
    // The lit settings belong in the message's top-level effect3d part. The inking part has a
    // field of the same name, which must stay empty.
    EXPECT_TRUE(message.has_effect3d());
    EXPECT_FALSE(message.inking().has_effect3d());

    TInkingEffect copy;
    copy.LoadFromMessage("", message);
    EXPECT_EQ(copy.GetInkWidth(), 5.5f);
    EXPECT_EQ(copy.GetInkColour(), TColor(1, 0, 0, 1));
    EXPECT_EQ(copy.GetShadeMode(), T3dEffect::ShadeGouraud);
}

TEST(T3dEffectMessageTest, ToonShadingRoundTripsItsLighting)
{
    const float level = 102.0f / 255.0f;
    TToonShadingEffect original;
    original.SetMaterial(MaterialOf(level));
    original.SetAmbientColor(TColor(0, 0, level, 1));
    original.SetUseOwnAmbient(true);
    original.SetCullMode(3);
    HvProtoBuf::Effect message;
    original.SaveToMessage(message);
    // A missing texture leaves the field absent; it is not written as an empty name.
    EXPECT_FALSE(message.toon_shading().has_texture());

    TToonShadingEffect copy;
    copy.LoadFromMessage("", message);
    EXPECT_TRUE(copy.GetMaterial().Equals(original.GetMaterial()));
    EXPECT_EQ(copy.GetAmbientColor(), original.GetAmbientColor());
    EXPECT_TRUE(copy.GetUseOwnAmbient());
    EXPECT_EQ(copy.GetCullMode(), 3);
}

TEST(T3dEffectMessageTest, TextureNamesReachingOutsideTheAssetsAreRefused)
{
    LogCapture log;
    // The cases refuse a leading slash or backslash, a part that is exactly two dots, and a colon
    // in the first part. Dots inside a name and a colon in a later part pass, as in a..b.png and
    // models/a:b.png. With the asset prefix, assets/assets/user:se.png comes down to user:se.png
    // and is refused; assetsuser:se.png has no separator after the prefix, so its first part holds
    // the colon.
    const std::pair<const char*, bool> cases[] = {
        {"skin.png", true},         {"models/skin.png", true},     {"a..b.png", true},
        {"::data/skin.png", false}, {"/etc/passwd", false},        {"../skin.png", false},
        {"models/../../x", false},  {"models\\..\\x", false},      {"..", false},
        {"user:secret.png", false}, {"desktop:secret.png", false}, {"common:a/b.png", false},
        {"c:\\secret.png", false},  {"models/a:b.png", true},      {"\\secret.png", false},
        // Behind the asset prefix the file layer takes off, however often and however written.
        {"assets/skin.png", true},  {"ASSETS\\models/a:b.png", true}, {"assets/user:se.png", false},
        {"assets\\user:se.png", false}, {"ASSETS/desktop:se.png", false}, {"assets/assets/user:se.png", false},
        {"Assets/aSSets\\common:x", false}, {"assets/::data/x.png", false}, {"assets//user:se.png", false},
        {"assets/../se.png", false}, {"assetsuser:se.png", false},
    };
    // A name let through resolves inside the asset folders, not below a data folder.
    const TDataFolders saved = GetFolderRoots();
    // These roots are easy to recognise at the start of a resolved path. They outlive the test, so
    // the saved ones must be put back; EXPECT lets the loop continue after a failure and reach
    // that restore.
    SetFolderRoots({"/PLAYER", "/SHARED", "/DESKTOP"});
    for (const auto& [name, accepted] : cases)
    {
        EXPECT_EQ(IsAcceptableSceneTextureName(name), accepted) << name;
        const std::string resolved = ResolvePath(name, false).c_str();
        // The search at position 0 asks whether the path starts with the folder. Refused names
        // pass this check whatever they resolve to.
        for (const char* dataFolder : {"/PLAYER", "/SHARED", "/DESKTOP"})
            EXPECT_TRUE(!accepted || resolved.rfind(dataFolder, 0) != 0) << name << " resolves to " << resolved;
    }
    SetFolderRoots(saved);
    // The log line quotes the name as it was given, with its asset prefixes still on.
    EXPECT_TRUE(log.Contains("../skin.png leaves the asset folders"));
    EXPECT_TRUE(log.Contains("assets/assets/user:se.png leaves the asset folders"));

    HvProtoBuf::Effect message;
    message.mutable_toon_shading()->set_texture("../secret.png");
    TToonShadingEffect toon;
    toon.LoadFromMessage("", message);
    EXPECT_EQ(toon.GetTexture(), nullptr);
}

// Every effect kind a scene file can name a texture in: the name reaches only the asset folders,
// even when a picture of that name is at hand.
TEST(T3dEffectMessageTest, EveryEffectKindRefusesTextureNamesOutsideTheAssets)
{
    // Must run before the first load: without a registered creator a 3D message gives no effect at
    // all.
    Register3dEffectCreators();
    // Nothing below receives this manager as an argument, yet the texture lookups during loading
    // find its assets, so it has to exist before them.
    TAssetManager manager;
    const char* names[] = {
        "skin.png",        "../secret.png",      "/etc/secret.png",        "::data/secret.png",
        "user:secret.png", "desktop:secret.png", "models/../../secret.png", "assets/user:secret.png"};
    // The manager holds its assets weakly: the test keeps them.
    std::vector<std::shared_ptr<NamedTexture>> pictures;
    // The refused names get a picture too, so a null texture cannot be put down to a missing
    // asset.
    for (const char* name : names)
        manager.AddAsset(name, pictures.emplace_back(std::make_shared<NamedTexture>(name)), false);

    // Each entry fills in the message parts that select one effect class and puts the name into
    // the texture field which that class reads.
    struct TKind
    {
        const char* what;
        void (*name)(HvProtoBuf::Effect&, const char*);
    };
    const TKind kinds[] = {
        {"2D",
         [](HvProtoBuf::Effect& m, const char* n)
         {
             m.mutable_effect2d();
             m.mutable_basic_effect()->set_texture(n);
         }},
        {"lit",
         [](HvProtoBuf::Effect& m, const char* n)
         {
             m.mutable_effect3d();
             m.mutable_basic_effect()->set_texture(n);
         }},
        {"inking",
         [](HvProtoBuf::Effect& m, const char* n)
         {
             // An inking effect saves its lit part as well, so both parts are present here.
             m.mutable_inking();
             m.mutable_effect3d();
             m.mutable_basic_effect()->set_texture(n);
         }},
        {"toon", [](HvProtoBuf::Effect& m, const char* n) { m.mutable_toon_shading()->set_texture(n); }},
    };
    for (const TKind& kind : kinds)
    {
        for (const char* name : names)
        {
            // A fresh capture for each pair keeps a refusal logged for one name from counting for
            // the next.
            LogCapture log;
            HvProtoBuf::Effect message;
            kind.name(message, name);
            const std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("", message);
            // A refused name costs the effect its texture only; the effect itself must still be
            // created.
            ASSERT_NE(effect, nullptr) << kind.what;
            // The string_view makes this a comparison of characters rather than of pointers.
            const bool inside = std::string_view(name) == "skin.png";
            const std::shared_ptr<TTexture> texture = effect->GetTexture();
            EXPECT_EQ(texture != nullptr, inside) << kind.what << " " << name;
            if (texture)
            {
                EXPECT_STREQ(texture->GetName().c_str(), name) << kind.what;
            }
            // Checked in both directions: a refusal must be logged, and an accepted name must not
            // log one.
            EXPECT_EQ(log.Contains("leaves the asset folders"), !inside) << kind.what << " " << name;
        }
    }

    for (const char* name : {"../secret.png", "user:secret.png"})
    {
        HvProtoBuf::Effect shade;
        // The toon part has a second texture field, which needs the same check. The manager still
        // holds pictures under both names.
        shade.mutable_toon_shading()->set_shade_texture(name);
        TToonShadingEffect toon;
        toon.LoadFromMessage("", shade);
        EXPECT_EQ(toon.GetShadingTexture(), nullptr) << name;
    }
}

} // namespace
} // namespace HV50

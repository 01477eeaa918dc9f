/*
 * Covers the effect classes and their way through protobuf messages. The class tests check kind
 * tests, cloning, defaults and the changed flag; the value tests check the number mappings between
 * effects and messages. The factory tests then build messages, let the parts present choose a
 * class, and compare the loaded effect's getters, including texture lookup and nested passes.
 * Creators, asset lookup and log are reached through shared state, so the order of registering,
 * loading and clearing matters.
 */
#include "core/assets/TAssetManager.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectFactory.h"
#include "core/render/EffectMessageValues.h"
#include "core/render/T2dEffect.h"
#include "core/render/TBlendMode.h"
#include "core/render/TTexture.h"
#include "tests/core/render/LogCapture.h"
#include "tests/core/render/NamedTexture.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{

namespace
{

// An effect with the answers expected from it. The flags add up along the inheritance chain: a
// T2dEffect is also a TBasicEffect and a TEffect.
struct ClassCase
{
    std::shared_ptr<TEffect> effect;
    const char* name;
    bool isEffect, isBasic, is2d;
};

} // namespace

TEST(EffectClassTest, ClassNamesKindTestsAndExactTests)
{
    const ClassCase cases[] = {
        {std::make_shared<TEffect>(), "TEffect", true, false, false},
        {std::make_shared<TBasicEffect>(), "TBasicEffect", true, true, false},
        {T2dEffect::Create(), "T2dEffect", true, true, true},
    };
    for (const ClassCase& c : cases)
    {
        // A T2dEffect says yes to TEffect in both kinds of test below, so the name is what pins
        // down the exact class.
        EXPECT_STREQ(c.effect->GetClassName(), c.name);
        EXPECT_EQ(c.effect->IsKindOf(TEffect::ClassId()), c.isEffect) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(TBasicEffect::ClassId()), c.isBasic) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(T2dEffect::ClassId()), c.is2d) << c.name;
        // The plain effect's IsA is exact; the others forward to IsKindOf.
        EXPECT_EQ(c.effect->IsA(TEffect::ClassId()), true) << c.name;
        EXPECT_EQ(c.effect->IsA(TBasicEffect::ClassId()), c.isBasic) << c.name;
        EXPECT_EQ(c.effect->IsA(T2dEffect::ClassId()), c.is2d) << c.name;
    }
}

TEST(EffectClassTest, CloneKeepsClassFieldsChangedFlagAndSharesTheNextPass)
{
    const std::shared_ptr<T2dEffect> original = T2dEffect::Create();
    const auto texture = std::make_shared<NamedTexture>("wood");
    const auto next = std::make_shared<TEffect>();
    original->SetTexture(texture);
    // The filter starts at 1, so 0 shows that the clone copied it. The two address modes below
    // differ from each other to expose a swap of U and V.
    original->SetTextureFilter(0);
    original->SetTextureAddressModes(2, 1);
    original->SetBlendMode(BlendAdditive);
    original->SetCullMode(2);
    original->SetDepthTest(true);
    // Set after the blend mode because SetBlendMode also affects the alpha test.
    original->SetAlphaTestRef(40);
    original->SetNextPass(next); // leaves the changed flag set

    const std::shared_ptr<TEffect> copy = original->Clone();
    // Has to stop the test on failure, since the cast below relies on the class.
    ASSERT_STREQ(copy->GetClassName(), "T2dEffect");
    const auto& basic = static_cast<const TBasicEffect&>(*copy);
    EXPECT_EQ(basic.GetTexture(), texture);
    EXPECT_EQ(basic.GetTextureFilter(), 0);
    EXPECT_EQ(basic.GetAddressModeU(), 2);
    EXPECT_EQ(basic.GetAddressModeV(), 1);
    EXPECT_EQ(copy->GetBlendMode(), BlendAdditive);
    EXPECT_EQ(copy->GetCullMode(), 2);
    EXPECT_TRUE(copy->GetDepthTest());
    EXPECT_EQ(copy->GetAlphaTestRef(), 40);
    // The clone points at the same next pass object, so a later change to that pass shows through
    // both effects.
    EXPECT_EQ(copy->GetNext(), next);
    // The clone takes over the raised flag. Reading it clears it, so the second call answers
    // false.
    EXPECT_TRUE(copy->CheckChanged());
    EXPECT_FALSE(copy->CheckChanged());

    // The base classes clone to their own class too.
    EXPECT_STREQ(std::make_shared<TBasicEffect>()->Clone()->GetClassName(), "TBasicEffect");
    EXPECT_STREQ(std::make_shared<TEffect>()->Clone()->GetClassName(), "TEffect");
}

TEST(EffectClassTest, SetDefaultsGivesTheStatesOfA3dPass)
{
    TEffect plain;
    plain.SetDefaults();
    EXPECT_EQ(plain.GetCullMode(), 3);
    EXPECT_TRUE(plain.GetDepthTest());
    EXPECT_TRUE(plain.GetDepthWrite());
    // Setting the defaults counts as a change and raises the flag.
    EXPECT_TRUE(plain.CheckChanged());

    // The same call on the 2D class also sets both address modes to 1.
    const std::shared_ptr<T2dEffect> flat = T2dEffect::Create();
    flat->SetDefaults();
    EXPECT_EQ(flat->GetAddressModeU(), 1);
    EXPECT_EQ(flat->GetAddressModeV(), 1);
    EXPECT_EQ(flat->GetCullMode(), 3);
    EXPECT_TRUE(flat->GetDepthWrite());
    // Untouched by the defaults.
    EXPECT_EQ(flat->GetTextureFilter(), 1);
    EXPECT_EQ(flat->GetBlendMode(), BlendAlpha);
}

TEST(EffectClassTest, CheckChangedAnswersOnceAfterANextPassChanged)
{
    const auto first = std::make_shared<TEffect>();
    const auto second = std::make_shared<TEffect>();
    first->SetNextPass(second);
    EXPECT_TRUE(first->CheckChanged());
    EXPECT_FALSE(first->CheckChanged());
    // The change is made on the second pass but asked for through the first, so the check has to
    // follow the chain. The false answer after it shows that the second pass's flag was cleared
    // along the way.
    second->SetDepthTest(true);
    EXPECT_TRUE(first->CheckChanged());
    EXPECT_FALSE(first->CheckChanged());
}

TEST(EffectMessageValuesTest, MapBothWaysWithNotSetOutsideTheRanges)
{
    // A pair of mapping functions with the inclusive range of effect values that have a message
    // value.
    struct Case
    {
        std::int32_t (*toMessage)(std::int32_t);
        std::int32_t (*fromMessage)(std::int32_t);
        std::int32_t first, last;
        const char* name;
    };
    // Message values start at 2 for the first effect value, so blend 0 to 4 becomes 2 to 6 and
    // cull 1 to 3 becomes 2 to 4. In a message 1 stands for not set; on the effect side that is
    // -1.
    const Case cases[] = {
        {BlendModeToMessage, BlendModeFromMessage, 0, 4, "blend"},
        {CullModeToMessage, CullModeFromMessage, 1, 3, "cull"},
        {FilterToMessage, FilterFromMessage, 0, 1, "filter"},
        {AddressModeToMessage, AddressModeFromMessage, 0, 2, "address"},
    };
    for (const Case& c : cases)
    {
        for (std::int32_t value = c.first; value <= c.last; ++value)
        {
            // For cull mode 2 this is 2 - 1 + 2 = 3, and 3 must read back as 2.
            EXPECT_EQ(c.toMessage(value), value - c.first + 2) << c.name << " " << value;
            EXPECT_EQ(c.fromMessage(value - c.first + 2), value) << c.name << " " << value;
        }
        // The neighbours of the range catch off-by-one errors, and the extreme integers catch a
        // mapping that does its arithmetic before checking the range.
        for (std::int32_t outside : {c.first - 1, c.last + 1, -1, INT32_MIN, INT32_MAX})
            EXPECT_EQ(c.toMessage(outside), 1) << c.name << " " << outside;
        // The third value is the first one past the valid messages: 7 for blend, where 6 is the
        // last, and 5 for cull. An unset field, 0, reads the same as not set.
        for (std::int32_t outside : {1, 0, c.last - c.first + 3, -5, INT32_MAX})
            EXPECT_EQ(c.fromMessage(outside), -1) << c.name << " " << outside;
    }
    // The copy and alpha-accumulating blend modes have no message value.
    EXPECT_EQ(BlendModeToMessage(BlendCopy), 1);
    EXPECT_EQ(BlendModeToMessage(BlendAccumulateAlpha), 1);
}

TEST(EffectFactoryTest, TheSubMessagesPresentChooseTheClass)
{
    LogCapture log;
    const std::string basicLine =
        "An un-subclassed TBasicEffect was found in the q3d file.  TBasicEffects cannot be instantiated.";

    // Both a 2D and an inking part are present, and the inking part must win.
    HvProtoBuf::Effect inkingOver2d;
    inkingOver2d.mutable_effect2d();
    inkingOver2d.mutable_inking();
    // The creator returns a plain TEffect, so the class name seen below shows that the factory
    // went through this registration.
    Register3dEffectCreator(T3dEffectKind::Inking, [] { return std::make_shared<TEffect>(); });
    const std::shared_ptr<TEffect> inking = TEffect::CreateFromMessage("", inkingOver2d);
    // Passing null takes the creator out again, which the next check needs. It happens before the
    // ASSERT, so a failure there cannot leave the creator registered.
    Register3dEffectCreator(T3dEffectKind::Inking, nullptr);
    ASSERT_NE(inking, nullptr);
    EXPECT_STREQ(inking->GetClassName(), "TEffect") << "the registered inking creator's effect";
    // Without a registered 3D class the message gives no effect and one line, not a 2D effect.
    log.Clear();
    EXPECT_EQ(TEffect::CreateFromMessage("", inkingOver2d), nullptr);
    EXPECT_TRUE(log.Contains("InkingEffect"));

    // A basic part without a part that names a concrete class is an error, even next to an
    // abstract part: no effect and a log line.
    HvProtoBuf::Effect basicOnly;
    basicOnly.mutable_basic_effect();
    basicOnly.mutable_abstract_effect();
    log.Clear();
    EXPECT_EQ(TEffect::CreateFromMessage("", basicOnly), nullptr);
    EXPECT_TRUE(log.Contains(basicLine));

    // An empty message also gives no effect, but silently. Callers must expect null in both cases.
    log.Clear();
    EXPECT_EQ(TEffect::CreateFromMessage("", HvProtoBuf::Effect()), nullptr);
    EXPECT_EQ(log.Text(), "");

    // An abstract part on its own is enough for a plain TEffect, and its states are loaded.
    HvProtoBuf::Effect plain;
    plain.mutable_abstract_effect()->set_depth_test(true);
    const std::shared_ptr<TEffect> plainEffect = TEffect::CreateFromMessage("", plain);
    ASSERT_NE(plainEffect, nullptr);
    EXPECT_TRUE(plainEffect->IsA(TEffect::ClassId()));
    EXPECT_TRUE(plainEffect->GetDepthTest());

    HvProtoBuf::Effect flat;
    flat.mutable_effect2d();
    const std::shared_ptr<TEffect> flatEffect = TEffect::CreateFromMessage("", flat);
    ASSERT_NE(flatEffect, nullptr);
    EXPECT_STREQ(flatEffect->GetClassName(), "T2dEffect");
}

TEST(EffectFactoryTest, LoadingMapsValuesAndKeepsTheAlphaTestReference)
{
    HvProtoBuf::Effect message;
    message.mutable_effect2d();
    HvProtoBuf::AbstractEffect& states = *message.mutable_abstract_effect();
    states.set_blend_mode(HvProtoBuf::BLEND_OPAQUE); // opaque would switch SetBlendMode's alpha test off
    // Written explicitly, the not-set value must still arrive as -1 rather than as some default
    // cull mode.
    states.set_cull_mode(HvProtoBuf::CULL_NOT_SET);
    states.set_write_alpha(true);
    message.mutable_basic_effect()->set_filter(HvProtoBuf::FILTER_POINT);
    message.mutable_basic_effect()->set_address_v(HvProtoBuf::ADDRESS_MIRROR);

    const std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("", message);
    ASSERT_NE(effect, nullptr);
    const auto& basic = static_cast<const TBasicEffect&>(*effect);
    EXPECT_EQ(effect->GetBlendMode(), BlendOpaque);
    // Still 1 after loading an opaque mode: the loader must not bring in the side effect that
    // SetBlendMode has on the alpha test.
    EXPECT_EQ(effect->GetAlphaTestRef(), 1);
    EXPECT_TRUE(effect->GetBlendSourceAlpha());
    EXPECT_EQ(effect->GetCullMode(), -1);
    EXPECT_TRUE(effect->GetWriteAlpha());
    // Depth test was never set in the message and loads as false.
    EXPECT_FALSE(effect->GetDepthTest());
    EXPECT_EQ(basic.GetTextureFilter(), 0);
    // Modes are judged one by one: U was left out and gives -1, while V was set to mirror and
    // gives 2.
    EXPECT_EQ(basic.GetAddressModeU(), -1);
    EXPECT_EQ(basic.GetAddressModeV(), 2);
    EXPECT_EQ(basic.GetTexture(), nullptr);

    // No AbstractEffect part: its defaults, so blend and cull load as -1.
    HvProtoBuf::Effect bare;
    bare.mutable_effect2d();
    const std::shared_ptr<TEffect> fromBare = TEffect::CreateFromMessage("", bare);
    EXPECT_EQ(fromBare->GetBlendMode(), -1);
    EXPECT_EQ(fromBare->GetCullMode(), -1);
    EXPECT_FALSE(fromBare->GetWriteAlpha());
}

TEST(EffectFactoryTest, TexturesAreLookedUpInTheSceneFolderThenByTheBareName)
{
    TAssetManager manager;
    // Two pictures share the bare name wood.png, one of them inside the scene folder, while
    // stone.png exists only without a folder. Which object comes back tells which lookup step
    // found it.
    const auto inFolder = std::make_shared<NamedTexture>("scenes/wood.png");
    const auto bare = std::make_shared<NamedTexture>("wood.png");
    const auto other = std::make_shared<NamedTexture>("stone.png");
    manager.AddAsset("scenes/wood.png", inFolder, false);
    manager.AddAsset("wood.png", bare, false);
    manager.AddAsset("stone.png", other, false);

    HvProtoBuf::Effect message;
    message.mutable_effect2d();
    message.mutable_basic_effect()->set_texture("wood.png");
    // The folder part of the scene's path goes before the name: scenes/room.q3d looks for
    // scenes/wood.png first. A scene without a folder goes straight to wood.png.
    EXPECT_EQ(TEffect::CreateFromMessage("scenes/room.q3d", message)->GetTexture(), inFolder);
    EXPECT_EQ(TEffect::CreateFromMessage("room.q3d", message)->GetTexture(), bare);
    message.mutable_basic_effect()->set_texture("stone.png");
    // There is no scenes/stone.png, so the lookup falls back to the bare name.
    EXPECT_EQ(TEffect::CreateFromMessage("scenes/room.q3d", message)->GetTexture(), other);
}

TEST(EffectFactoryTest, ASaved2dEffectLoadsBackEqual)
{
    TAssetManager manager;
    const auto texture = std::make_shared<NamedTexture>("tiles.png");
    manager.AddAsset("tiles.png", texture, false);

    const std::shared_ptr<T2dEffect> original = T2dEffect::Create();
    original->SetTexture(texture);
    original->SetTextureFilter(0);
    original->SetTextureAddressModes(1, 2);
    original->SetBlendMode(BlendDarken);
    original->SetCullMode(2);
    // False is chosen on purpose: the save must write the field even then, which the presence
    // check below confirms.
    original->SetWriteAlpha(false);
    original->SetDepthTest(true);
    original->SetDepthWrite(true);
    const auto next = std::make_shared<TEffect>();
    // The second pass gets its own blend mode, so the test can tell that the nested message
    // carried it and not the first pass's mode.
    next->SetBlendMode(BlendMultiply);
    original->SetNextPass(next);

    HvProtoBuf::Effect message;
    original->SaveToMessage(message);
    EXPECT_TRUE(message.has_effect2d());
    // The effect and the message use different names for the same mode: BlendDarken is saved as
    // the inverse source colour value.
    EXPECT_EQ(message.abstract_effect().blend_mode(), HvProtoBuf::BLEND_INV_SRC_COLOR);
    EXPECT_TRUE(message.abstract_effect().has_depth_write());
    EXPECT_TRUE(message.abstract_effect().has_write_alpha());

    // Through bytes, as a scene file carries it.
    const std::string bytes = message.SerializeAsString();
    HvProtoBuf::Effect parsed;
    ASSERT_TRUE(
        ParseEffectMessage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), parsed));
    const std::shared_ptr<TEffect> loaded = TEffect::CreateFromMessage("", parsed);
    ASSERT_NE(loaded, nullptr);
    // Guards the cast to T2dEffect on the next line.
    ASSERT_STREQ(loaded->GetClassName(), "T2dEffect");
    const auto& basic = static_cast<const T2dEffect&>(*loaded);
    // The message holds just the name, and the lookup returns the very object that was registered.
    // The manager and the texture must therefore both be alive during the load.
    EXPECT_EQ(basic.GetTexture(), texture);
    EXPECT_EQ(basic.GetTextureFilter(), 0);
    EXPECT_EQ(basic.GetAddressModeU(), 1);
    EXPECT_EQ(basic.GetAddressModeV(), 2);
    EXPECT_EQ(loaded->GetBlendMode(), BlendDarken);
    EXPECT_EQ(loaded->GetCullMode(), 2);
    EXPECT_FALSE(loaded->GetWriteAlpha());
    EXPECT_TRUE(loaded->GetDepthTest());
    EXPECT_TRUE(loaded->GetDepthWrite());
    ASSERT_NE(loaded->GetNext(), nullptr);
    EXPECT_STREQ(loaded->GetNext()->GetClassName(), "TEffect");
    EXPECT_EQ(loaded->GetNext()->GetBlendMode(), BlendMultiply);

    // Modes without a message value come back as not set.
    original->SetBlendMode(BlendCopy);
    // Saves into the message used before, so the earlier blend value must be replaced and not left
    // standing.
    original->SaveToMessage(message);
    EXPECT_EQ(message.abstract_effect().blend_mode(), HvProtoBuf::BLEND_NOT_SET);
    // This mode does not survive a save: BlendCopy goes out as not set and loads as -1.
    EXPECT_EQ(TEffect::CreateFromMessage("", message)->GetBlendMode(), -1);
}

TEST(EffectFactoryTest, ParsingAcceptsNextPassesAsDeepAsTheLimitAndNoDeeper)
{
    // Builds the bytes of an effect with the given number of passes nested below it. A depth of 0
    // is the root alone; a depth of 2 gives three effects, each inside the one before.
    const auto chainOf = [](int depth)
    {
        HvProtoBuf::Effect root;
        root.mutable_abstract_effect();
        HvProtoBuf::Effect* at = &root;
        for (int level = 0; level < depth; ++level)
            at = at->mutable_next_pass();
        return root.SerializeAsString();
    };
    HvProtoBuf::Effect parsed;
    // The limit counts the passes below the root, so a chain of exactly that depth parses and one
    // more level is refused.
    const std::string deepest = chainOf(MaxEffectNesting);
    ASSERT_TRUE(
        ParseEffectMessage(reinterpret_cast<const std::uint8_t*>(deepest.data()), deepest.size(), parsed));
    const std::string tooDeep = chainOf(MaxEffectNesting + 1);
    EXPECT_FALSE(
        ParseEffectMessage(reinterpret_cast<const std::uint8_t*>(tooDeep.data()), tooDeep.size(), parsed));

    // Bytes that do not form a message are reported through the return value, so callers have to
    // check it before they use the parsed result.
    const std::uint8_t junk[] = {0xff, 0xff, 0xff};
    EXPECT_FALSE(ParseEffectMessage(junk, sizeof junk, parsed));
}

} // namespace HV50

/*
 * Checks what the toon and inking effects write into the pending device state, what inking does
 * after a draw, and which effect class a protobuf message leads to. The first tests apply an
 * effect through the fixture and read the pending state without drawing anything. The outline test
 * calls AfterDraw itself and therefore needs an open 3D drawing block.
 */
#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectFactory.h"
#include "core/render/TInkingEffect.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TToonShadingEffect.h"
#include "core/render/ThreeDEffectCreators.h"
#include "tests/core/render/RendererFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The red value serves as a label, so a test can tell which light ended up in which slot.
TLight Enabled(float red)
{
    TLight light;
    light.diffuse = TColor(red, 0, 0, 1);
    light.enabled = true;
    return light;
}

class ToonAndInkingTest : public RendererFixture
{
protected:
    // Passes on the effect's own answer: true from toon shading, false from inking, which does its
    // drawing itself.
    bool Apply(TEffect& effect) { return effect.Apply(renderer->GetImpl(), renderer->GetState()); }
    const TDeviceStateCache& Pending() { return renderer->GetImpl().GetPendingState(); }
};

TEST_F(ToonAndInkingTest, ToonShadingUsesThreeLightsAndKeepsTheAmbientUnlessItsOwn)
{
    TToonShadingEffect toon;
    const auto diffuse = RenderTestTexture::Make();
    const auto ramp = RenderTestTexture::Make(2, 1);
    toon.SetDiffuseTexture(diffuse);
    toon.SetShadingTexture(ramp);
    // The effect's own light takes slot 0 and the scene lights follow: 0.1, 0.2, 0.3. The scene
    // light 0.4 finds no room among the three, so slot 2 must hold 0.3.
    toon.SetLight(0, Enabled(0.1f));
    renderer->GetState().SetSceneLights({Enabled(0.2f), Enabled(0.3f), Enabled(0.4f)});
    renderer->GetImpl().SetAmbientColor(0.5f, 0.5f, 0.5f, 1);
    // Set but not switched on yet, so the renderer's grey has to survive the first Apply.
    toon.SetAmbientColor(TColor(1, 0, 0, 1));

    EXPECT_TRUE(Apply(toon));
    EXPECT_EQ(toon.GetTexture(), diffuse);
    EXPECT_EQ(Pending().rampTexture, ramp);
    EXPECT_EQ(Pending().texture, diffuse);
    EXPECT_EQ(Pending().shadeMode, 3);
    ASSERT_EQ(Pending().lights.size(), 3u);
    EXPECT_EQ(Pending().lights[2].diffuse.r, 0.3f);
    EXPECT_EQ(Pending().ambientColour, TColor(0.5f, 0.5f, 0.5f, 1));

    toon.SetUseOwnAmbient(true);
    Apply(toon);
    EXPECT_EQ(Pending().ambientColour, TColor(1, 0, 0, 1));
}

TEST_F(ToonAndInkingTest, InkingTakesItsColourOnceAndDrawsByItself)
{
    TInkingEffect ink;
    ink.SetInkColour(TColor(0, 0, 1, 1));
    // Uses up any change noted so far. The true below then comes from the first Apply taking the
    // ink colour, and the false after the second shows that it is not taken again.
    ink.CheckChanged();
    EXPECT_FALSE(Apply(ink));
    EXPECT_TRUE(ink.CheckChanged());
    EXPECT_FALSE(Apply(ink));
    EXPECT_FALSE(ink.CheckChanged());
    EXPECT_EQ(Pending().shadeMode, 1);
    EXPECT_EQ(Pending().cullMode, 1);
    EXPECT_EQ(Pending().material.diffuse, TColor(0, 0, 1, 1));
    // The ink colour goes into both the material and the ambient light.
    EXPECT_EQ(Pending().ambientColour, TColor(0, 0, 1, 1));
    EXPECT_TRUE(ink.GetUseOwnAmbient());

    const std::shared_ptr<TEffect> copy = ink.Clone();
    EXPECT_TRUE(copy->IsKindOf(T3dEffect::ClassId()));
    EXPECT_EQ(std::static_pointer_cast<TInkingEffect>(copy)->GetInkColour(), TColor(0, 0, 1, 1));
}

TEST_F(ToonAndInkingTest, InkingOutlinesOnlyTrianglesOfNormalVertices)
{
    // Every primitive and vertex kind reaches the outline code; coloured vertices (24 bytes) must
    // not be read as 32-byte normal vertices, which the sanitizer would catch.
    std::vector<TVertexNormalUv> normals(4);
    std::vector<TVertexColorUv> coloured(4);
    const std::uint16_t strip[4] = {0, 1, 2, 3};
    TInkingEffect ink;
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin3d());
    // Compared with the matrix after all draws, as AfterDraw has to leave the world matrix as it
    // found it.
    const TMat4 world = renderer->WorldMatrix();
    for (const std::uint32_t type :
         {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST, D3DPT_LINELIST, D3DPT_POINTLIST})
    {
        ink.AfterDraw(renderer->GetState(), type, TVertexArray::CreateNormalUv(normals.data(), 4), strip, 4);
        // The same vertices without indices, so both ways of walking the primitives run.
        ink.AfterDraw(renderer->GetState(), type, TVertexArray::CreateNormalUv(normals.data(), 4), nullptr,
                      0);
        ink.AfterDraw(renderer->GetState(), type, TVertexArray::CreateColorUv3d(coloured.data(), 4), strip,
                      4);
    }
    // Read before End3d, so that closing the block cannot hide a matrix left changed.
    const TMat4 after = renderer->WorldMatrix();
    renderer->End3d();
    renderer->EndDraw();
    EXPECT_EQ(std::memcmp(&world, &after, sizeof(TMat4)), 0);
}

TEST_F(ToonAndInkingTest, TheFactoryMakesTheClassTheMessageSelects)
{
    // Has to come before CreateFromMessage, which relies on the registered creators.
    Register3dEffectCreators();
    struct TCase
    {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*fill)(HvProtoBuf::Effect&);
        const void* classId;
    };
    const TCase cases[] = {
        {"3D", [](HvProtoBuf::Effect& m) { m.mutable_effect3d(); }, T3dEffect::ClassId()},
        {"toon", [](HvProtoBuf::Effect& m) { m.mutable_toon_shading(); }, TToonShadingEffect::ClassId()},
        {"inking before the rest",
         [](HvProtoBuf::Effect& m)
         {
             m.mutable_effect3d();
             m.mutable_toon_shading();
             m.mutable_inking();
         },
         TInkingEffect::ClassId()},
    };
    for (const TCase& test : cases)
    {
        HvProtoBuf::Effect message;
        test.fill(message);
        const std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("models/m", message);
        ASSERT_TRUE(effect) << test.what;
        EXPECT_TRUE(effect->IsKindOf(test.classId)) << test.what;
        // IsKindOf is also true for a base class, as the clone test shows for T3dEffect. The check
        // above would therefore accept an inking effect in the "3D" case; this one does not.
        EXPECT_EQ(effect->IsKindOf(TInkingEffect::ClassId()), test.classId == TInkingEffect::ClassId())
            << test.what;
    }
}

} // namespace
} // namespace HV50

/*
 * Applies a T3dEffect to a renderer and reads back the device state it leaves pending: light
 * slots, material, shade mode and ambient colour. The fixture's helpers run the effect against the
 * renderer's current state and reduce the slots to comparable numbers. Further tests cover the
 * changed flag, cloning and the texture getter's dependence on the asset's load state.
 */
#include "core/render/T3dEffect.h"

#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"
#include "tests/core/render/RendererFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A directional light of a distinct red level, so that slots can be told apart.
TLight LightOf(float red, bool enabled = true)
{
    TLight light;
    light.diffuse = TColor(red, 0, 0, 1);
    light.enabled = enabled;
    return light;
}

class T3dEffectTest : public RendererFixture
{
protected:
    // Returns a reference to the renderer's own pending state, not a snapshot, so a later call
    // changes what an earlier result shows.
    const TDeviceStateCache& Applied(TEffect& effect)
    {
        EXPECT_TRUE(effect.Apply(renderer->GetImpl(), renderer->GetState()));
        return renderer->GetImpl().GetPendingState();
    }
    // Switched-off slots become -1, which no test light uses as its red level, so they differ from
    // a lit but black slot.
    static std::vector<float> SlotReds(const TDeviceStateCache& pending)
    {
        std::vector<float> reds;
        for (const TLight& light : pending.lights)
            reds.push_back(light.enabled ? light.diffuse.r : -1.0f);
        return reds;
    }
};

TEST_F(T3dEffectTest, OwnLightsComeFirstThenSceneLightsThenEmptySlots)
{
    T3dEffect effect;
    effect.SetLight(1, LightOf(0.1f));
    effect.SetLight(3, LightOf(0.2f));
    effect.SetLight(0, LightOf(0.9f, false));
    // The own lights 1 and 3 close up into slots 0 and 1, as own light 0 is disabled. Scene lights
    // then fill the rest: 0.5 is taken, the disabled 0.6 is skipped, 0.7 takes the last slot and
    // 0.8 finds none.
    renderer->GetState().SetSceneLights({LightOf(0.5f), LightOf(0.6f, false), LightOf(0.7f), LightOf(0.8f)});
    EXPECT_EQ(SlotReds(Applied(effect)), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.7f}));

    // With fewer lights the remaining slots are switched off and black, not left from before.
    renderer->GetState().ClearSceneLights();
    const TDeviceStateCache& pending = Applied(effect);
    EXPECT_EQ(SlotReds(pending), (std::vector<float>{0.1f, 0.2f, -1.0f, -1.0f}));
    EXPECT_EQ(pending.lights[3].diffuse, TColor(0, 0, 0, 0));

    effect.SetLight(4, LightOf(0.3f)); // no fifth slot
    EXPECT_EQ(SlotReds(Applied(effect)).size(), 4u);
}

TEST_F(T3dEffectTest, AppliesMaterialShadeModeAndTheChosenAmbient)
{
    T3dEffect effect;
    EXPECT_EQ(effect.GetShadeMode(), T3dEffect::ShadeGouraud);
    TMaterial material;
    material.diffuse = TColor(0.25f, 0.5f, 0.75f, 1);
    effect.SetMaterial(material);
    effect.SetShadeMode(T3dEffect::ShadeFlat);
    effect.SetAmbientColor(TColor(0.1f, 0.2f, 0.3f, 1));
    const TColor rendererAmbient = renderer->GetAmbientColor();
    // Setting an own ambient colour is not enough: until the flag is raised, the renderer's colour
    // is applied.
    EXPECT_EQ(Applied(effect).ambientColour, rendererAmbient);
    effect.SetUseOwnAmbient(true);
    const TDeviceStateCache& pending = Applied(effect);
    EXPECT_EQ(pending.ambientColour, TColor(0.1f, 0.2f, 0.3f, 1));
    EXPECT_TRUE(pending.material.Equals(material));
    EXPECT_EQ(pending.shadeMode, T3dEffect::ShadeFlat);
}

TEST_F(T3dEffectTest, SettersRaiseTheChangedFlagOnlyOnARealChange)
{
    T3dEffect effect;
    // Reading the flag also clears it, so this drops whatever construction left behind.
    effect.CheckChanged();
    // Gouraud is already the mode and the light is written back unchanged, so neither call may
    // raise the flag.
    effect.SetShadeMode(T3dEffect::ShadeGouraud);
    effect.SetLight(2, effect.GetLight(2));
    EXPECT_FALSE(effect.CheckChanged());
    effect.SetLight(2, LightOf(1));
    EXPECT_TRUE(effect.CheckChanged());

    const std::shared_ptr<TEffect> copy = effect.Clone();
    EXPECT_TRUE(copy->IsKindOf(T3dEffect::ClassId()));
    EXPECT_TRUE(copy->IsKindOf(TBasicEffect::ClassId()));
    EXPECT_EQ(std::static_pointer_cast<T3dEffect>(copy)->GetLight(2), LightOf(1));
}

// A lit material whose picture failed to load draws with its own colour, not a blank texture.
TEST(T3dEffectTextureTest, APictureThatFailedToLoadIsNotDrawnWith)
{
    class TPicture final : public TTexture
    {
    };
    // Only a failed load hides the picture. One that is not loaded yet is still returned.
    const std::pair<std::int32_t, bool> states[] = {
        {TAsset::NotLoaded, true}, {TAsset::Loaded, true}, {TAsset::LoadFailed, false}};
    for (const auto& [state, drawn] : states)
    {
        const auto picture = std::make_shared<TPicture>();
        picture->SetLoadState(state);
        T3dEffect effect;
        effect.SetTexture(picture);
        // The two checks together allow just the picture itself or null, not some other texture.
        EXPECT_EQ(effect.GetTexture() == picture, drawn) << state;
        EXPECT_EQ(effect.GetTexture() == nullptr, !drawn) << state;
    }
}

} // namespace
} // namespace HV50

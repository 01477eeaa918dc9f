/*
 * Checks how render effects pass their states to the back end and how they track their own
 * changes. The fixture tests call Apply and read the result from the pending state of
 * TRendererImpl, including the fallback for blend modes out of range. The other tests need no back
 * end: they read the alpha reference that a blend mode brings with it, and the change flag that
 * CheckChanged clears as it reports it.
 */
#include "core/render/T2dEffect.h"
#include "core/render/TBlendMode.h"
#include "core/render/TNullTexture.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "tests/core/render/LogCapture.h"

#include <gtest/gtest.h>

namespace HV50
{

namespace
{

// Effects only write the back end's pending state, which needs no device.
class EffectTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so no pending state carries over from one
    // test to the next.
    TRendererImpl impl;
    TRendererState state;
};

} // namespace

TEST_F(EffectTest, ANew2dEffectAppliesTheDefaultStates)
{
    const std::shared_ptr<T2dEffect> effect = T2dEffect::Create();
    EXPECT_EQ(effect->GetTexture(), nullptr);
    // Apply succeeds although no texture has been set.
    EXPECT_TRUE(effect->Apply(impl, state));
    const TDeviceStateCache& pending = impl.GetPendingState();
    EXPECT_EQ(pending.blendMode, BlendAlpha);
    EXPECT_EQ(pending.writeAlpha, 1);
    EXPECT_EQ(pending.blendSourceAlpha, 1);
    EXPECT_EQ(pending.alphaTestRef, 1);
    EXPECT_EQ(pending.cullMode, 1);
    EXPECT_EQ(pending.depthTest, 0);
    EXPECT_EQ(pending.depthWrite, 0);
    EXPECT_EQ(pending.textureFilter, 1);
    EXPECT_EQ(pending.addressU[0], 0);
    EXPECT_EQ(pending.addressV[0], 0);
}

TEST_F(EffectTest, ApplyHandsEveryStateToItsOwnSetter)
{
    TBasicEffect effect;
    effect.SetBlendMode(BlendMultiply);
    // Has to come after SetBlendMode, which overwrites the reference: in the other order
    // BlendMultiply would leave 1 here, not 77.
    effect.SetAlphaTestRef(77);
    effect.SetCullMode(3);
    effect.SetWriteAlpha(false);
    effect.SetBlendSourceAlpha(true);
    effect.SetDepthTest(true);
    effect.SetDepthWrite(false);
    effect.SetTextureFilter(0);
    // The two modes differ so that swapped U and V would show up.
    effect.SetTextureAddressModes(2, 1);
    EXPECT_TRUE(effect.Apply(impl, state));
    const TDeviceStateCache& pending = impl.GetPendingState();
    EXPECT_EQ(pending.blendMode, BlendMultiply);
    EXPECT_EQ(pending.alphaTestRef, 77);
    EXPECT_EQ(pending.cullMode, 3);
    EXPECT_EQ(pending.writeAlpha, 0);
    EXPECT_EQ(pending.blendSourceAlpha, 1);
    EXPECT_EQ(pending.depthTest, 1);
    EXPECT_EQ(pending.depthWrite, 0);
    EXPECT_EQ(pending.textureFilter, 0);
    EXPECT_EQ(pending.addressU[0], 2);
    EXPECT_EQ(pending.addressV[0], 1);

    // A plain effect has no texture states.
    TEffect plain;
    // A fresh back end is needed because impl already holds filter 0 and address mode 2 from the
    // effect above; only untouched fields can still read Unset.
    TRendererImpl other;
    EXPECT_TRUE(plain.Apply(other, state));
    EXPECT_EQ(other.GetPendingState().textureFilter, TDeviceStateCache::Unset);
    EXPECT_EQ(other.GetPendingState().addressU[0], TDeviceStateCache::Unset);
}

TEST_F(EffectTest, UnknownBlendModesDrawAsAlphaBlendingAndAreLoggedOncePerValue)
{
    LogCapture log;
    TEffect notSet; // what a scene file's unset blend mode loads as
    // The log prints the value in hexadecimal, so -1 appears as ffffffff.
    notSet.SetBlendMode(-1);
    TEffect tooHigh;
    tooHigh.SetBlendMode(BlendAccumulateAlpha + 1);
    const auto countOf = [&log](const std::string& line)
    {
        const std::string text = log.Text();
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    };

    // Starting from another blend proves that the fallback writes BlendAlpha and does not just
    // leave the field alone.
    impl.SetBlendMode(BlendMultiply); // the blend a previous draw left
    // The two bad values alternate, so remembering only the latest one would log six lines, not
    // two.
    for (int draw = 0; draw < 3; ++draw)
    {
        EXPECT_TRUE(notSet.Apply(impl, state));
        EXPECT_EQ(impl.GetPendingState().blendMode, BlendAlpha);
        EXPECT_TRUE(tooHigh.Apply(impl, state));
        EXPECT_EQ(impl.GetPendingState().blendMode, BlendAlpha);
    }
    EXPECT_EQ(countOf("Unknown blendMode ffffffff"), 1u);
    EXPECT_EQ(countOf("Unknown blendMode 7"), 1u);
    EXPECT_EQ(notSet.GetBlendMode(), -1) << "the effect keeps its value; only the drawing falls back";

    // Known modes pass through untouched and log nothing.
    log.Clear();
    TEffect known;
    known.SetBlendMode(BlendAccumulateAlpha);
    EXPECT_TRUE(known.Apply(impl, state));
    EXPECT_EQ(impl.GetPendingState().blendMode, BlendAccumulateAlpha);
    EXPECT_EQ(log.Text(), "");
}

TEST(EffectStates, BlendModesThatCarryNoCoverageSwitchTheAlphaTestOff)
{
    const std::pair<std::int32_t, std::uint8_t> cases[] = {
        {BlendAlpha, 1},    {BlendOpaque, 0}, {BlendAdditive, 1},       {BlendDarken, 1},
        {BlendMultiply, 1}, {BlendCopy, 0},   {BlendAccumulateAlpha, 1}};
    TEffect effect;
    for (const auto& [mode, reference] : cases)
    {
        // Set again for each case, so a reference left by the previous mode cannot pass for the
        // new one.
        effect.SetAlphaTestRef(200);
        effect.SetBlendMode(mode);
        EXPECT_EQ(effect.GetAlphaTestRef(), reference) << mode;
    }
}

TEST(EffectStates, OnlyRealChangesMarkTheEffectChangedAndAreReportedOnce)
{
    const std::shared_ptr<T2dEffect> head = T2dEffect::Create();
    EXPECT_FALSE(head->CheckChanged());

    // Default values and the texture leave the effect unchanged.
    head->SetBlendMode(BlendAlpha);
    // These setters repeat the values a new 2D effect already has.
    head->SetCullMode(1);
    head->SetWriteAlpha(true);
    head->SetTextureFilter(1);
    head->SetTextureAddressModes(0, 0);
    head->SetTexture(GetNullTexture());
    EXPECT_FALSE(head->CheckChanged());

    // Depth writing starts at 0, so this is a real change.
    head->SetDepthWrite(true);
    EXPECT_TRUE(head->CheckChanged());
    EXPECT_FALSE(head->CheckChanged());

    // A change of the next pass is reported through the head, once.
    const auto next = std::make_shared<TEffect>();
    head->SetNextPass(next);
    EXPECT_TRUE(head->CheckChanged());
    // The change from attaching the pass is used up here, so the next report can only come from
    // the cull mode set on that pass.
    EXPECT_FALSE(head->CheckChanged());
    next->SetCullMode(2);
    EXPECT_TRUE(head->CheckChanged());
    EXPECT_FALSE(head->CheckChanged());
    EXPECT_EQ(head->GetNext(), next);
}

} // namespace HV50

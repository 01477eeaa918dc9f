/*
 * Checks a keyframe table that interpolates linearly between its keys and starts over once the
 * time of the last key has passed.
 */
#include "game/adventure/TFloatKeyframes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(TFloatKeyframesTest, ThePulseRepeatsAndInterpolates)
{
    TFloatKeyframes pulse;
    pulse.AddKey(0, 1.0f);
    pulse.AddKey(800, 0.0f);
    pulse.AddKey(1600, 1.0f);
    // Worked values: 200 is a quarter of the way from 1 to 0, so 0.75; 2000 is 400 into the second
    // round, so 0.5.
    const std::pair<int, float> expected[] = {{0, 1.0f},    {400, 0.5f},  {800, 0.0f},  {1200, 0.5f},
                                              {1600, 1.0f}, {2000, 0.5f}, {2400, 0.0f}, {200, 0.75f}};
    for (const auto& [t, value] : expected)
    {
        EXPECT_FLOAT_EQ(pulse.ValueAt(t), value) << t;
    }
}

TEST(TFloatKeyframesTest, PickEffectCurvesAtTheirMiddle)
{
    TFloatKeyframes alpha;
    alpha.AddKey(0, 1.0f);
    alpha.AddKey(800, 0.0f);
    TFloatKeyframes scale;
    scale.AddKey(0, 1.0f);
    scale.AddKey(800, 1.25f);
    EXPECT_FLOAT_EQ(alpha.ValueAt(400), 0.5f);
    EXPECT_FLOAT_EQ(scale.ValueAt(400), 1.125f);
}

TEST(TFloatKeyframesTest, TablesWithoutAPeriodAnswerZero)
{
    TFloatKeyframes empty;
    EXPECT_EQ(empty.ValueAt(0), 0.0f);
    EXPECT_EQ(empty.ValueAt(500), 0.0f);
    TFloatKeyframes single;
    // A lone key at 0 gives a period of 0, so the answer is 0 and not the key's 3.
    single.AddKey(0, 3.0f);
    EXPECT_EQ(single.ValueAt(0), 0.0f);
    EXPECT_EQ(single.ValueAt(-7), 0.0f);
}

} // namespace
} // namespace HV50

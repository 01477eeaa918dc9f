/*
 * Checks how a skeletal animation turns a bone name and a time into a rotation, translation and
 * scale. The sampling tests build channels in memory whose three components all follow the key
 * index, so one expected key position checks them together. The message tests go through protobuf
 * messages and look at padding, dropped channels, registration with the asset manager and a save
 * and load round trip. The last test covers the runtime class checks around T3dAnimation.
 */
#include "core/model3d/TSkeletalAnimation.h"

#include "core/model3d/ContainerNames.h"
#include "core/model3d/MessageConversions.h"
#include "tests/core/model3d/Model3dTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace HV50
{
namespace
{

// Key k turns k * 30 degrees about z and moves k along x.
TAnimationChannel ChannelOf(const char* bone, int keys)
{
    TAnimationChannel channel;
    channel.bone = bone;
    for (int k = 0; k < keys; ++k)
    {
        // A quaternion holds the sine and cosine of half the turn, hence the factor 0.5. Key 3 is
        // a 90 degree turn, so half is 45 degrees and z and w are both about 0.707.
        const float half = 0.5f * static_cast<float>(k) * 3.14159265f / 6.0f;
        channel.rotations.push_back({0, 0, std::sin(half), std::cos(half)});
        channel.translations.push_back({static_cast<float>(k), 0, 0});
        channel.scales.push_back({1.0f + static_cast<float>(k), 1, 1});
    }
    return channel;
}

// Starts with values that no channel here holds, so a test can tell whether Sample wrote to its
// outputs.
struct TSampled
{
    bool found = false;
    TQuat rotation{9, 9, 9, 9};
    TVec3 translation{9, 9, 9};
    TVec3 scale{9, 9, 9};
};

TSampled SampleOf(const TSkeletalAnimation& animation, const char* bone, float time)
{
    TSampled out;
    out.found = animation.Sample(bone, time, out.rotation, out.translation, out.scale);
    return out;
}

// Four keys over 2 s make a rate of 2 keys per second. Time 0.75 s is key position 1.5, halfway
// between keys 1 and 2, while 1.9 s gives 3.8, which is past the last index 3 and holds there. NaN
// has to end up on the first key rather than become an index.
TEST(TSkeletalAnimationTest, SamplesEvenlySpacedKeys)
{
    const TSkeletalAnimation animation("Walk", {ChannelOf("arm", 4)}, 2.0f);
    EXPECT_FLOAT_EQ(animation.GetKeyRate(), 2.0f);
    struct TCase
    {
        float time;
        float translationX; // also the key position
    };
    // Keys sit 0.5 s apart; from 1.5 s on the last key holds; outside 0..length clamps.
    const TCase cases[] = {{0.0f, 0.0f},  {0.75f, 1.5f}, {0.25f, 0.5f},
                           {1.5f, 3.0f},  {1.9f, 3.0f},  {2.0f, 3.0f},
                           {-1.0f, 0.0f}, {50.0f, 3.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const TCase& test : cases)
    {
        const TSampled s = SampleOf(animation, "arm", test.time);
        ASSERT_TRUE(s.found) << test.time;
        EXPECT_NEAR(s.translation.x, test.translationX, 1e-5f) << test.time;
        EXPECT_NEAR(s.scale.x, 1.0f + test.translationX, 1e-5f) << test.time;
        // The angle about z follows the key position: 30 degrees per key.
        const float angle = 2.0f * std::atan2(s.rotation.z, s.rotation.w);
        EXPECT_NEAR(angle, test.translationX * 3.14159265f / 6.0f, 1e-4f) << test.time;
    }
}

TEST(TSkeletalAnimationTest, ChannelsMatchBonesExactlyAndSingleKeysHold)
{
    const TSkeletalAnimation animation("Wave", {ChannelOf("still", 1), ChannelOf("Arm", 5)}, 1.0f);
    // The first channel with more than one key sets the rate.
    EXPECT_FLOAT_EQ(animation.GetKeyRate(), 5.0f);
    for (const float time : {0.0f, 0.3f, 1.0f})
    {
        const TSampled s = SampleOf(animation, "still", time);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.translation, TVec3(0, 0, 0));
        EXPECT_EQ(s.rotation.w, 1.0f);
    }
    // Bone names are case-sensitive: the channel is called Arm, so arm is not found and the
    // outputs keep their initial 9s.
    const TSampled other = SampleOf(animation, "arm", 0.5f);
    EXPECT_FALSE(other.found);
    EXPECT_EQ(other.translation, TVec3(9, 9, 9));
}

// Without a usable length no key spacing can be worked out, so the rate reads 0 and all times give
// key 0. Infinity is treated the same way although it is greater than zero.
TEST(TSkeletalAnimationTest, ALengthThatIsNotPositiveSamplesTheFirstKey)
{
    for (const float length : {0.0f, -1.0f, std::numeric_limits<float>::infinity()})
    {
        const TSkeletalAnimation animation("Bad", {ChannelOf("arm", 3)}, length);
        EXPECT_EQ(animation.GetKeyRate(), 0.0f) << length;
        for (const float time : {0.0f, 0.5f, 5.0f})
        {
            const TSampled s = SampleOf(animation, "arm", time);
            ASSERT_TRUE(s.found);
            EXPECT_EQ(s.translation, TVec3(0, 0, 0)) << length << " at " << time;
        }
    }
}

TEST(TSkeletalAnimationTest, UnevenChannelsSampleOnlyTheKeysAllListsHold)
{
    TAnimationChannel uneven = ChannelOf("arm", 3);
    // Three rotations and translations but one scale leave a single complete key. With all three
    // keys in use, 0.9 s would give the translation of key 2 instead of 0.
    uneven.scales.resize(1);
    TAnimationChannel empty;
    empty.bone = "none";
    const TSkeletalAnimation animation("Odd", {uneven, empty}, 1.0f);
    const TSampled s = SampleOf(animation, "arm", 0.9f);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.translation, TVec3(0, 0, 0));
    EXPECT_FALSE(SampleOf(animation, "none", 0.5f).found);
}

class TSkeletalAnimationMessageTest : public Model3dTest
{
};

TEST_F(TSkeletalAnimationMessageTest, ShortKeyListsArePaddedAndEmptyChannelsDropped)
{
    HvProtoBuf::SkeletalAnimation message;
    message.set_name("Nod");
    message.set_length(1.0f);
    auto& channel = *message.add_channels();
    channel.set_bone("head");
    for (int k = 0; k < 3; ++k)
        QuatToMessage(TQuat(0, 0, 0, 1), *channel.add_rotations());
    // One translation for three rotations is repeated for the other keys. No scale is given at
    // all, so the scales are filled with ones.
    Vec3ToMessage({2, 0, 0}, *channel.add_translations());
    message.add_channels()->set_bone("empty");

    const std::shared_ptr<TSkeletalAnimation> animation =
        TSkeletalAnimation::CreateFromMessage("models/head", message);
    ASSERT_TRUE(animation);
    // The asset key is the container name followed by the animation name in angle brackets.
    EXPECT_EQ(m_manager->FindAsset("models/head<Nod>"), animation);
    ASSERT_EQ(animation->GetChannels().size(), 1u);
    const TAnimationChannel& built = animation->GetChannels()[0];
    EXPECT_EQ(built.translations, (std::vector<TVec3>(3, TVec3(2, 0, 0))));
    EXPECT_EQ(built.scales, (std::vector<TVec3>(3, TVec3(1, 1, 1))));
    EXPECT_TRUE(Logged("the channel of bone empty has no keys"));
}

TEST_F(TSkeletalAnimationMessageTest, RoundTripKeepsNameLengthAndKeys)
{
    const TSkeletalAnimation original("Walk", {ChannelOf("arm", 4), ChannelOf("leg", 2)}, 2.0f);
    HvProtoBuf::SkeletalAnimation message;
    original.SaveToMessage(message);
    const std::shared_ptr<TSkeletalAnimation> copy = TSkeletalAnimation::CreateFromMessage("m", message);
    // With a std::string on one side the characters are compared; two char pointers would compare
    // addresses only.
    EXPECT_EQ(copy->GetName().c_str(), std::string("Walk"));
    EXPECT_EQ(copy->GetDuration(), 2.0f);
    ASSERT_EQ(copy->GetChannels().size(), 2u);
    for (std::size_t c = 0; c < 2; ++c)
    {
        const TAnimationChannel& a = original.GetChannels()[c];
        const TAnimationChannel& b = copy->GetChannels()[c];
        EXPECT_EQ(a.bone.c_str(), std::string(b.bone.c_str()));
        EXPECT_EQ(a.translations, b.translations);
        EXPECT_EQ(a.scales, b.scales);
        ASSERT_EQ(a.rotations.size(), b.rotations.size());
        for (std::size_t k = 0; k < a.rotations.size(); ++k)
            EXPECT_EQ(a.rotations[k].z, b.rotations[k].z);
    }
}

TEST(T3dAnimationTest, CastFindsThe3dAnimationOrNothing)
{
    const auto animation =
        std::make_shared<TSkeletalAnimation>("Walk", std::vector<TAnimationChannel>{}, 1.0f);
    EXPECT_EQ(T3dAnimation::Cast(animation), animation);
    EXPECT_TRUE(animation->IsKindOf(TAnimation::ClassId()));
    EXPECT_TRUE(animation->IsKindOf(T3dAnimation::ClassId()));
    EXPECT_FALSE(T3dAnimation::Cast(nullptr));
}

} // namespace
} // namespace HV50

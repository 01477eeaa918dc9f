/*
 * Builds COLLADA animation libraries as text, reads them and checks the bone channels that come
 * out: how a matrix splits into rotation, translation and scale, where the duration comes from and
 * which channels are skipped. Animation writes the text of one channel, Read runs it through the
 * reader, and Animations collects the results from m_reader, so it is of use only after Read. Each
 * library with at least one usable channel gives one animation that holds all of its channels.
 */
#include "core/model3d/TSkeletalAnimation.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// One `animation` of one channel: times, a matrix per time (values given as text) and a target.
std::string Animation(const std::string& id, const std::string& target, const std::string& times,
                      int timeCount, const std::string& matrices, int matrixCount)
{
    // The ids of the parts come from the given id: "a" makes a-in, a-out and a-sampler, so the id
    // must be unique within a document. The two counts are passed separately, which lets a test
    // give more times than matrices.
    return "<animation id=\"" + id + "\">" + DaeFloatSource(id + "-in", times, timeCount, 1, DaeParams("T")) +
           DaeFloatSource(id + "-out", matrices, matrixCount, 16,
                          "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           "<sampler id=\"" + id + "-sampler\"><input semantic=\"INPUT\" source=\"#" + id +
           "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id + "-out\"/></sampler><channel source=\"#" +
           id + "-sampler\" target=\"" + target + "\"/></animation>";
}

class TDaeReaderAnimationsTest : public DaeReaderTest
{
protected:
    std::vector<std::shared_ptr<TSkeletalAnimation>> Animations() const
    {
        std::vector<std::shared_ptr<TSkeletalAnimation>> animations;
        TAnimationList& list = m_reader->GetAnimations();
        // An entry of another type becomes a null pointer in the result instead of being dropped,
        // so the size still matches the reader's list.
        for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
            animations.push_back(std::dynamic_pointer_cast<TSkeletalAnimation>(*entry));
        return animations;
    }
};

void ExpectVec3(const TVec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// q and -q are the same rotation.
void ExpectRotation(const TQuat& q, const TQuat& want)
{
    // A negative dot product means that q is the opposite form of the wanted rotation. With q =
    // (0, 0, -h, -h) and want = (0, 0, h, h), where h is the root of one half, it is -1, and
    // flipping the sign makes all four parts match.
    const float sign = q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * q.x, want.x, 1e-5f);
    EXPECT_NEAR(sign * q.y, want.y, 1e-5f);
    EXPECT_NEAR(sign * q.z, want.z, 1e-5f);
    EXPECT_NEAR(sign * q.w, want.w, 1e-5f);
}

TEST_F(TDaeReaderAnimationsTest, WholeMatrixChannelsBecomeKeysOfRotationTranslationAndScale)
{
    // A quarter turn about z in the bones' layout, moved by (0, 0, 4).
    TMat4 turn;
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are those of
    // 45 degrees, the root of one half.
    const float h = std::sqrt(0.5f);
    TQuat(0, 0, h, h).ToMatrix(turn);
    std::string turned;
    // k runs along the rows, k / 4 being the row and k % 4 the column. 11 is row 2, column 3, the
    // place of the z translation, which gets the 4. to_string writes six decimals, close enough
    // for the tolerance of 1e-5.
    for (int k = 0; k < 16; ++k)
        turned += std::to_string(k == 11 ? 4.0f : turn.m[k / 4][k % 4]) + " ";

    Read(DaeDocument(
        "<library_animations>" +
        Animation("a", "Bone01/transform", "0 1.5", 2,
                  "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1", 2) +
        Animation("b", "Bone02/matrix", "0.5 2", 2, std::string(kIdentity) + " " + turned, 2) +
        Animation("c", "Bone03/transform(0)(3)", "0 3", 2, std::string(kIdentity) + " " + kIdentity, 2) +
        Animation("d", "Bone04/rotateX.ANGLE", "0 3", 2, std::string(kIdentity) + " " + kIdentity, 2) +
        "</library_animations>"));
    // Channels "c" and "d" are skipped without counting as an error, so the read as a whole still
    // succeeds.
    EXPECT_TRUE(m_reader->Succeeded());
    const auto animations = Animations();
    ASSERT_EQ(animations.size(), 1u);
    ASSERT_TRUE(animations[0]);
    EXPECT_EQ(animations[0]->GetName(), TString("animation"));
    // The longest last key time; the element-wise and rotateX channels do not count.
    EXPECT_FLOAT_EQ(animations[0]->GetDuration(), 2.0f);

    const auto& channels = animations[0]->GetChannels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].bone, TString("Bone01"));
    ASSERT_EQ(channels[0].rotations.size(), 2u);
    // The translation is the fourth column of the matrix, that is numbers 4, 8 and 12 of the text:
    // "1 0 0 1 0 1 0 2 0 0 1 3" gives (1, 2, 3). The second key has 2 on the diagonal, which comes
    // out as a scale of 2 with no rotation.
    ExpectVec3(channels[0].translations[0], 1, 2, 3);
    ExpectVec3(channels[0].scales[0], 1, 1, 1);
    ExpectRotation(channels[0].rotations[0], TQuat());
    ExpectVec3(channels[0].translations[1], 0, 0, 0);
    ExpectVec3(channels[0].scales[1], 2, 2, 2);
    ExpectRotation(channels[0].rotations[1], TQuat());

    EXPECT_EQ(channels[1].bone, TString("Bone02"));
    ASSERT_EQ(channels[1].rotations.size(), 2u);
    ExpectVec3(channels[1].translations[1], 0, 0, 4);
    ExpectVec3(channels[1].scales[1], 1, 1, 1);
    ExpectRotation(channels[1].rotations[1], TQuat(0, 0, h, h));
}

TEST_F(TDaeReaderAnimationsTest, EveryLibraryMakesItsOwnAnimation)
{
    // The x translation is 100 in the document's units. With a unit of 0.01 metres it has to come
    // out as 100 * 0.01 = 1.
    const std::string key = "1 0 0 100 0 1 0 0 0 0 1 0 0 0 0 1";
    Read(DaeDocument(
        "<asset><unit meter=\"0.01\"/></asset><library_animations>" +
        Animation("a", "Hips/transform", "0", 1, key, 1) + "</library_animations><library_animations>" +
        Animation("b", "Hips/transform", "0 1", 2, key + " " + key, 2) + "</library_animations>"));
    const auto animations = Animations();
    ASSERT_EQ(animations.size(), 2u);
    // Both animations get the same name, so the name cannot tell them apart; their order, which is
    // that of the libraries, does.
    EXPECT_EQ(animations[0]->GetName(), TString("animation"));
    EXPECT_EQ(animations[1]->GetName(), TString("animation"));
    // A single key at time 0 is still a usable channel and gives a duration of 0.
    EXPECT_FLOAT_EQ(animations[0]->GetDuration(), 0.0f);
    EXPECT_FLOAT_EQ(animations[1]->GetDuration(), 1.0f);
    // Translations take the document's unit.
    ExpectVec3(animations[0]->GetChannels()[0].translations[0], 1, 0, 0);
}

TEST_F(TDaeReaderAnimationsTest, ChannelsWithoutUsableKeysAreSkipped)
{
    const std::string two = std::string(kIdentity) + " " + kIdentity;
    // The channel names a sampler that is not in the document.
    const std::string noSampler =
        "<animation id=\"n\"><channel source=\"#nothing\" target=\"N/transform\"/></animation>";
    // The sampler is there but has only its INPUT, so there are times and no matrices to go with
    // them.
    const std::string noOutput = "<animation id=\"o\">" + DaeFloatSource("o-in", "0", 1, 1, DaeParams("T")) +
                                 "<sampler id=\"o-s\"><input semantic=\"INPUT\" source=\"#o-in\"/></sampler>"
                                 "<channel source=\"#o-s\" target=\"O/transform\"/></animation>";
    Read(DaeDocument("<library_animations>" + noSampler + noOutput +
                     // Three times, two matrices: the two keys that have both remain.
                     Animation("short", "Short/transform", "0 1 2", 3, two, 2) +
                     // A sampler without keys makes no channel.
                     Animation("empty", "Empty/transform", "", 0, two, 2) +
                     "</library_animations><library_animations>" + noSampler + "</library_animations>"));
    const auto animations = Animations();
    ASSERT_EQ(animations.size(), 1u) << "a library without channels makes no animation";
    const auto& channels = animations[0]->GetChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].bone, TString("Short"));
    EXPECT_EQ(channels[0].rotations.size(), 2u);
    EXPECT_EQ(channels[0].translations.size(), 2u);
    EXPECT_EQ(channels[0].scales.size(), 2u);
    // The duration comes from the last time in the source, 2, although the last key that remains
    // is at time 1.
    EXPECT_FLOAT_EQ(animations[0]->GetDuration(), 2.0f);
    // The animation samples without reading past its keys.
    TQuat rotation;
    TVec3 translation, scale;
    // 1.9 lies within the duration but after the last remaining key at 1, so there is no later key
    // to blend with, and sampling must still succeed.
    EXPECT_TRUE(animations[0]->Sample("Short", 1.9f, rotation, translation, scale));
}

} // namespace
} // namespace HV50

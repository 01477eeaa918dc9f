/*
 * Holds key-framed bone tracks and answers which rotation, translation and scale a bone has at a
 * given time. CreateFromMessage turns a scene-file message into channels whose three lists are
 * equally long, and the constructor derives a single key rate from them. Sample multiplies the
 * clamped time by that rate to find two neighbouring keys and blends them; TSkeleton::Blend calls
 * it once per bone and running animation. Channels, length and key rate stay fixed after
 * construction, so sampling changes no state.
 */
#include "core/model3d/TSkeletalAnimation.h"

#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/MessageConversions.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

TString FromStd(const std::string& text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

// Every list gets one key per rotation; a shorter translation or scale list repeats its last key,
// an empty one holds no translation and unit scale.
template <typename Message>
std::vector<TVec3> KeysFitted(const Message& keys, std::size_t count, TVec3 fallback)
{
    std::vector<TVec3> fitted;
    fitted.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // The fallback is overwritten by each key read, so once the list runs out it still holds
        // the last one: keys A, B fitted to a count of 4 give A, B, B, B. Keys beyond the count
        // are not read.
        if (i < static_cast<std::size_t>(keys.size()))
            fallback = Vec3FromMessage(keys[static_cast<int>(i)]);
        fitted.push_back(fallback);
    }
    return fitted;
}

TVec3 Blend(const TVec3& from, const TVec3& to, float a)
{
    return a * to + (1.0f - a) * from;
}

} // namespace

const void* TSkeletalAnimation::ClassId()
{
    // The address of this static serves as the class id; its value is not used.
    static const char id = 0;
    return &id;
}

// ComputeKeyRate reads m_channels and m_length, so both must stay declared before m_keyRate in the
// class: members are initialised in declaration order.
TSkeletalAnimation::TSkeletalAnimation(const TString& name, std::vector<TAnimationChannel> channels,
                                       float length)
    : T3dAnimation(name), m_channels(std::move(channels)), m_length(length), m_keyRate(ComputeKeyRate())
{
    SetLoadState(Loaded);
}

std::shared_ptr<TSkeletalAnimation>
TSkeletalAnimation::CreateFromMessage(const TString& baseName, const HvProtoBuf::SkeletalAnimation& message)
{
    const TString name = FromStd(message.name());
    std::vector<TAnimationChannel> channels;
    channels.reserve(static_cast<std::size_t>(message.channels_size()));
    for (const HvProtoBuf::SkeletalAnimation::AnimationChannel& channelMessage : message.channels())
    {
        TAnimationChannel channel;
        channel.bone = FromStd(channelMessage.bone());
        // The rotation list decides how many keys a channel has, so a channel without rotations is
        // dropped even if it carries translations or scales.
        if (channelMessage.rotations_size() == 0)
        {
            Log(TString::Printf("TSkeletalAnimation : %s: the channel of bone %s has no keys and is dropped",
                                SubAssetName(baseName, name).c_str(), channel.bone.c_str()));
            continue;
        }
        for (const HvProtoBuf::Quat& rotation : channelMessage.rotations())
            channel.rotations.push_back(QuatFromMessage(rotation));
        const std::size_t count = channel.rotations.size();
        channel.translations = KeysFitted(channelMessage.translations(), count, TVec3(0, 0, 0));
        channel.scales = KeysFitted(channelMessage.scales(), count, TVec3(1, 1, 1));
        channels.push_back(std::move(channel));
    }
    auto animation = std::make_shared<TSkeletalAnimation>(name, std::move(channels), message.length());
    PublishSubAsset(baseName, name, animation);
    return animation;
}

bool TSkeletalAnimation::IsKindOf(const void* classId) const
{
    return classId == ClassId() || T3dAnimation::IsKindOf(classId);
}

// The key rate is not written, because the constructor derives it again from the channels and the
// length.
void TSkeletalAnimation::SaveToMessage(HvProtoBuf::SkeletalAnimation& message) const
{
    message.set_name(GetName().c_str(), static_cast<std::size_t>(GetName().ByteLength()));
    message.set_length(GetDuration());
    for (const TAnimationChannel& channel : m_channels)
    {
        HvProtoBuf::SkeletalAnimation::AnimationChannel& channelMessage = *message.add_channels();
        channelMessage.set_bone(channel.bone.c_str(), static_cast<std::size_t>(channel.bone.ByteLength()));
        for (std::size_t i = 0; i < channel.rotations.size(); ++i)
        {
            QuatToMessage(channel.rotations[i], *channelMessage.add_rotations());
            Vec3ToMessage(channel.translations[i], *channelMessage.add_translations());
            Vec3ToMessage(channel.scales[i], *channelMessage.add_scales());
        }
    }
}

// The first channel with more than one key sets the rate for the whole animation: 30 keys over 2
// seconds give 15 keys per second. Without such a channel the rate is 0, which keeps Sample on key
// 0.
float TSkeletalAnimation::ComputeKeyRate() const
{
    // Written as a negated comparison so that a NaN length is turned away too; dividing by a
    // length of 0 is also avoided here.
    if (!(m_length > 0.0f) || !std::isfinite(m_length))
        return 0.0f;
    for (const TAnimationChannel& channel : m_channels)
    {
        if (channel.rotations.size() > 1)
            return static_cast<float>(channel.rotations.size()) / m_length;
    }
    return 0.0f;
}

// Returns false when no channel drives the bone or the channel has no complete key; the three
// outputs are then left untouched.
bool TSkeletalAnimation::Sample(const TString& boneId, float time, TQuat& rotation, TVec3& translation,
                                TVec3& scale) const
{
    float t = std::min(time, GetDuration());
    // A NaN time fails the comparison and becomes 0, as does a negative time or length.
    if (!(t > 0.0f))
        t = 0.0f;
    const auto channel =
        std::find_if(m_channels.begin(), m_channels.end(),
                     [&](const TAnimationChannel& c) { return c.bone.Compare(boneId) == 0; });
    if (channel == m_channels.end())
        return false;

    // Channels built in code may hold uneven lists; only keys present in all three are used.
    const int count = static_cast<int>(
        std::min({channel->rotations.size(), channel->translations.size(), channel->scales.size()}));
    if (count == 0)
        return false;
    const float f = m_keyRate * t;
    // Limiting f to the key count before the cast keeps a huge value from overflowing int; the
    // clamp then picks a valid key. With 4 keys over 2 seconds the rate is 2, so time 0.75 gives f
    // = 1.5 and key 1, while time 2 gives f = 4 and key 3.
    const int i0 = std::clamp(static_cast<int>(std::min(f, static_cast<float>(count))), 0, count - 1);
    const int i1 = std::min(i0 + 1, count - 1);
    // Both indices meet on the last key, which is held without blending; this also covers a
    // channel with a single key.
    if (i0 == i1)
    {
        rotation = channel->rotations[static_cast<std::size_t>(i0)];
        translation = channel->translations[static_cast<std::size_t>(i0)];
        scale = channel->scales[static_cast<std::size_t>(i0)];
        return true;
    }
    // Here i0 is f cut to a whole number, so a lies from 0 up to but not including 1: f = 1.5
    // gives a = 0.5, halfway from key 1 to key 2.
    const float a = f - static_cast<float>(i0);
    const auto k0 = static_cast<std::size_t>(i0);
    const auto k1 = static_cast<std::size_t>(i1);
    SlerpQuat(rotation, channel->rotations[k0], channel->rotations[k1], a);
    translation = Blend(channel->translations[k0], channel->translations[k1], a);
    scale = Blend(channel->scales[k0], channel->scales[k1], a);
    return true;
}

} // namespace HV50

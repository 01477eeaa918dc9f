// The animation pass: whole-matrix animations of nodes become skeletal animations, one per
// animation library, each animated node a channel of rotation, translation and scale keys.

#include "core/base/Log.h"
#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TSkeletalAnimation.h"

#include <algorithm>
#include <cmath>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// The node id of a target that animates a node's whole matrix; false for any other target,
// including element-wise ones such as "node/transform(0)(3)".
bool WholeMatrixTarget(std::string_view target, TString& nodeId)
{
    std::size_t at = target.find("/transform");
    if (at == std::string_view::npos)
        at = target.find("/matrix");
    if (at == std::string_view::npos || target.find('(', at) != std::string_view::npos)
        return false;
    nodeId = TString(target.data(), static_cast<int>(at));
    return true;
}

const TiXmlElement* FindSampler(const TiXmlElement& animation, std::string_view id)
{
    for (const TiXmlElement* sampler = animation.FirstChildElement("sampler"); sampler;
         sampler = sampler->NextSiblingElement("sampler"))
    {
        if (DaeAttribute(sampler, "id") == id)
            return sampler;
    }
    return nullptr;
}

// The source named by the first input of the semantic, or an empty text.
TString InputSource(const TiXmlElement& sampler, std::string_view semantic)
{
    for (const TiXmlElement* input = sampler.FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
    {
        if (DaeAttribute(input, "semantic") == semantic)
            return DaeReference(DaeAttribute(input, "source"));
    }
    return TString();
}

float RowLength(const TMat4& m, int row)
{
    const float* r = m.m[row];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
}

// Translation from the fourth column; scale from the lengths of the first three rows once the
// translation is cleared; rotation from the rows scaled to unit length.
void DecomposeKeyMatrix(const TMat4& key, TQuat& rotation, TVec3& translation, TVec3& scale)
{
    TMat4 m = key;
    translation = TVec3(m.m[0][3], m.m[1][3], m.m[2][3]);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    const float lengths[3] = {RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)};
    scale = TVec3(lengths[0], lengths[1], lengths[2]);
    for (int row = 0; row < 3; ++row)
    {
        if (lengths[row] == 0.0f)
            continue;
        for (float& value : m.m[row])
            value /= lengths[row];
    }
    rotation = TQuat::FromMatrix(m);
    const float norm = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                 rotation.w * rotation.w);
    // A matrix without rotation information (all zero) keeps the identity.
    rotation = norm > 0.0f && std::isfinite(norm) ? ScaleQuat(1.0f / norm, rotation) : TQuat();
}

} // namespace

bool TDaeReader::ReadAnimations()
{
    bool success = true;
    for (const TiXmlElement* library = m_root.FirstChildElement("library_animations"); library;
         library = library->NextSiblingElement("library_animations"))
    {
        std::vector<TAnimationChannel> channels;
        float length = 0.0f;
        for (const TiXmlElement* animation = library->FirstChildElement("animation"); animation;
             animation = animation->NextSiblingElement("animation"))
            success &= ReadAnimation(*animation, channels, length);
        if (!channels.empty())
            m_animations.PushBack(
                std::make_shared<TSkeletalAnimation>("animation", std::move(channels), length));
    }
    return success;
}

bool TDaeReader::ReadAnimation(const TiXmlElement& animation, std::vector<TAnimationChannel>& channels,
                               float& length)
{
    NoteLeftOutChildren(animation);
    bool success = true;
    for (const TiXmlElement* source = animation.FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        success &= m_sources.ReadSource(*source);

    for (const TiXmlElement* channel = animation.FirstChildElement("channel"); channel;
         channel = channel->NextSiblingElement("channel"))
    {
        TAnimationChannel made;
        if (!WholeMatrixTarget(DaeAttribute(channel, "target"), made.bone))
            continue;
        const TString samplerId = DaeReference(DaeAttribute(channel, "source"));
        const TiXmlElement* sampler = FindSampler(animation, samplerId.c_str());
        if (!sampler)
            continue;
        const TDaeAccessor* times = m_sources.FindFloatAccessor(InputSource(*sampler, "INPUT"));
        const TDaeAccessor* values = m_sources.FindFloatAccessor(InputSource(*sampler, "OUTPUT"));
        if (!times || !values)
            continue;
        const std::vector<TMat4> matrices = values->ReadMatrices(m_unitScale);
        // Only keys that have both a time and a matrix are kept.
        const std::size_t keys =
            std::min(static_cast<std::size_t>(std::max(times->GetCount(), 0)), matrices.size());
        if (keys == 0)
        {
            Log(TString::Printf("TDaeReader: %s: channel of %s has no key with a time and a matrix; skipped",
                                m_baseName.c_str(), made.bone.c_str()));
            continue;
        }
        if (keys < static_cast<std::size_t>(times->GetCount()))
            Log(TString::Printf("TDaeReader: %s: channel of %s has %zu matrices for %d times; the keys "
                                "without a matrix are dropped",
                                m_baseName.c_str(), made.bone.c_str(), matrices.size(), times->GetCount()));
        const float lastTime = times->GetFloat(times->GetCount() - 1, 0);
        if (lastTime > length)
            length = lastTime;
        made.rotations.resize(keys);
        made.translations.resize(keys);
        made.scales.resize(keys);
        for (std::size_t k = 0; k < keys; ++k)
            DecomposeKeyMatrix(matrices[k], made.rotations[k], made.translations[k], made.scales[k]);
        channels.push_back(std::move(made));
    }
    return success;
}

} // namespace HV50

/*
 * Turns serialized effect data into effect objects in two steps: ParseEffectMessage fills a
 * message from bytes, and TEffect::CreateFromMessage picks a class by the parts present and lets
 * the new object load itself. 3D classes are reached through a table of creator functions indexed
 * by kind, so this code names none of them. A kind's creator has to be registered before its first
 * message arrives, otherwise the result is null.
 */
#include "core/render/EffectFactory.h"

#include "core/base/Log.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/T2dEffect.h"
#include "core/render/TEffect.h"

#include <array>
#include <atomic>
#include <google/protobuf/io/coded_stream.h>

namespace HV50
{

namespace
{

// Built on first use, so registration works even during static initialisation. The entries start
// null, and the array size must match the number of T3dEffectKind values, which index it.
std::array<std::atomic<T3dEffectCreator>, 3>& Creators()
{
    static std::array<std::atomic<T3dEffectCreator>, 3> creators{};
    return creators;
}

// A new effect of a registered 3D kind; empty, with a log line, when its layer registered none.
std::shared_ptr<TEffect> Create3dEffect(T3dEffectKind kind, const char* partName)
{
    // The creator is loaded once and that copy is both tested and called, so a concurrent removal
    // cannot make the call go through null.
    if (const T3dEffectCreator creator = Creators()[static_cast<std::size_t>(kind)].load())
        return creator();
    Log(TString::Printf("No effect class is registered for the %s part of a q3d effect.", partName));
    return nullptr;
}

} // namespace

void Register3dEffectCreator(T3dEffectKind kind, T3dEffectCreator creator)
{
    Creators()[static_cast<std::size_t>(kind)].store(creator);
}

bool ParseEffectMessage(const std::uint8_t* data, std::size_t size, HvProtoBuf::Effect& message)
{
    message.Clear();
    // The stream takes its size as an int, so a larger size would not survive the cast.
    if (size > static_cast<std::size_t>(INT32_MAX))
        return false;
    google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
    input.SetRecursionLimit(MaxEffectNesting);
    // A stray group-end tag stops the parse early yet reports success: all input must be used.
    return message.ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
}

std::shared_ptr<TEffect> TEffect::CreateFromMessage(const TString& scenePath,
                                                    const HvProtoBuf::Effect& message)
{
    std::shared_ptr<TEffect> effect;
    // The order decides: if several parts are present, the first one tested selects the class.
    if (message.has_inking())
        effect = Create3dEffect(T3dEffectKind::Inking, "InkingEffect");
    else if (message.has_toon_shading())
        effect = Create3dEffect(T3dEffectKind::ToonShading, "ToonShadingEffect");
    else if (message.has_effect3d())
        effect = Create3dEffect(T3dEffectKind::Effect3d, "Effect3d");
    else if (message.has_effect2d())
        effect = T2dEffect::Create();
    else if (message.has_basic_effect())
        Log("An un-subclassed TBasicEffect was found in the q3d file.  TBasicEffects cannot be "
            "instantiated.");
    else if (message.has_abstract_effect())
        effect = std::make_shared<TEffect>();
    // Still null for a basic effect, an unregistered 3D kind or a message with none of these
    // parts, so callers must expect null.
    if (effect != nullptr)
        effect->LoadFromMessage(scenePath, message);
    return effect;
}

} // namespace HV50

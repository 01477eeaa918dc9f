#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace HvProtoBuf
{
class Effect;
}

namespace HV50
{

class TEffect;

// The 3D effect classes live in the 3D layer, which registers how to make them; TEffect's
// CreateFromMessage asks here for the class a message's 3D part selects.
enum class T3dEffectKind
{
    Inking,
    ToonShading,
    Effect3d,
};
using T3dEffectCreator = std::shared_ptr<TEffect> (*)();

// Replaces the creator of the kind; null removes it. Called at start-up, before scenes load.
void Register3dEffectCreator(T3dEffectKind kind, T3dEffectCreator creator);

// The deepest nesting of messages below an Effect that parsing accepts (next passes included).
constexpr int MaxEffectNesting = 64;

// Parses serialized bytes into the message (cleared first). False for malformed data, nesting
// deeper than MaxEffectNesting, or input that does not end cleanly.
bool ParseEffectMessage(const std::uint8_t* data, std::size_t size, HvProtoBuf::Effect& message);

} // namespace HV50

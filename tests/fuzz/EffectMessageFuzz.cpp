// Feeds arbitrary bytes to the effect factory: the parse with its nesting limit, the class choice
// and loading of the effect and its passes, then saving the effect back to a message.

#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectFactory.h"
#include "core/render/TEffect.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HV50::FuzzInput input(data, size);
    const std::string scenePath = input.String(64);
    const std::string bytes = input.Rest();
    HvProtoBuf::Effect message;
    if (!HV50::ParseEffectMessage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), message))
        return 0;
    const std::shared_ptr<HV50::TEffect> effect =
        HV50::TEffect::CreateFromMessage(scenePath.c_str(), message);
    if (effect == nullptr)
        return 0;
    HvProtoBuf::Effect saved;
    effect->SaveToMessage(saved);
    // What the effect saves is a message the parser accepts again.
    const std::string savedBytes = saved.SerializeAsString();
    HvProtoBuf::Effect reparsed;
    if (!HV50::ParseEffectMessage(reinterpret_cast<const std::uint8_t*>(savedBytes.data()), savedBytes.size(),
                                  reparsed))
        std::abort();
    return 0;
}

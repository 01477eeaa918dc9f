#pragma once

#include "core/model3d/schema/q3dfile.pb.h"

#include <cstddef>
#include <cstdint>

namespace HV50
{

// The largest scene file read, in bytes (64 MiB).
constexpr std::size_t MaxQ3dFileBytes = 64u * 1024u * 1024u;
// The deepest nesting of messages below the root.
constexpr int MaxQ3dNesting = 64;

// Parses a whole scene file into the message (cleared first). False for an input over
// MaxQ3dFileBytes, malformed data, nesting deeper than MaxQ3dNesting, a missing required field
// anywhere, or input that does not end cleanly at a field of the root.
bool ParseQ3dFile(const std::uint8_t* data, std::size_t size, HvProtoBuf::Q3dFile& file);

} // namespace HV50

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
// Every nested message the parse builds costs far more memory than the two bytes it may take in
// the file; a scene needs, on average, at least this many bytes per nested message (a vertex
// position takes 17), so memory stays within a small multiple of the file's size.
constexpr std::size_t MinQ3dBytesPerRecord = 8;
// Nested messages any file may hold beyond that share.
constexpr std::size_t Q3dRecordAllowance = 4096;

// Whether the parse of the data would build no more nested messages than its size allows: every
// length-delimited field that reads as fields counts as one, however deep. Fields that are text
// or packed numbers may count too, so the count errs high, never low.
bool Q3dRecordsFitSize(const std::uint8_t* data, std::size_t size);

// Parses a whole scene file into the message (cleared first). False for an input over
// MaxQ3dFileBytes or holding more nested messages than Q3dRecordsFitSize allows, malformed data,
// nesting deeper than MaxQ3dNesting, a missing required field anywhere, or input that does not
// end cleanly at a field of the root.
bool ParseQ3dFile(const std::uint8_t* data, std::size_t size, HvProtoBuf::Q3dFile& file);

} // namespace HV50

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
// What the parse may cost in memory. Every nested message becomes an object of its own, with its
// slot in a list and the allocator's header: about Q3dRecordMemoryBytes, however few bytes it
// takes in the file (two when empty). Measured, the densest scenes the writer makes (skinned
// vertices with position, colour and texture coordinates: seven nested messages in some fifty
// bytes a vertex) take about seven times their size once parsed; a file of empty messages would
// take thirty-two.
constexpr std::size_t Q3dRecordMemoryBytes = 96;
constexpr std::size_t Q3dMemoryPerFileByte = 24;
// The memory any file may take beyond that share (1 MiB).
constexpr std::size_t Q3dMemoryAllowance = 1024u * 1024u;

// Whether the nested messages the parse of the data would build fit the memory its size allows:
// every length-delimited field that reads as fields counts as one, however deep. Fields that are
// text or packed numbers may count too, so the count errs high, never low.
bool Q3dRecordsFitSize(const std::uint8_t* data, std::size_t size);

// Parses a whole scene file into the message (cleared first). False for an input over
// MaxQ3dFileBytes or holding more nested messages than Q3dRecordsFitSize allows, malformed data,
// nesting deeper than MaxQ3dNesting, a missing required field anywhere, or input that does not
// end cleanly at a field of the root.
bool ParseQ3dFile(const std::uint8_t* data, std::size_t size, HvProtoBuf::Q3dFile& file);

} // namespace HV50

#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The metrics file on disk, shared by every copy of the game that runs at once: records are
// appended as whole lines, the exit post reads the oldest ones and, once they were accepted,
// removes them while keeping whatever was appended meanwhile. The file never grows past a cap.

namespace HV50
{

// The most the metrics file holds; records that would take it past this are dropped.
constexpr std::size_t kMaxMetricsFileBytes = 8u << 20;

// Appends the line (or lines) in one write under the file's lock. False when the lock does not
// come (logged), the file does not open, or it would pass kMaxMetricsFileBytes (logged once for
// the records dropped until one fits again).
bool AppendMetricsLine(const std::string& path, const std::string& line);

// Removes the temporary files of a rewrite (RemoveMetricsHead, ReplaceMetricsFile) that was
// killed, under the file's lock; while another copy holds it, nothing.
void RemoveMetricsLeftovers(const std::string& path);

// Replaces the whole file with the bytes under its lock. False (logged) when nothing was written.
bool ReplaceMetricsFile(const std::string& path, const std::string& bytes);

// The first maxBytes of the file at most; nothing when it does not open.
std::optional<std::string> ReadMetricsHead(const std::string& path, std::size_t maxBytes);

// Removes the head from the start of the file, under the file's lock, keeping everything after
// it (records appended since the head was read included); the file is replaced atomically. When
// the file no longer starts with the head (another copy removed it first), nothing is removed.
// What follows the head is cut to its newest whole records within kMaxMetricsFileBytes (a file
// may have grown past the cap before there was one).
// False (logged) when nothing was removed.
bool RemoveMetricsHead(const std::string& path, const std::string& head);

} // namespace HV50

#pragma once

#include <string>

namespace HV50
{

// Moves a file out of the way, whatever its kind (a plain file, a pipe, a folder, a link), to the
// name aside, or to aside followed by 1, 2 ... 999 when that name is taken, and makes the move
// durable. A file of the new name is never replaced, also not one that another program sets
// aside at the same moment. Returns the name the file took; empty when no move worked (errno
// tells why: ENOENT when the file is gone, EEXIST when every name is taken).
std::string SetFileAside(const std::string& path, const std::string& aside);

} // namespace HV50

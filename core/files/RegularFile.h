#pragma once

namespace HV50
{

// Opens a system path with open(2) flags only when it names a regular file. A FIFO, device,
// socket, terminal or folder is refused before it is opened and checked again once open (the
// name may change in between); the open never waits, and a refusal is logged. Returns the
// descriptor (close-on-exec, blocking), or -1 with errno set.
int OpenRegularFile(const char* path, int flags);

} // namespace HV50

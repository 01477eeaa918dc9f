#pragma once

#include <cstdint>

namespace HV50
{

// The text of a Direct3D or DirectSound result code for the log line
// "DX Error: %s (0x%x), File %s, Line %d": the code's name, ": " and a short description, for
// example "D3DERR_DEVICELOST: The device was lost and cannot be reset yet.". A code outside the
// table gives "Unknown: Unknown result code.". The text belongs to the calling thread and stays
// valid until that thread's next call.
const char* DxErrorText(int32_t result);

} // namespace HV50

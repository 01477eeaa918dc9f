#pragma once

namespace HV50
{

// The data cipher's key of the hiscore file target, shared with the program that writes its seeds.
constexpr const char* kFuzzHiscoreKey = "RnV6ek1lS2V5";

} // namespace HV50

#pragma once

namespace HV50
{

// Stops the program when the Protocol Buffers library it runs with does not fit the one the
// scene schema was compiled against.
void VerifyProtobufRuntime();
// Releases the library's default instances; no message may be used afterwards.
void ShutdownProtobufRuntime();

} // namespace HV50

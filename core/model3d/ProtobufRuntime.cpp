/*
 * Wraps two process-wide Protocol Buffers calls, the version check for startup and the final
 * cleanup.
 */
#include "core/model3d/ProtobufRuntime.h"

#include <google/protobuf/message_lite.h>
#include <google/protobuf/stubs/common.h>

namespace HV50
{

void VerifyProtobufRuntime()
{
    GOOGLE_PROTOBUF_VERIFY_VERSION;
}

void ShutdownProtobufRuntime()
{
    google::protobuf::ShutdownProtobufLibrary();
}

} // namespace HV50

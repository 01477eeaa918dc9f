#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The engine's failure reporter: a failure found at a source location goes to the log as
// "file(line): message"; the message-only form logs the message as it is.
class TFailure
{
public:
    static void Report(const char* file, int line, const TString& message);
    static void Report(const TString& message);
};

// Reports the message with the location of the calling line.
#define HV50_REPORT_FAILURE(message) ::HV50::TFailure::Report(__FILE__, __LINE__, (message))

} // namespace HV50

/*
 * Formats failure messages and passes them to the log.
 */
#include "core/base/TFailure.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"

namespace HV50
{

void TFailure::Report(const char* file, int line, const TString& message)
{
    // A null file prints as an empty name.
    Log(TStringFormatter::Format("%s(%d): %s", file != nullptr ? file : "", line, message));
}

void TFailure::Report(const TString& message)
{
    Log(message);
}

} // namespace HV50

#pragma once

#include "compat/DSoundTypes.h"

namespace HV50
{

// Logs a failed sound device call as "DX Error: <text> (0x<code>), File <tag>, Line <line>".
void LogDxError(DSResult result, const char* fileTag, int line);

} // namespace HV50

#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The endpoint named by "hiscoreserver.txt" in the working folder: its first line (at most 511
// bytes) without the line break. Empty when the file does not open or names no http or https URL
// (logged).
TString ReadHiscoreEndpointFile();

// True when requests may go to the URL: https anywhere (certificates are checked), plain http
// only to this machine (localhost, 127.x.x.x, [::1]). Refusals are logged.
bool IsAllowedHiscoreEndpoint(const TString& url);

} // namespace HV50

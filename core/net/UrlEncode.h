#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The text with every byte outside RFC 3986's unreserved set (letters, digits, "-", ".", "_",
// "~") written as "%" and two upper-case hexadecimal digits; non-ASCII characters go byte by
// byte in their UTF-8 form. Safe as a form name or value and inside a URL query.
TString UrlEncode(const TString& text);

} // namespace HV50

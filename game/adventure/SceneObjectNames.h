#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Layer names are segments joined by '-', e.g. act2-pick-golden_key.

// The segment after the first n (0 gives the first); the last one when there are fewer.
TString NameSegment(int n, const TString& name);
TString LastNameSegment(const TString& name);
// A name containing "act" loses everything through its first '-'.
TString StripActSegment(const TString& name);
// The last segment with every '_' as a blank: the list text of an object without a string entry.
TString MakeDefaultListName(const TString& name);
bool ContainsMarker(const TString& name, const char* marker);

} // namespace HV50

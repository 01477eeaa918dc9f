#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The name without its first count segments; a name that runs out of '-' keeps what is left.
TString DropLeadingSegments(const TString& name, int count);
// An item's key, its name without the marker and group: inv-kitchen-knife and inv-knife give knife.
TString InventoryItemKey(const TString& name);
// The folder of a path without its last '/'; empty when there is none.
TString PathFolder(const TString& path);

} // namespace HV50

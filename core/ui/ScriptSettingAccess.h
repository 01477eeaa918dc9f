#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Whether a script may read the setting. Settings that hold a key or identify the machine (the
// player records' key, the install key, the computer id and the cheat code made from it) stay
// with the engine: a level could send them out. So does any setting whose name holds "key",
// "password", "secret" or "token", whatever its letter case. Refusals are logged.
bool ScriptMayReadSetting(const TString& name);

} // namespace HV50

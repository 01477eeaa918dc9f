#pragma once

#include "core/base/TString.h"

// The engine's global settings: one process-wide map from setting name to value, both text,
// names case-sensitive. The game writes its identity into it, the settings file and the
// command line add to it, and every subsystem reads it. The map is read and written from any
// thread; each operation is atomic.

namespace HV50
{

// The stored value, or the default when the name is absent. A stored empty value is returned
// as empty, not as the default.
TString GetSetting(const TString& name, const TString& defaultValue = TString());

// True when the value converts to a non-zero integer ("1" is true; "0", empty, non-numeric
// text and a missing setting are false).
bool GetSettingBool(const TString& name);

// Stores the value (inserting or replacing), re-evaluates the cheat flag when the name is one
// of "encryptionkey", "cheatcode" or "computerid", then passes name and value to the setting
// hook when one is installed.
void SetSetting(const TString& name, const TString& value);

// Empties the map (at shutdown, after the platform data is gone).
void ClearSettings();

// Recomputes "cheatmode" ("1" or "0"): on only when the cheat code, deciphered with the
// encryption key, equals "computerid". Missing "cheatcode", "encryptionkey" or "computerid"
// are entered as empty values.
void EvaluateCheatFlag();

// Called by SetSetting after each store, outside the map's lock. The platform installs its hook
// once it holds its platform data and removes it (null) before that goes away.
using TSettingHook = void (*)(const TString& name, const TString& value);
void SetSettingHook(TSettingHook hook);

} // namespace HV50

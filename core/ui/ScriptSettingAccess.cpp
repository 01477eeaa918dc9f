/*
 * Decides from the name alone whether a script may read a setting: the lowercased name is refused
 * when it equals a listed identifier or contains a listed part.
 */
#include "core/ui/ScriptSettingAccess.h"

#include "core/base/Log.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace HV50
{

namespace
{

// Machine and player identifiers whose names say nothing of a key.
constexpr const char* IdentifierSettings[] = {"computerid", "postmetricsid", "cheatcode"};
// Found anywhere in the name: "HotKeys" is refused for its "key". Entries must be lowercase, as
// the name is lowered before the comparison.
constexpr const char* SecretNameParts[] = {"key", "password", "secret", "token"};

std::string Lowered(const TString& name)
{
    std::string lowered = name.c_str();
    // As unsigned char, a byte above 127 does not reach std::tolower as a negative value, which
    // would be undefined.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace

bool ScriptMayReadSetting(const TString& name)
{
    const std::string lowered = Lowered(name);
    const bool secret =
        std::any_of(std::begin(IdentifierSettings), std::end(IdentifierSettings),
                    [&](const char* identifier) { return lowered == identifier; }) ||
        std::any_of(std::begin(SecretNameParts), std::end(SecretNameParts),
                    [&](const char* part) { return lowered.find(part) != std::string::npos; });
    if (secret)
        Log(TString::Printf("Not given to a script: the setting %s", name.c_str()));
    return !secret;
}

} // namespace HV50

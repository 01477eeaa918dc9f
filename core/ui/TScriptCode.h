#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"

#include <memory>
#include <string>

namespace HV50
{

// A script file compiled once: the bytes of a LuaJIT bytecode chunk with its line information
// (errors it raises name the file and line). Made loaded; it never goes through the loader.
class TScriptCode : public TAsset
{
public:
    explicit TScriptCode(std::string code);

    static const void* ClassId();
    const char* GetClassName() const override { return "TScriptCode"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TAsset::IsKindOf(classId);
    }
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    // Binary: the byte count is the string's size, not the position of a NUL.
    const std::string& GetCode() const { return m_code; }

    // Makes LoadScriptCode the asset manager's finder of ".lua" files.
    static void RegisterAssetKind();

private:
    std::string m_code;
};

// The compiled code of a script file: the TScriptCode asset registered under the name, or the
// file (the name up to its first '?') compiled through the engine's file layer and registered
// under that name. Null for an empty name or a file that does not compile; then errorText, when
// given, receives the reason.
std::shared_ptr<TScriptCode> LoadScriptCode(const TString& file, TString* errorText = nullptr);

} // namespace HV50

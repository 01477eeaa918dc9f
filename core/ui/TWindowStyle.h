#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"

#include <memory>

struct lua_State;

namespace HV50
{

class TLuaFunction;
class TLuaTable;

// How a window reads its Lua description. An attribute is looked up in the description itself,
// then in the global gCurrentDefaultStyle and along that style's "parent" chain, so that a dialog
// sets its defaults once for the windows that follow. A field set to false is found. Getters
// never raise Lua errors and leave the stack as they found it.
class TWindowStyle
{
public:
    // The description is not owned and must outlive the style.
    explicit TWindowStyle(TLuaTable* description) : m_description(description) {}
    virtual ~TWindowStyle() = default;
    TWindowStyle(const TWindowStyle&) = delete;
    TWindowStyle& operator=(const TWindowStyle&) = delete;

    // A value found but of the wrong kind, or a text past ScriptKeepLimits::TextBytes, gives the
    // default and a log line naming the key.
    double GetNumber(const TString& key, double defaultValue) const;
    // A window's position or size: a number within MaxPlacement either way (far above every
    // placement code, TWindow), cut to a whole number. Past it, or not a number at all, it gives
    // the default and a log line naming the key, as a value of the wrong kind does.
    static constexpr int MaxPlacement = 1 << 18;
    int GetPlacement(const TString& key, int defaultValue) const;
    TString GetString(const TString& key, const TString& defaultValue) const;
    // Elements 1 to 4 of a table as red, green, blue and alpha, missing ones 0.
    TColor GetColor(const TString& key, const TColor& defaultValue) const;
    // The value as a flag (TScript::PopBool): text and other kinds give false and are logged.
    bool GetBool(const TString& key, bool defaultValue) const;
    // A new wrapper of a table value; null when missing or not a table.
    std::unique_ptr<TLuaTable> GetTable(const TString& key) const;
    // A new wrapper of the value, whatever its kind; null when missing.
    std::unique_ptr<TLuaFunction> GetFunction(const TString& key) const;

    TLuaTable* GetDescription() const { return m_description; }

private:
    // Pushes the value found for the key and answers true; pushes nothing and answers false
    // when neither the description nor the style chain has it.
    bool Find(lua_State* state, const TString& key) const;
    void ReportWrongKind(lua_State* state, const TString& key, const char* wanted) const;

    TLuaTable* m_description;
};

} // namespace HV50

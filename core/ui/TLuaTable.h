#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"
#include "core/ui/TLuaObjectWrapper.h"

#include <memory>

namespace HV50
{

// Keeps a Lua table (or any value taken as one) alive for engine code and reads its fields. A
// value that is not a table has no fields. The getters work on the main stack of the wrapper's
// state and leave it as they found it; metatables apply to field lookups.
class TLuaTable : public TLuaObjectWrapper
{
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    // Anchors the same table under its own key: the two wrappers are independent.
    TLuaTable(const TLuaTable& other) : TLuaObjectWrapper(other) {}

    // Hands the table to the script of its state, which deletes it when its next script call
    // begins; the answer stays valid until then. Without a script the table is deleted at once
    // (logged) and the answer is null.
    static TLuaTable* AddToPendingDeletes(std::unique_ptr<TLuaTable> table);

    // Push table[key] onto the main stack and answer true when it is not nil; otherwise push
    // nothing and answer false.
    bool PushField(const TString& key) const;
    bool PushElement(int index) const;

    // The field as text; the default when it is nil, empty text when it is neither text nor a number.
    TString GetString(const TString& key, const TString& defaultValue) const;
    TString GetStringAt(int index, const TString& defaultValue) const;
    // The field as a number (0 when it does not convert); the default when it is nil.
    double GetNumber(const TString& key, double defaultValue) const;
    double GetNumberAt(int index, double defaultValue) const;
    // A new wrapper of the element when it is a table, else null.
    std::unique_ptr<TLuaTable> GetTableAt(int index) const;
    // When the element is a table, its elements 1 to 4 as red, green, blue and alpha, each
    // missing one taken from the default; otherwise the default.
    TColor GetColorAt(int index, const TColor& defaultValue) const;

private:
    // Pushes table[key] for the key on top of the stack, which it replaces.
    bool LookUpKeyOnTop() const;
};

} // namespace HV50

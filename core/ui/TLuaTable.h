#pragma once

#include "core/ui/TLuaObjectWrapper.h"

namespace HV50
{

// Keeps a Lua table (or any value taken as one) alive for engine code.
class TLuaTable : public TLuaObjectWrapper
{
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    // Anchors the same table under its own key: the two wrappers are independent.
    TLuaTable(const TLuaTable& other) : TLuaObjectWrapper(other) {}
};

} // namespace HV50

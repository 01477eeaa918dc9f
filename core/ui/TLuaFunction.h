#pragma once

#include "core/ui/TLuaObjectWrapper.h"

namespace HV50
{

// Keeps a Lua function (or any value taken as one) alive for engine code.
class TLuaFunction : public TLuaObjectWrapper
{
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
};

} // namespace HV50

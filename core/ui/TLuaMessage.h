#pragma once

#include "core/ui/TLuaObjectWrapper.h"

namespace HV50
{

// Keeps a Lua message userdata alive for engine code.
class TLuaMessage : public TLuaObjectWrapper
{
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
};

} // namespace HV50

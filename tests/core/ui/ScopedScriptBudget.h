#pragma once

#include "core/base/ScriptMemoryAccount.h"

#include <cstddef>

namespace HV50
{

// The scripts' memory budget for one test; the default again afterwards.
class ScopedScriptBudget
{
public:
    explicit ScopedScriptBudget(std::size_t bytes) { Set(bytes); }
    ~ScopedScriptBudget() { ScriptMemoryAccount::SetBudget(0); }
    ScopedScriptBudget(const ScopedScriptBudget&) = delete;
    ScopedScriptBudget& operator=(const ScopedScriptBudget&) = delete;

    void Set(std::size_t bytes) const { ScriptMemoryAccount::SetBudget(bytes); }
};

} // namespace HV50

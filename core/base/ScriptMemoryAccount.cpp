/*
 * Counts script memory in one process-wide atomic total, which script growth may not push past the
 * budget. A thread-local pointer names the innermost growth scope, and TakeForCaller reads it to
 * choose between the checked and the unchecked way of taking bytes. The held-bytes objects carry
 * each amount taken and return it when destroyed, so every move must leave its source at zero.
 */
#include "core/base/ScriptMemoryAccount.h"

#include <atomic>

namespace HV50
{
namespace
{

std::atomic<std::size_t> g_budget{ScriptMemoryAccount::DefaultBudget};
std::atomic<std::size_t> g_used{0};
thread_local TScriptGrowthScope* t_growthScope = nullptr;

} // namespace

std::size_t ScriptMemoryAccount::Budget()
{
    return g_budget.load(std::memory_order_relaxed);
}

std::size_t ScriptMemoryAccount::Used()
{
    return g_used.load(std::memory_order_relaxed);
}

void ScriptMemoryAccount::SetBudget(std::size_t bytes)
{
    g_budget.store(bytes != 0 ? bytes : DefaultBudget, std::memory_order_relaxed);
}

bool ScriptMemoryAccount::HasRoom(std::size_t bytes)
{
    const std::size_t budget = Budget();
    const std::size_t used = Used();
    // Unchecked takes can push the total past the budget, where the subtraction would wrap to a
    // huge number. With a budget of 100 and 90 used, 10 more fit and 11 do not.
    return used <= budget && bytes <= budget - used;
}

bool ScriptMemoryAccount::TryTake(std::size_t bytes)
{
    const std::size_t budget = Budget();
    std::size_t used = g_used.load(std::memory_order_relaxed);
    do
    {
        // A failed exchange reloads the total into used, so the room is checked again against what
        // other threads have taken meanwhile.
        if (used > budget || bytes > budget - used)
            return false;
    } while (!g_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void ScriptMemoryAccount::Take(std::size_t bytes)
{
    g_used.fetch_add(bytes, std::memory_order_relaxed);
}

void ScriptMemoryAccount::GiveBack(std::size_t bytes)
{
    g_used.fetch_sub(bytes, std::memory_order_relaxed);
}

TScriptHeldBytes& TScriptHeldBytes::operator=(TScriptHeldBytes&& other) noexcept
{
    if (this != &other)
    {
        // Returns this object's old bytes before they are overwritten; otherwise they would stay
        // counted for good.
        ScriptMemoryAccount::GiveBack(m_bytes);
        m_bytes = other.m_bytes;
        other.m_bytes = 0;
    }
    return *this;
}

TScriptHeldBytes TScriptHeldBytes::TryTake(std::size_t bytes)
{
    return ScriptMemoryAccount::TryTake(bytes) ? TScriptHeldBytes(bytes) : TScriptHeldBytes();
}

TScriptHeldBytes TScriptHeldBytes::Take(std::size_t bytes)
{
    ScriptMemoryAccount::Take(bytes);
    return TScriptHeldBytes(bytes);
}

TScriptHeldBytes TScriptHeldBytes::TakeForCaller(std::size_t bytes)
{
    TScriptGrowthScope* const scope = t_growthScope;
    if (!scope || !scope->m_scriptGrows)
        return Take(bytes);
    TScriptHeldBytes held = TryTake(bytes);
    // A request for zero bytes also comes back empty, but is no refusal.
    if (held.IsEmpty() && bytes > 0)
    {
        scope->m_refused = true;
        if (scope->m_onRefused)
            scope->m_onRefused(scope->m_context);
    }
    return held;
}

bool TScriptHeldBytes::ResizeForCaller(std::size_t bytes)
{
    if (bytes <= m_bytes)
    {
        ScriptMemoryAccount::GiveBack(m_bytes - bytes);
        m_bytes = bytes;
        return true;
    }
    TScriptHeldBytes growth = TakeForCaller(bytes - m_bytes);
    // The growth is above zero here, so empty can only mean refused.
    if (growth.IsEmpty())
        return false;
    m_bytes = bytes;
    // The bytes now belong to this object. Growing from 100 to 150 takes 50, which the temporary's
    // destructor would give back if it still held them.
    growth.m_bytes = 0;
    return true;
}

TScriptGrowthScope::TScriptGrowthScope() : m_outer(t_growthScope), m_scriptGrows(false)
{
    t_growthScope = this;
}

TScriptGrowthScope::TScriptGrowthScope(TOnRefused onRefused, void* context)
    : m_outer(t_growthScope), m_scriptGrows(true), m_onRefused(onRefused), m_context(context)
{
    t_growthScope = this;
}

TScriptGrowthScope::~TScriptGrowthScope()
{
    // Scopes must end in reverse order on the thread that opened them, or the pointer would name a
    // dead scope.
    t_growthScope = m_outer;
}

} // namespace HV50

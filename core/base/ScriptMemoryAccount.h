#pragma once

#include <cstddef>

namespace HV50
{

// The one account of the memory scripts take, all of them together: what every script state
// allocates (TScriptLimits) and what the engine keeps on a script's behalf (messages, game-state
// keys and values, metrics records, sounds). A growth that a script asks for is refused past the
// budget; the engine's own growth is counted but never refused. Code that keeps something takes
// its bytes with TScriptHeldBytes::TakeForCaller, which learns whose growth it is from
// TScriptGrowthScope. What is freed is given back, so a script that lets go of something has its
// room again. Safe from any thread.
class ScriptMemoryAccount
{
public:
    static constexpr std::size_t DefaultBudget = std::size_t{256} << 20;

    static std::size_t Budget();
    static std::size_t Used();
    // Test seam: the budget from now on (0 restores the default).
    static void SetBudget(std::size_t bytes);

    // Whether a script's growth by the bytes stays within the budget.
    static bool HasRoom(std::size_t bytes);
    // Takes the bytes for a script's growth; false, and nothing taken, when they would pass the
    // budget.
    static bool TryTake(std::size_t bytes);
    // Takes the bytes for the engine's own growth, whatever the budget.
    static void Take(std::size_t bytes);
    static void GiveBack(std::size_t bytes);
};

// The bytes one thing the engine keeps for a script holds on the account: given back when it
// goes. Empty holds nothing.
class TScriptHeldBytes
{
public:
    TScriptHeldBytes() = default;
    ~TScriptHeldBytes() { ScriptMemoryAccount::GiveBack(m_bytes); }
    TScriptHeldBytes(TScriptHeldBytes&& other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = 0; }
    TScriptHeldBytes& operator=(TScriptHeldBytes&& other) noexcept;
    TScriptHeldBytes(const TScriptHeldBytes&) = delete;
    TScriptHeldBytes& operator=(const TScriptHeldBytes&) = delete;

    // Held bytes for a script's growth; empty when the account refused them.
    static TScriptHeldBytes TryTake(std::size_t bytes);
    // Held bytes for the engine's own growth.
    static TScriptHeldBytes Take(std::size_t bytes);
    // Held bytes for whoever grows now (TScriptGrowthScope): a script's growth is refused past
    // the budget (empty), the engine's never.
    static TScriptHeldBytes TakeForCaller(std::size_t bytes);

    // Holds the bytes from now on: a growth is taken as TakeForCaller takes it, a shrink given
    // back. False, with nothing changed, when the growth is refused.
    bool ResizeForCaller(std::size_t bytes);

    bool IsEmpty() const { return m_bytes == 0; }
    std::size_t Bytes() const { return m_bytes; }

private:
    explicit TScriptHeldBytes(std::size_t bytes) : m_bytes(bytes) {}

    std::size_t m_bytes = 0;
};

// Says on this thread, while the object lives, whose growth the engine's keeping is: a script's
// (script code runs: its growth is refused past the budget, and the refusal reported) or the
// engine's own. The script limits open one around script code and around the engine's work
// inside it; without one the growth is the engine's.
class TScriptGrowthScope
{
public:
    using TOnRefused = void (*)(void* context);

    // The engine's own growth.
    TScriptGrowthScope();
    // A script's growth; the callback, if any, learns of each refusal.
    TScriptGrowthScope(TOnRefused onRefused, void* context);
    ~TScriptGrowthScope();
    TScriptGrowthScope(const TScriptGrowthScope&) = delete;
    TScriptGrowthScope& operator=(const TScriptGrowthScope&) = delete;

    bool WasRefused() const { return m_refused; }

private:
    friend class TScriptHeldBytes;

    TScriptGrowthScope* m_outer;
    bool m_scriptGrows;
    TOnRefused m_onRefused = nullptr;
    void* m_context = nullptr;
    bool m_refused = false;
};

} // namespace HV50

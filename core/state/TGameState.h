#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <map>
#include <string>

struct lua_State;

namespace HV50
{

class TGameStateHandler;
class TGameStateHost;

// The process-wide key/value store through which the game, the engine and its plug-ins exchange
// events and values as text. Setting a value stores it and offers it to the handlers in the order
// they were added until one takes it; reading a value passes it through every handler's filter.
// Main thread only.
class TGameState
{
public:
    // The platform's services (not owned; null detaches). Set before the first Instance call.
    static void SetHost(TGameStateHost* host);
    static TGameStateHost* GetHost();

    // The store. It is made on the first call once the host reports the platform ready; before
    // that, and after DestroyInstance, the answer is null.
    static TGameState* Instance();
    // At shutdown: shuts down and deletes every handler in list order, then the store. No store
    // is made again in this process, so late callers at shutdown find none.
    static void DestroyInstance();
    // Tests that run several lives of the engine in one process allow a new store.
    static void AllowNewInstance();
    // Appends a handler and takes ownership of it; handlers may be added before the store exists.
    static void AddHandler(TGameStateHandler* handler);

    // The window script's Lua state receives the globals GetState, _SetState, QueryMuteGame,
    // QueryRestartMode and QueryJumpToMenu: at once when the store exists, else when it is made.
    // Null forgets the state; its owner detaches it before closing it.
    static void AttachScript(lua_State* state);

    virtual ~TGameState();
    TGameState(const TGameState&) = delete;
    TGameState& operator=(const TGameState&) = delete;

    // A key beginning with "++" loses the two characters and its value becomes the stored value
    // plus one. A key set to the empty value is removed (reading it gives the empty value). The
    // value is stored even when a handler takes it. An untaken "mute" switches the master volume
    // off and back on.
    void SetState(const TString& key, const TString& value);
    void SetStateInt(const TString& key, int value);
    // The stored value (empty when never set), passed through every handler's filter in order.
    TString GetState(const TString& key) const;

    // What the store holds, in bytes: its keys, its values and a fixed cost per entry. The bytes
    // are on the scripts' memory account (ScriptMemoryAccount), as the store is mostly theirs; a
    // script's write is judged by its growth (GameStateGlobals).
    std::size_t GetHeldBytes() const { return m_heldBytes; }
    // The held bytes once SetState stored the value under the key (for a counter key, at most
    // that), found without asking the handlers.
    std::size_t HeldBytesWith(const TString& key, const TString& value) const;

    // The first handler answering true wins; later handlers are not asked, since answering may
    // clear a pending request. Without one, "mute" decides the mute question.
    bool QueryMuteGame() const;
    bool QueryRestartMode() const;
    bool QueryJumpToMenu() const;

private:
    // What the store keeps for an entry besides its key and value.
    static constexpr std::size_t EntryCostBytes = 64;

    TGameState() = default;

    // The held bytes with a value of that size stored under the key as the store keeps it.
    std::size_t HeldBytesWithStored(const TString& storedKey, std::size_t valueBytes) const;

    // The store's own "mute" step, run when no handler took the key.
    void ApplyMute(const TString& oldValue, const TString& newValue);

    std::map<std::string, TString> m_values;
    std::size_t m_heldBytes = 0;
    float m_savedVolume = 0.0f;
};

} // namespace HV50

/*
 * Keeps text values in a map and runs writes and reads past a list of handlers. The host, the
 * script state and the handler list live outside the store object, so they can be set before it
 * exists; Instance makes the store once the host is ready. A write settles the memory account,
 * changes the map and then asks the handlers, so a handler that reads the key back finds the new
 * value. After DestroyInstance, a new store needs AllowNewInstance first.
 */
#include "core/state/TGameState.h"

#include "core/base/ScriptMemoryAccount.h"
#include "core/sound/TSoundManager.h"
#include "core/state/GameStateGlobals.h"
#include "core/state/TGameStateHandler.h"
#include "core/state/TGameStateHost.h"

#include <memory>
#include <vector>

namespace HV50
{

namespace
{

TGameState* gInstance = nullptr;
TGameStateHost* gHost = nullptr;
lua_State* gScriptState = nullptr;
bool gDestroyed = false;

std::vector<std::unique_ptr<TGameStateHandler>>& Handlers()
{
    // Built on the first call, so the list is ready however early a handler is added.
    static std::vector<std::unique_ptr<TGameStateHandler>> handlers;
    return handlers;
}

template <typename Question> bool AskUntilTrue(Question question)
{
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        // The question is a pointer to a virtual member, so the handler's own override runs.
        if (((*handler).*question)())
            return true;
    }
    return false;
}

// A key beginning with "++" names a counter.
bool IsCounterKey(const TString& key)
{
    return key.ByteLength() >= 2 && key.c_str()[0] == '+' && key.c_str()[1] == '+';
}

// The longest text of a counter's value ("-2147483648").
constexpr std::size_t CounterValueBytes = 11;

} // namespace

void TGameState::SetHost(TGameStateHost* host)
{
    gHost = host;
}

TGameStateHost* TGameState::GetHost()
{
    return gHost;
}

TGameState* TGameState::Instance()
{
    if (!gInstance && !gDestroyed && gHost && gHost->IsPlatformReady())
    {
        gInstance = new TGameState();
        if (gScriptState)
            RegisterGameStateGlobals(gScriptState);
    }
    return gInstance;
}

void TGameState::DestroyInstance()
{
    // Each handler is shut down and deleted before the next one is shut down.
    std::vector<std::unique_ptr<TGameStateHandler>> handlers = std::move(Handlers());
    // The shared list is empty before the first Shutdown runs, so a handler that uses the store
    // while shutting down finds the values but reaches no handler already deleted. The store
    // itself goes last for the same reason.
    Handlers().clear();
    for (std::unique_ptr<TGameStateHandler>& handler : handlers)
    {
        handler->Shutdown();
        handler.reset();
    }
    delete gInstance;
    gInstance = nullptr;
    gDestroyed = true;
}

void TGameState::AllowNewInstance()
{
    gDestroyed = false;
}

void TGameState::AddHandler(TGameStateHandler* handler)
{
    if (handler)
        Handlers().emplace_back(handler);
}

void TGameState::AttachScript(lua_State* state)
{
    gScriptState = state;
    if (state && gInstance)
        RegisterGameStateGlobals(state);
}

TGameState::~TGameState()
{
    ScriptMemoryAccount::GiveBack(m_heldBytes);
}

std::size_t TGameState::HeldBytesWithStored(const TString& storedKey, std::size_t valueBytes) const
{
    // The map's key is the text up to a NUL, as it is looked up.
    const std::string mapKey = storedKey.c_str();
    // The key "score" with the value "12" costs 64 + 5 + 2 = 71 bytes. Replacing the value by
    // "100" takes those 71 off the total and adds 72; an empty value only takes them off.
    const std::size_t entryBytes = EntryCostBytes + mapKey.size();
    const auto found = m_values.find(mapKey);
    const std::size_t heldNow =
        found == m_values.end() ? m_heldBytes : m_heldBytes - entryBytes - found->second.ByteLength();
    // An empty value removes the entry.
    return valueBytes == 0 ? heldNow : heldNow + entryBytes + valueBytes;
}

std::size_t TGameState::HeldBytesWith(const TString& key, const TString& value) const
{
    // The new count is not known without running the filters, so the longest one is assumed:
    // "++lives" is reckoned as "lives" with 11 bytes, 64 + 5 + 11 = 80.
    if (IsCounterKey(key))
        return HeldBytesWithStored(key.Substr(2), CounterValueBytes);
    return HeldBytesWithStored(key, static_cast<std::size_t>(value.ByteLength()));
}

void TGameState::SetState(const TString& key, const TString& value)
{
    TString storedKey = key;
    TString storedValue = value;
    if (IsCounterKey(key))
    {
        storedKey = key.Substr(2);
        // Counting starts from the filtered value, not the raw entry: when GetState gives "2" for
        // "lives", setting "++lives" stores "3" whatever value was passed in.
        storedValue = TString::Printf("%d", GetState(storedKey).ToInt() + 1);
    }
    // This must come before the map changes, as it looks up the old entry to subtract its size.
    const std::size_t heldBytes =
        HeldBytesWithStored(storedKey, static_cast<std::size_t>(storedValue.ByteLength()));
    // The sizes are unsigned, so the smaller is always taken from the larger; the difference would
    // wrap otherwise.
    if (heldBytes > m_heldBytes)
        ScriptMemoryAccount::Take(heldBytes - m_heldBytes);
    else
        ScriptMemoryAccount::GiveBack(m_heldBytes - heldBytes);
    m_heldBytes = heldBytes;
    TString oldValue;
    if (const auto found = m_values.find(storedKey.c_str()); found != m_values.end())
    {
        oldValue = found->second;
        if (storedValue.ByteLength() == 0)
            m_values.erase(found);
        else
            found->second = storedValue;
    }
    else if (storedValue.ByteLength() != 0)
        m_values.emplace(storedKey.c_str(), storedValue);
    // Handlers see the key without its "++" and the value already counted up. They are also told
    // of a removal, as an empty value. The first one to take the key ends the call, which skips
    // the mute step.
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        if (handler->OnSetState(storedKey.c_str(), storedValue.c_str()))
            return;
    }
    if (storedKey == "mute")
        ApplyMute(oldValue, storedValue);
}

void TGameState::ApplyMute(const TString& oldValue, const TString& newValue)
{
    TSoundManager* sound = TSoundManager::GetInstance();
    if (!sound)
        return;
    const bool wasMuted = oldValue.ToInt() != 0;
    const bool mute = newValue.ToInt() != 0;
    // Only a change between off and on acts. Going from "1" to "2" does nothing; otherwise the
    // volume would be saved again while muted, and the one to restore would be lost.
    if (mute && !wasMuted)
    {
        m_savedVolume = sound->GetGroupVolume(-1);
        sound->SetMasterVolume(0.0f);
    }
    else if (!mute && wasMuted)
    {
        sound->SetMasterVolume(m_savedVolume);
        m_savedVolume = 0.0f;
    }
}

void TGameState::SetStateInt(const TString& key, int value)
{
    SetState(key, TString::Printf("%d", value));
}

TString TGameState::GetState(const TString& key) const
{
    const auto found = m_values.find(key.c_str());
    TString value = found == m_values.end() ? TString() : found->second;
    // The filters run for keys that were never set too, so a handler can supply a value of its
    // own.
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        const char* filtered = handler->FilterState(key.c_str(), value.c_str());
        // A filter may return the very pointer it was given, which lies inside value, so a new
        // text is built before value is overwritten. Null counts as empty.
        value = filtered ? TString(filtered) : TString();
    }
    return value;
}

bool TGameState::QueryMuteGame() const
{
    return AskUntilTrue(&TGameStateHandler::QueryMuteGame) || GetState("mute").ToInt() != 0;
}

bool TGameState::QueryRestartMode() const
{
    return AskUntilTrue(&TGameStateHandler::QueryRestartMode);
}

bool TGameState::QueryJumpToMenu() const
{
    return AskUntilTrue(&TGameStateHandler::QueryJumpToMenu);
}

} // namespace HV50

#pragma once

#include "core/base/TString.h"

#include <map>
#include <string>

namespace HV50
{

class TGameStateHandler;

// The process-wide key/value store through which the game, the engine and its plug-ins exchange
// events and values as text. Setting a value stores it and offers it to the handlers in the order
// they were added until one takes it; reading a value passes it through every handler's filter.
// Main thread only.
class TGameState
{
public:
    // The store, made on the first call. The engine first asks for it once the platform object
    // exists.
    static TGameState* Instance();
    // At shutdown: shuts down and deletes every handler in list order, then the store.
    static void DestroyInstance();
    // Appends a handler and takes ownership of it; handlers may be added before the store exists.
    static void AddHandler(TGameStateHandler* handler);

    virtual ~TGameState() = default;

    // A key beginning with "++" loses the two characters and its value becomes the stored value
    // plus one. The value is stored even when a handler takes it.
    void SetState(const TString& key, const TString& value);
    void SetStateInt(const TString& key, int value);
    // The stored value (empty when never set), passed through every handler's filter in order.
    TString GetState(const TString& key) const;

private:
    TGameState() = default;

    std::map<std::string, TString> m_values;
};

} // namespace HV50

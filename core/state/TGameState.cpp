#include "core/state/TGameState.h"

#include "core/state/TGameStateHandler.h"

#include <memory>
#include <vector>

namespace HV50
{

namespace
{

TGameState* gInstance = nullptr;

std::vector<std::unique_ptr<TGameStateHandler>>& Handlers()
{
    static std::vector<std::unique_ptr<TGameStateHandler>> handlers;
    return handlers;
}

} // namespace

TGameState* TGameState::Instance()
{
    if (!gInstance)
        gInstance = new TGameState();
    return gInstance;
}

void TGameState::DestroyInstance()
{
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        handler->Shutdown();
    }
    Handlers().clear();
    delete gInstance;
    gInstance = nullptr;
}

void TGameState::AddHandler(TGameStateHandler* handler)
{
    if (handler)
        Handlers().emplace_back(handler);
}

void TGameState::SetState(const TString& key, const TString& value)
{
    TString storedKey = key;
    TString storedValue = value;
    if (key.ByteLength() >= 2 && key.c_str()[0] == '+' && key.c_str()[1] == '+')
    {
        storedKey = key.Substr(2);
        storedValue = TString::Printf("%d", GetState(storedKey).ToInt() + 1);
    }
    m_values[storedKey.c_str()] = storedValue;
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        if (handler->OnSetState(storedKey.c_str(), storedValue.c_str()))
            return;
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
    for (const std::unique_ptr<TGameStateHandler>& handler : Handlers())
    {
        const char* filtered = handler->FilterState(key.c_str(), value.c_str());
        value = filtered ? TString(filtered) : TString();
    }
    return value;
}

} // namespace HV50

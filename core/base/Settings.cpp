#include "core/base/Settings.h"

#include "core/base/TCrypt.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace HV50
{

namespace
{

// Names are ordered by their bytes, not through TString's collation: a locale collation may
// be installed while the map holds names (the map's order must never change under it), and
// it may rank names that differ only in case as equal.
struct TByteOrder
{
    bool operator()(const TString& a, const TString& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};

// The map is filled on the main thread and read by the loader, sound and HTTP threads too.
struct TSettingsStore
{
    std::mutex mutex;
    std::map<TString, TString, TByteOrder> values;
};

TSettingsStore& Store()
{
    static TSettingsStore store;
    return store;
}

std::atomic<TSettingHook> g_settingHook{nullptr};

void StoreSetting(const TString& name, const TString& value)
{
    TSettingsStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.values[name] = value;
}

// The value, entering the name with an empty value when it is missing.
TString GetOrEnterEmpty(const TString& name)
{
    TSettingsStore& store = Store();
    std::lock_guard lock(store.mutex);
    return store.values[name];
}

bool DrivesCheatFlag(const TString& name)
{
    return name == "encryptionkey" || name == "cheatcode" || name == "computerid";
}

} // namespace

TString GetSetting(const TString& name, const TString& defaultValue)
{
    TSettingsStore& store = Store();
    std::lock_guard lock(store.mutex);
    auto found = store.values.find(name);
    return found != store.values.end() ? found->second : defaultValue;
}

bool GetSettingBool(const TString& name)
{
    return GetSetting(name).ToInt() != 0;
}

void SetSetting(const TString& name, const TString& value)
{
    StoreSetting(name, value);
    if (DrivesCheatFlag(name))
        EvaluateCheatFlag();
    if (TSettingHook hook = g_settingHook.load())
        hook(name, value);
}

void ClearSettings()
{
    TSettingsStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.values.clear();
}

void EvaluateCheatFlag()
{
    const TString cheatCode = GetOrEnterEmpty("cheatcode");
    const TString key = GetOrEnterEmpty("encryptionkey");
    bool on = false;
    if (cheatCode.NotEmpty() && key.NotEmpty())
    {
        // The cipher reads settings of its own, so no lock is held here.
        TCrypt crypt(key);
        const TString deciphered = crypt.DecryptString(cheatCode);
        const TString computerId = GetOrEnterEmpty("computerid");
        // A code that deciphers to nothing must not match a missing computer id.
        on = deciphered.NotEmpty() && deciphered == computerId;
    }
    StoreSetting("cheatmode", on ? "1" : "0");
}

void SetSettingHook(TSettingHook hook)
{
    g_settingHook.store(hook);
}

} // namespace HV50

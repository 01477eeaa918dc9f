#pragma once

#include "compat/SharedLibrary.h"
#include "core/base/TString.h"

#include <memory>

// The exports of the optional local hiscore server "kvservlet_stub.so", plain C functions.
extern "C"
{
    using THiscoreCreateLocalServer = int (*)();
    using THiscoreSetServerInfo = int (*)(int handle, const char* gameHandle, const char* dataKey,
                                          const char** modeNames, int modeCount, const char** medalNames,
                                          int medalCount);
    using THiscoreLoadServerDefFile = int (*)(int handle);
    using THiscoreGetStatus = int (*)(int handle); // 0 running, 1 finished with a reply, else failed
    using THiscoreGetContents = const char* (*)(int handle);
    using THiscoreSubmitScore = int (*)(int handle, const char* gameHandle, const char* table,
                                        const char* account, const char* password, const char* guid,
                                        const char* version, const char* gameData, int score,
                                        const char* dataKey, const char* medalElements);
    using THiscoreSubmitMedals = int (*)(int handle, const char* gameHandle, const char* table,
                                         const char* account, const char* password, const char* medalElements,
                                         const char* dataKey);
    using THiscoreFreeLocalServer = int (*)(int handle);
}

namespace HV50
{

// The local hiscore server library, which answers submissions in place of the web service. It is
// code, so it is loaded only from the program folder (setting "programdir"), never through the
// library search path; a library lacking one of the six exports every request needs is not used.
class THiscoreLocalServer
{
public:
    // The library made ready (created and told the game's modes and medals), or null when it is
    // absent or unusable (logged).
    static std::unique_ptr<THiscoreLocalServer> Load();

    // Frees the server; the library is unloaded after it.
    ~THiscoreLocalServer();

    THiscoreLocalServer(const THiscoreLocalServer&) = delete;
    THiscoreLocalServer& operator=(const THiscoreLocalServer&) = delete;

    int GetStatus() const { return m_getStatus(m_handle); }
    // The reply; empty when the library gives none.
    TString GetContents() const;
    void SubmitScore(const TString& gameHandle, const TString& table, const TString& account,
                     const TString& password, const TString& guid, const TString& version,
                     const TString& gameData, int score, const TString& dataKey,
                     const TString& medalElements) const;
    void SubmitMedals(const TString& gameHandle, const TString& table, const TString& account,
                      const TString& password, const TString& medalElements, const TString& dataKey) const;

private:
    THiscoreLocalServer() = default;
    void Configure() const;

    SharedLibrary m_library;
    int m_handle = 0;
    THiscoreCreateLocalServer m_create = nullptr;
    THiscoreSetServerInfo m_setServerInfo = nullptr;         // optional
    THiscoreLoadServerDefFile m_loadServerDefFile = nullptr; // optional
    THiscoreGetStatus m_getStatus = nullptr;
    THiscoreGetContents m_getContents = nullptr;
    THiscoreSubmitScore m_submitScore = nullptr;
    THiscoreSubmitMedals m_submitMedals = nullptr;
    THiscoreFreeLocalServer m_free = nullptr;
};

} // namespace HV50

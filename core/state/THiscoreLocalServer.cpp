/*
 * Hands scores and medals to a local score server that lives in an optional library in the program
 * folder. Load finds the library, binds its exports, creates the server and configures it from the
 * settings; the handle from that creation goes along with each later call. A null from Load tells
 * the caller that no local server can be used. The destructor gives the handle back through the
 * library.
 */
#include "core/state/THiscoreLocalServer.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"

#include <sys/stat.h>
#include <vector>

namespace HV50
{

namespace
{

constexpr const char* kLibraryName = "kvservlet_stub.so";

// The settings stem + "1", stem + "2" ... up to the first empty one.
std::vector<TString> NumberedSettings(const char* stem)
{
    std::vector<TString> values;
    // Numbering starts at 1 and a gap ends it: with 1, 2 and 4 set, only the first two are
    // returned.
    for (int n = 1;; ++n)
    {
        TString value = GetSetting(TString::Printf("%s%d", stem, n));
        if (value.IsEmpty())
            return values;
        values.push_back(std::move(value));
    }
}

// The pointers lead into the given texts, which must stay alive and unchanged while the result is
// used.
std::vector<const char*> Pointers(const std::vector<TString>& texts)
{
    std::vector<const char*> pointers;
    for (const TString& text : texts)
        pointers.push_back(text.c_str());
    return pointers;
}

} // namespace

std::unique_ptr<THiscoreLocalServer> THiscoreLocalServer::Load()
{
    const TString folder = GetSetting("programdir");
    // A relative folder is refused, as its meaning would depend on the working directory.
    if (folder.IsEmpty() || folder.c_str()[0] != '/')
        return nullptr;
    // The slash is added only where it is missing, so "/opt/game" and "/opt/game/" lead to the
    // same file.
    const TString path = folder + (folder.c_str()[folder.ByteLength() - 1] == '/' ? "" : "/") + kLibraryName;
    struct stat status
    {
    };
    // A library that is not there is an ordinary case and ends without a log line; one that is
    // there but fails to load is logged.
    if (::stat(path.c_str(), &status) != 0)
        return nullptr;

    std::unique_ptr<THiscoreLocalServer> server(new THiscoreLocalServer());
    SharedLibrary& module = server->m_library;
    if (!module.Open(path.c_str()))
    {
        Log(TString::Printf("THiscoreLocalServer: cannot load %s: %s", path.c_str(), module.Error().c_str()));
        return nullptr;
    }
    // These exports are required: the chain stops at the first one missing, and the library is
    // then given up as a whole.
    const bool complete = module.Bind("HiscoreServer_CreateLocalServer", server->m_create) &&
                          module.Bind("HiscoreServer_GetStatus", server->m_getStatus) &&
                          module.Bind("HiscoreServer_GetContents", server->m_getContents) &&
                          module.Bind("HiscoreServer_SubmitScore", server->m_submitScore) &&
                          module.Bind("HiscoreServer_SubmitMedals", server->m_submitMedals) &&
                          module.Bind("HiscoreServer_FreeLocalServer", server->m_free);
    if (!complete)
    {
        Log(TString::Printf("THiscoreLocalServer: %s lacks a required export; scores go to the web service",
                            path.c_str()));
        // The server object is destroyed on this return; with m_free null its destructor makes no
        // call into the library.
        server->m_free = nullptr;
        return nullptr;
    }
    // These two exports may be missing, so the results are ignored here and Configure tests each
    // pointer before it calls.
    module.Bind("HiscoreServer_SetServerInfo", server->m_setServerInfo);
    module.Bind("HiscoreServer_LoadServerDefFile", server->m_loadServerDefFile);
    server->m_handle = server->m_create();
    server->Configure();
    return server;
}

THiscoreLocalServer::~THiscoreLocalServer()
{
    if (m_free && m_handle != 0)
        m_free(m_handle);
}

// Chooses between two sources. Without a "kvgamehandle" setting the library loads its definition
// file, if it exports that call. With one, the game is described from the numbered settings, which
// needs at least one mode name; medals are optional.
void THiscoreLocalServer::Configure() const
{
    const TString gameHandle = GetSetting("kvgamehandle");
    if (gameHandle.IsEmpty())
    {
        if (m_loadServerDefFile)
            m_loadServerDefFile(m_handle);
        return;
    }
    const std::vector<TString> modes = NumberedSettings("kvgamemodename");
    const std::vector<TString> medals = NumberedSettings("kvgamemedalname");
    if (modes.empty() || !m_setServerInfo)
        return;
    std::vector<const char*> modeNames = Pointers(modes);
    std::vector<const char*> medalNames = Pointers(medals);
    // The name arrays and their texts last only until this function returns. An empty medal list
    // is passed as null with a count of 0, so two modes without medals arrive as 2 names, null and
    // 0.
    m_setServerInfo(m_handle, gameHandle.c_str(), GetSetting("encryptionkey").c_str(), modeNames.data(),
                    static_cast<int>(modeNames.size()), medalNames.empty() ? nullptr : medalNames.data(),
                    static_cast<int>(medalNames.size()));
}

TString THiscoreLocalServer::GetContents() const
{
    // A null answer from the library becomes the empty text, so callers need no null check.
    const char* contents = m_getContents(m_handle);
    return contents ? TString(contents) : TString();
}

void THiscoreLocalServer::SubmitScore(const TString& gameHandle, const TString& table, const TString& account,
                                      const TString& password, const TString& guid, const TString& version,
                                      const TString& gameData, int score, const TString& dataKey,
                                      const TString& medalElements) const
{
    m_submitScore(m_handle, gameHandle.c_str(), table.c_str(), account.c_str(), password.c_str(),
                  guid.c_str(), version.c_str(), gameData.c_str(), score, dataKey.c_str(),
                  medalElements.c_str());
}

void THiscoreLocalServer::SubmitMedals(const TString& gameHandle, const TString& table,
                                       const TString& account, const TString& password,
                                       const TString& medalElements, const TString& dataKey) const
{
    // The medal elements come before the data key here, the reverse of SubmitScore. All are plain
    // texts, so the compiler would not notice a swap.
    m_submitMedals(m_handle, gameHandle.c_str(), table.c_str(), account.c_str(), password.c_str(),
                   medalElements.c_str(), dataKey.c_str());
}

} // namespace HV50

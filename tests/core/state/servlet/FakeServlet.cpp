// A stand-in for the local hiscore server library: canned replies, and a record of every call
// that the tests read through FakeServlet_Calls. Built once complete and once without
// HiscoreServer_SubmitMedals.
#include "core/state/THiscoreLocalServer.h"

#include <string>

namespace
{

// Grows by one newline-terminated line per recorded call and is never cleared, so a test sees the
// calls of earlier tests too while the library stays loaded.
std::string gCalls;
std::string gReply = "<hiscore><score/></hiscore>";

void Record(const std::string& call)
{
    gCalls += call + "\n";
}

} // namespace

extern "C"
{
    __attribute__((visibility("default"))) const char* FakeServlet_Calls()
    {
        // The pointer is into gCalls itself, so the next recorded call may invalidate it; copy the
        // text or fetch it again.
        return gCalls.c_str();
    }

    __attribute__((visibility("default"))) void FakeServlet_SetReply(const char* reply)
    {
        // Copies the text, so the caller's buffer may go away afterwards, but pointers from
        // earlier HiscoreServer_GetContents calls may dangle.
        gReply = reply;
    }

    __attribute__((visibility("default"))) int HiscoreServer_CreateLocalServer()
    {
        Record("create");
        // Must match the handle that HiscoreServer_GetStatus compares with.
        return 7;
    }

    __attribute__((visibility("default"))) int
    HiscoreServer_SetServerInfo(int handle, const char* game, const char* key, const char** modes,
                                int modeCount, const char** medals, int medalCount)
    {
        // Modes "a" and "b" with medal "m" for game "g" give "info 7 g modes a b medals m"; the
        // key is left out.
        std::string call = "info " + std::to_string(handle) + " " + game + " modes";
        for (int i = 0; i < modeCount; ++i)
            call += std::string(" ") + modes[i];
        call += " medals";
        // Null medals leave the line ending in "medals", whatever medalCount says.
        for (int i = 0; medals && i < medalCount; ++i)
            call += std::string(" ") + medals[i];
        Record(call);
        return 0;
    }

    __attribute__((visibility("default"))) int HiscoreServer_GetStatus(int handle)
    {
        // Not recorded, so repeated polling leaves the call log unchanged.
        return handle == 7 ? 1 : 2;
    }

    __attribute__((visibility("default"))) const char* HiscoreServer_GetContents(int)
    {
        return gReply.c_str();
    }

    __attribute__((visibility("default"))) int
    HiscoreServer_SubmitScore(int, const char* game, const char* table, const char* account,
                              const char* password, const char* guid, const char* version, const char* data,
                              int score, const char* key, const char* medals)
    {
        // Only the length of guid is logged, so a 36-character one shows as "|36|" and the
        // expected line stays the same when its value varies.
        Record(std::string("score ") + game + "|" + table + "|" + account + "|" + password + "|" +
               std::to_string(std::string(guid).size()) + "|" + version + "|" + data + "|" +
               std::to_string(score) + "|" + medals);
        return 0;
    }

#ifndef HV50_FAKE_WITHOUT_MEDALS
    __attribute__((visibility("default"))) int
    HiscoreServer_SubmitMedals(int, const char* game, const char* table, const char* account,
                               const char* password, const char* medals, const char* key)
    {
        Record(std::string("medals ") + game + "|" + table + "|" + account + "|" + password + "|" + medals);
        return 0;
    }
#endif

    __attribute__((visibility("default"))) int HiscoreServer_FreeLocalServer(int handle)
    {
        // Logs the handle it was given, so a test can check that the 7 from creation comes back.
        Record("free " + std::to_string(handle));
        return 0;
    }
}

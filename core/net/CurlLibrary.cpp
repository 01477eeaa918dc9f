/*
 * Loads libcurl at run time and binds the functions the HTTP client calls. Curl() runs Open once,
 * which opens the library, fills the table of function pointers, keeps the module loaded and then
 * initialises libcurl globally; a failure at any of these steps is logged and yields null.
 */
#include "core/net/CurlLibrary.h"

#include "compat/SharedLibrary.h"
#include "core/base/Log.h"

namespace HV50
{

namespace
{

constexpr char kLibraryName[] = "libcurl.so.4";

const TCurlLibrary* Open()
{
    SharedLibrary module;
    if (!module.Open(kLibraryName))
    {
        Log(TString("THttpRequest: cannot load ") + kLibraryName + ": " + module.Error().c_str());
        return nullptr;
    }
    static TCurlLibrary library;
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first name that is missing, so the table is handed out only when
    // every bind succeeded.
    const bool bound = module.Bind("curl_global_init", globalInit) &&
                       module.Bind("curl_easy_init", library.easyInit) &&
                       module.Bind("curl_easy_setopt", library.easySetopt) &&
                       module.Bind("curl_easy_perform", library.easyPerform) &&
                       module.Bind("curl_easy_getinfo", library.easyGetinfo) &&
                       module.Bind("curl_easy_cleanup", library.easyCleanup) &&
                       module.Bind("curl_easy_strerror", library.easyStrerror) &&
                       module.Bind("curl_slist_append", library.slistAppend) &&
                       module.Bind("curl_slist_free_all", library.slistFreeAll);
    if (!bound)
    {
        Log(TString("THttpRequest: ") + kLibraryName + " lacks a function the client calls");
        return nullptr;
    }
    // The library stays loaded for the life of the process: requests may still run on their
    // threads when the program ends.
    module.Keep();
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        Log("THttpRequest: libcurl could not be initialised");
        return nullptr;
    }
    return &library;
}

} // namespace

const TCurlLibrary* Curl()
{
    // C++ initialises this static once even when several threads arrive together. A null result is
    // kept too, so a failed load is not tried again.
    static const TCurlLibrary* const library = Open();
    return library;
}

} // namespace HV50

#include "core/net/CurlLibrary.h"

#include "core/base/Log.h"

#include <dlfcn.h>

namespace HV50
{

namespace
{

constexpr char kLibraryName[] = "libcurl.so.4";

template <class Function> bool Bind(void* module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(module, name));
    return function != nullptr;
}

const TCurlLibrary* Open()
{
    void* module = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        Log(TString("THttpRequest: cannot load ") + kLibraryName + ": " + dlerror());
        return nullptr;
    }
    static TCurlLibrary library;
    CURLcode (*globalInit)(long) = nullptr;
    const bool bound = Bind(module, "curl_global_init", globalInit) &&
                       Bind(module, "curl_easy_init", library.easyInit) &&
                       Bind(module, "curl_easy_setopt", library.easySetopt) &&
                       Bind(module, "curl_easy_perform", library.easyPerform) &&
                       Bind(module, "curl_easy_getinfo", library.easyGetinfo) &&
                       Bind(module, "curl_easy_cleanup", library.easyCleanup) &&
                       Bind(module, "curl_easy_strerror", library.easyStrerror) &&
                       Bind(module, "curl_slist_append", library.slistAppend) &&
                       Bind(module, "curl_slist_free_all", library.slistFreeAll);
    if (!bound)
    {
        Log(TString("THttpRequest: ") + kLibraryName + " lacks a function the client calls");
        return nullptr;
    }
    // The library stays loaded for the life of the process: requests may still run on their
    // threads when the program ends.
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
    static const TCurlLibrary* const library = Open();
    return library;
}

} // namespace HV50

#pragma once

#include <curl/curl.h>

namespace HV50
{

// The libcurl calls the HTTP client makes. libcurl is opened when the first request starts, not
// when the program starts: it and the thirty-odd libraries it needs (TLS, Kerberos, LDAP ...)
// cost a program that never sends a request a good part of its start-up.
struct TCurlLibrary
{
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// The library, opened and globally initialised on the first call; null (logged once) when it
// cannot be loaded or initialised. Safe to call from any thread.
const TCurlLibrary* Curl();

} // namespace HV50

/*
 * Finds the address for hiscore requests and decides whether they may go there.
 * ReadHiscoreEndpointFile looks only at the scheme, so a plain http address of another machine
 * comes through it; IsAllowedHiscoreEndpoint is the one that turns it down, after taking the host
 * out of the URL. Neither calls the other, so a caller has to put the address it read through the
 * check itself.
 */
#include "core/state/HiscoreEndpoint.h"

#include "core/base/Log.h"

#include <cstdio>
#include <string>

namespace HV50
{

namespace
{

constexpr int kMaxLine = 512;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The host of an absolute URL, lower-cased, without port, user part or IPv6 brackets.
std::string HostOf(const std::string& url)
{
    const std::size_t start = url.find("://");
    if (start == std::string::npos)
        return std::string();
    std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - (start + 3));
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[')
        host = authority.substr(1, authority.find(']') - 1);
    else
        host = authority.substr(0, authority.find(':'));
    for (char& c : host)
        c = static_cast<char>(TString::ToLowerAscii(static_cast<unsigned char>(c)));
    return host;
}

bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "::1")
        return true;
    if (!StartsWith(host, "127."))
        return false;
    // Digits and dots only: a name such as "127.example.com" could resolve to another machine.
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

} // namespace

TString ReadHiscoreEndpointFile()
{
    std::FILE* file = std::fopen("hiscoreserver.txt", "rb");
    if (!file)
        return TString();
    char line[kMaxLine] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read)
        return TString();
    std::string url(line);
    while (!url.empty() && (url.back() == '\n' || url.back() == '\r'))
        url.pop_back();
    if (!StartsWith(url, "http://") && !StartsWith(url, "https://"))
    {
        Log("hiscoreserver.txt names no http or https address: ignored");
        return TString();
    }
    return url.c_str();
}

bool IsAllowedHiscoreEndpoint(const TString& url)
{
    const std::string text = url.c_str();
    if (text.empty())
    {
        Log("TKvHiscores: no hiscore server is set; nothing is sent");
        return false;
    }
    if (StartsWith(text, "https://"))
        return true;
    if (StartsWith(text, "http://") && IsLoopbackHost(HostOf(text)))
        return true;
    Log(TString::Printf("TKvHiscores: %s is refused: plain http goes only to this machine, others need https",
                        text.c_str()));
    return false;
}

} // namespace HV50

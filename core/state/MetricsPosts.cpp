#include "core/state/MetricsPosts.h"

#include "compat/TerminationSignals.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"
#include "core/files/XmlFile.h"
#include "core/net/TSimpleHttp.h"
#include "core/net/UrlEncode.h"
#include "core/state/MetricsFileStore.h"
#include "core/state/PlayerFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace HV50
{

namespace
{

constexpr const char* kSettingsFile = "user:postsettings.xml";
constexpr const char* kMetricsFile = "user:metrics.txt";
constexpr std::size_t kMaxSettingsBytes = 65536;

using Clock = std::chrono::steady_clock;
// Short limits: these requests hold the program's exit. A request waits for the server no longer
// than its own time-outs and never past the shutdown's deadline for requests; one still running
// then is abandoned, and a post's records are kept for the next exit.
constexpr int kConnectTimeoutMs = 3000;
constexpr int kTransferTimeoutMs = 5000;
// The settings fetch only decides whether the post goes out: it waits no longer than this. The
// post itself has the rest: cut short, the server would count its records again at the next exit.
constexpr auto kSettingsWaitLimit = std::chrono::milliseconds(2000);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

Clock::time_point SettingsFetchDeadline()
{
    return std::min(Clock::now() + kSettingsWaitLimit, ShutdownRequestsDeadline());
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsThisMachine(const std::string& address)
{
    // The host right after "http://", up to a port, path or query.
    const std::string rest = address.substr(7);
    std::string host = rest.substr(0, rest.find_first_of(":/?#"));
    if (StartsWith(rest, "[::1]"))
        host = "::1";
    if (host == "localhost" || host == "::1")
        return true;
    return StartsWith(host, "127.") && host.find_first_not_of("0123456789.") == std::string::npos;
}

// The reporting server's address with the path, or empty (logged) when none may be used.
std::string ReportingUrl(const std::string& path)
{
    const std::string site = GetSetting("site").c_str();
    if (site.empty())
    {
        Log("Metrics: no reporting site is set; nothing is sent");
        return std::string();
    }
    if (StartsWith(site, "https://"))
        return site + path;
    if (StartsWith(site, "http://"))
    {
        if (IsThisMachine(site))
            return site + path;
        Log(TString::Printf("Metrics: site %s refused: plain http only to this machine", site.c_str()));
        return std::string();
    }
    return "https://" + site + path;
}

// Polls the running request at the usual interval, up to the deadline; true when it finished
// with an accepted answer.
bool WaitForRequest(const TSimpleHttp& http, Clock::time_point deadline)
{
    for (;;)
    {
        std::this_thread::sleep_for(kPollInterval);
        const int status = http.GetStatus();
        if (status != THttpStatus::Running)
            return status == THttpStatus::Finished;
        if (Clock::now() >= deadline)
        {
            Log("Metrics: the reporting server did not answer in time; the request is abandoned");
            return false;
        }
    }
}

void PrepareRequest(TSimpleHttp& http, const std::string& url, bool post, const TString& responseFile)
{
    http.SetTimeouts(kConnectTimeoutMs, kTransferTimeoutMs);
    http.SetRequest(url.c_str(), post, TString(), responseFile);
}

int Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Downloads the post settings, waiting for them up to the deadline; whether posting is still on.
bool FetchPostSettingsBy(Clock::time_point deadline)
{
    TString query = GetSetting("postsettingsparam");
    if (query.IsEmpty())
        query =
            TString::Printf("?game=%s", UrlEncode(GetSetting("gamename")).c_str()); // a name may hold blanks
    const std::string url = ReportingUrl(std::string("/servlet/postSettings") + query.c_str());
    if (url.empty())
        return false;
    TSimpleHttp http;
    PrepareRequest(http, url, false, kSettingsFile);
    http.Send(1);
    WaitForRequest(http, deadline);
    return !IsPostMetricsDisabled();
}

// Posts the oldest records, waiting for the server's answer up to the deadline.
void PostExitStatsBy(Clock::time_point deadline)
{
    const TString path = ResolvePath(kMetricsFile, false);
    if (path.IsEmpty())
        return;
    // One byte past the post shows whether the file goes on.
    const std::optional<std::string> metrics = ReadMetricsHead(path.c_str(), kMaxMetricsPost + 1);
    if (!metrics || metrics->empty())
        return;
    const std::size_t length = MetricsPostLength(metrics->data(), metrics->size());
    std::string data;
    for (std::size_t i = 0; i < length; ++i)
    {
        if ((*metrics)[i] != '\0') // a damaged file's NUL bytes would end the text
            data += (*metrics)[i];
    }
    const std::string url = ReportingUrl("/servlet/exitStats");
    if (url.empty())
        return;

    const TString game = GetSetting("kvgamehandle");
    const TString version = GetSetting("version");
    const TString portal = GetSetting("portalname");
    const TString guid = GetSetting("postmetricsid", GetSetting("computerid"));
    const char* variant = "linux";
    TSimpleHttp http;
    PrepareRequest(http, url, true, TString());
    http.AddParam("game", game);
    http.AddParam("game_version", version);
    http.AddParam("game_variant", variant);
    http.AddParam("portalname", portal);
    http.AddParam("guid", guid);
    http.AddParam("game_data", data.c_str());
    Log(TString::Printf("PostMetrics{ game = '%s', game_version = '%s', game_variant = '%s', portalname = "
                        "'%s', guid = '%s' }",
                        game.c_str(), version.c_str(), variant, portal.c_str(), guid.c_str()));
    http.Send(1);
    if (!WaitForRequest(http, deadline))
        return;
    // Accepted: what was sent leaves the file, so the next exit reports newer records.
    RemoveMetricsHead(path.c_str(), metrics->substr(0, length));
}

} // namespace

std::size_t MetricsPostLength(const char* data, std::size_t size)
{
    if (size <= kMaxMetricsPost)
        return size;
    for (std::size_t end = kMaxMetricsPost; end > 0; --end)
    {
        if (data[end - 1] == '\n')
            return end;
    }
    return kMaxMetricsPost;
}

bool IsPostMetricsDisabled()
{
    const TString path = ResolvePath(kSettingsFile, false);
    if (path.IsEmpty())
        return false;
    const std::optional<std::string> bytes = ReadWholeFile(path.c_str(), kMaxSettingsBytes);
    if (!bytes)
        return false;
    TiXmlDocument document;
    document.SetValue(kSettingsFile);
    const TiXmlElement* root = ParseXmlText(document, *bytes) ? document.RootElement() : nullptr;
    const TiXmlElement* disable = root ? root->FirstChildElement("disablepostmetrics") : nullptr;
    const char* until = disable ? disable->Attribute("until") : nullptr;
    if (!until)
        return false;
    const int date = std::atoi(until);
    if (date < 0)
        return true;
    return date > 0 && Today() < date;
}

bool FetchPostSettings(bool fetch)
{
    if (!GetSettingBool("postmetrics") || IsPostMetricsDisabled())
        return false;
    return !fetch || FetchPostSettingsBy(SettingsFetchDeadline());
}

void PostExitStats()
{
    PostExitStatsBy(ShutdownRequestsDeadline());
}

void PostMetricsAtExit()
{
    if (FetchPostSettings(true))
        PostExitStats();
}

} // namespace HV50

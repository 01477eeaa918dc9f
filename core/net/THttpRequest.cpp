#include "core/net/THttpRequest.h"

#include "core/base/Log.h"
#include "core/base/TThreadNumber.h"
#include "core/files/TAtomicFile.h"
#include "core/files/TFile.h"
#include "core/net/CurlLibrary.h"

#include <strings.h>
#include <thread>
#include <utility>

namespace HV50
{

namespace
{

constexpr char kUserAgent[] = "verav";
constexpr char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";
// The replies the engine asks for are small XML documents; anything this large is not one.
constexpr size_t kMaxResponseBytes = 8u << 20;
constexpr long kMaxRedirects = 5;

// The scheme is matched in any letter case, as libcurl matches it.
bool IsHttps(const std::string& url)
{
    return strncasecmp(url.c_str(), "https:", 6) == 0;
}

// The caller's header lines, or the form content type when there are none, plus the no-cache
// pragma for POST and HTTPS requests. The empty "Expect:" stops libcurl from waiting for a
// "100 Continue" that many servers never send.
curl_slist* BuildHeaders(const TCurlLibrary& api, const THttpRequest::TOptions& options)
{
    const bool https = IsHttps(options.url);
    curl_slist* list = nullptr;
    if (options.post)
    {
        bool any = false;
        size_t start = 0;
        while (start < options.headers.size())
        {
            size_t end = options.headers.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = options.headers.size();
            if (end > start)
            {
                list = api.slistAppend(list, options.headers.substr(start, end - start).c_str());
                any = true;
            }
            start = end + 1;
        }
        if (!any)
            list = api.slistAppend(list, kFormContentType);
        list = api.slistAppend(list, "Expect:");
    }
    if (options.post || https)
        list = api.slistAppend(list, "Pragma: no-cache");
    return list;
}

} // namespace

struct THttpRequest::TCurlCallbacks
{
    static size_t OnData(char* data, size_t size, size_t count, void* user)
    {
        THttpRequest& request = *static_cast<THttpRequest*>(user);
        const size_t bytes = size * count;
        if (request.m_abandoned.load())
            return 0;
        if (request.m_response.size() + bytes > kMaxResponseBytes)
        {
            request.m_tooLarge = true;
            return 0;
        }
        request.m_response.append(data, bytes);
        return bytes;
    }

    // A blank line ends a response's headers; any other line (the status line too) starts or
    // continues them, also for the next response after a redirect.
    static size_t OnHeader(char* line, size_t size, size_t count, void* user)
    {
        const size_t bytes = size * count;
        static_cast<THttpRequest*>(user)->m_headersRead = bytes == 0 || line[0] == '\r' || line[0] == '\n';
        return bytes;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<THttpRequest*>(user)->m_abandoned.load() ? 1 : 0;
    }
};

THttpRequest::THttpRequest(TOptions options) : m_options(std::move(options)) {}

void THttpRequest::Start(const std::shared_ptr<THttpRequest>& request)
{
    if (!Curl())
    {
        request->Finish(THttpStatus::Failed);
        return;
    }
    try
    {
        std::thread([request] { request->Run(); }).detach();
    }
    catch (const std::system_error& error)
    {
        Log(TString("THttpRequest: cannot start a request thread: ") + error.what());
        request->Finish(THttpStatus::Failed);
    }
}

int32_t THttpRequest::GetHttpCode() const
{
    return GetStatus() == THttpStatus::Running ? 0 : m_httpCode;
}

const char* THttpRequest::GetResponse() const
{
    return GetStatus() == THttpStatus::Finished ? m_response.c_str() : nullptr;
}

void THttpRequest::Finish(int32_t status)
{
    m_status.store(status, std::memory_order_release);
}

void THttpRequest::Run()
{
    InitThreadNumber();
    const TCurlLibrary& api = *Curl();
    CURL* curl = api.easyInit();
    if (!curl)
    {
        Log("THttpRequest: libcurl cannot create a request");
        Finish(THttpStatus::Failed);
        return;
    }
    std::string authorities;
    if (!m_options.certificateAuthorities.empty() && !ReadCertificateAuthorities(authorities))
    {
        api.easyCleanup(curl);
        Finish(THttpStatus::Failed);
        return;
    }
    curl_slist* headers = BuildHeaders(api, m_options);
    const bool https = IsHttps(m_options.url);
    char errorText[CURL_ERROR_SIZE] = "";

    api.easySetopt(curl, CURLOPT_URL, m_options.url.c_str());
    api.easySetopt(curl, CURLOPT_USERAGENT, kUserAgent);
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A request sent over HTTPS never continues in clear text.
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    api.easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!authorities.empty())
    {
        curl_blob blob{authorities.data(), authorities.size(), CURL_BLOB_COPY};
        api.easySetopt(curl, CURLOPT_CAINFO_BLOB, &blob);
        api.easySetopt(curl, CURLOPT_CAPATH, nullptr);
    }
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeoutMs));
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.transferTimeoutMs));
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, &TCurlCallbacks::OnData);
    api.easySetopt(curl, CURLOPT_WRITEDATA, this);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, &TCurlCallbacks::OnHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, this);
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &TCurlCallbacks::OnProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_options.post)
    {
        api.easySetopt(curl, CURLOPT_POST, 1L);
        api.easySetopt(curl, CURLOPT_POSTFIELDS, m_options.body.data());
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_options.body.size()));
    }

    const CURLcode result = api.easyPerform(curl);
    long httpCode = 0;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &httpCode);
    curl_off_t connectTime = 0;
    api.easyGetinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    api.easyCleanup(curl);
    api.slistFreeAll(headers);
    m_httpCode = static_cast<int32_t>(httpCode);

    if (m_abandoned.load())
    {
        Finish(THttpStatus::Failed);
        return;
    }
    if (result != CURLE_OK)
    {
        LogTransferFailure(result, connectTime > 0, errorText);
        Finish(THttpStatus::Failed);
        return;
    }
    if (httpCode < 200 || httpCode > 299)
    {
        Log(TString::Printf("THttpRequest: HTTP status %ld from %s", httpCode, m_options.url.c_str()));
        Finish(THttpStatus::Failed);
        return;
    }
    if (!m_options.responseFile.empty() && !WriteResponseFile())
    {
        Finish(THttpStatus::FileNotWritten);
        return;
    }
    Finish(THttpStatus::Finished);
}

void THttpRequest::LogTransferFailure(int result, bool connected, const char* errorText) const
{
    if (m_tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    {
        Log(TString::Printf("THttpRequest: the response from %s is larger than %zu bytes",
                            m_options.url.c_str(), kMaxResponseBytes));
        return;
    }
    // libcurl refuses a header line past its limit as if memory had run out.
    if (result == CURLE_OUT_OF_MEMORY && connected && !m_headersRead)
    {
        Log(TString::Printf("THttpRequest: the response headers from %s are too large",
                            m_options.url.c_str()));
        return;
    }
    // libcurl's own text names the cause (a certificate problem, a refused redirect ...); its
    // generic text for the code stands in when it wrote none.
    const char* reason = errorText[0] != '\0' ? errorText : Curl()->easyStrerror(static_cast<CURLcode>(result));
    if (!connected)
    {
        const char* way = IsHttps(m_options.url) ? "HTTPS" : m_options.post ? "POST" : "InternetOpenUrl";
        Log(TString::Printf("Error creating connection (%s) %d: %s", way, result, reason));
        return;
    }
    // Once connected, a scheme libcurl may not use can only come from a redirect.
    const char* what = result == CURLE_UNSUPPORTED_PROTOCOL ? "refused a redirect" : "failed";
    Log(TString::Printf("THttpRequest: the request to %s %s: %s", m_options.url.c_str(), what, reason));
}

bool THttpRequest::ReadCertificateAuthorities(std::string& pem) const
{
    const char* name = m_options.certificateAuthorities.c_str();
    TFile file;
    const int32_t length = file.Open(name, TFileMode::Read) ? file.GetLength() : 0;
    if (length > 0)
    {
        pem.resize(static_cast<size_t>(length));
        if (file.Read(pem.data(), pem.size()) == pem.size())
            return true;
    }
    Log(TString::Printf("THttpRequest: cannot read the certificate authorities %s", name));
    return false;
}

// Replaces the file only once the whole response is on the disk, so a failed write (a full disk)
// never leaves half a file, or an empty one, where the previous one was.
bool THttpRequest::WriteResponseFile() const
{
    TAtomicFile file;
    if (file.Open(m_options.responseFile.c_str()) && file.Write(m_response.data(), m_response.size()) &&
        file.Commit())
        return true;
    Log(TString::Printf("THttpRequest: cannot write the response to %s", m_options.responseFile.c_str()));
    return false;
}

} // namespace HV50

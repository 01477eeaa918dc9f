#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace HV50
{

// Where a request stands, as TSimpleHttp::GetStatus reports it.
struct THttpStatus
{
    enum : int32_t
    {
        Running = 0,
        Finished = 1,       // the whole response arrived with a 2xx status (and is in its file)
        Failed = 2,         // no connection, a broken transfer, a time-out or a non-2xx status
        FileNotWritten = 3, // the response arrived but its file could not be written
    };
};

// One request of TSimpleHttp, run by libcurl on a detached worker thread of its own. The record
// is shared by the owner and the worker, so whichever lets go last frees it: an owner that
// abandons a request never touches memory the worker frees, and the worker never touches an
// owner that is gone.
class THttpRequest
{
public:
    struct TOptions
    {
        std::string url;
        bool post = false;
        std::string headers;      // POST only; lines separated by CR LF or LF
        std::string body;         // POST only
        std::string responseFile; // an engine path that receives the body; empty for none
        int32_t connectTimeoutMs = 0;
        int32_t transferTimeoutMs = 0; // the whole request, connection included
        // An engine path to PEM certificates: HTTPS then trusts these authorities only. Empty
        // for the system's store.
        std::string certificateAuthorities;
    };

    explicit THttpRequest(TOptions options);

    THttpRequest(const THttpRequest&) = delete;
    THttpRequest& operator=(const THttpRequest&) = delete;

    // Starts the worker thread; when no thread starts, the request fails at once (logged).
    static void Start(const std::shared_ptr<THttpRequest>& request);

    // The owner no longer wants the result: the worker stops at its next chance and writes
    // no file.
    void Abandon() { m_abandoned.store(true); }

    int32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }

    // The HTTP status code of the response; 0 until the request has ended or when none came.
    int32_t GetHttpCode() const;

    // The response body followed by a NUL while the status is Finished, else null.
    const char* GetResponse() const;

private:
    void Run();
    void Finish(int32_t status);
    // errorText: libcurl's message for this transfer, empty when it wrote none.
    void LogTransferFailure(int result, bool connected, const char* errorText) const;
    bool WriteResponseFile() const;
    bool ReadCertificateAuthorities(std::string& pem) const;

    // libcurl's callbacks, kept out of this header with libcurl's types.
    struct TCurlCallbacks;

    const TOptions m_options;
    std::atomic<bool> m_abandoned{false};
    std::atomic<int32_t> m_status{THttpStatus::Running};
    // Written by the worker only, read by the owner only once the status has left Running.
    std::string m_response;
    int32_t m_httpCode = 0;
    bool m_tooLarge = false;
    bool m_headersRead = false; // the last response's headers ended
};

} // namespace HV50

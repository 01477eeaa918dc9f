#pragma once

#include "core/base/TString.h"
#include "core/net/THttpRequest.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// Sends one HTTP or HTTPS request at a time with form parameters, without blocking the caller:
// each request runs on a worker thread of its own and the caller polls GetStatus once per frame.
//
//   http.SetRequest(url, true, TString(), TString());
//   http.AddParam("name", value);
//   http.Send(1);
//   ... each frame: if (http.GetStatus() != THttpStatus::Running) use http.GetResponse()
//
// HTTPS keeps its certificate checks, redirects are followed to http and https only (from
// https to https only), responses are capped in size, and every request ends within its
// time-outs. A response with a status outside 2xx is a failure whose code GetHttpCode gives.
class TSimpleHttp
{
public:
    static constexpr int32_t DefaultConnectTimeoutMs = 10000;
    static constexpr int32_t DefaultTransferTimeoutMs = 30000;

    TSimpleHttp() = default;
    virtual ~TSimpleHttp();

    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

    // Abandons the request under way and begins a new one. headers: extra request header lines
    // of a POST (CR LF between lines); when empty, a POST sends the form content type.
    // responseFile: an engine path ("user:reply.xml") that receives the body of a successful
    // response, or empty for none. Clears the parameters.
    void SetRequest(const TString& url, bool post, const TString& headers, const TString& responseFile);

    // Adds name=value, both URL-encoded: to the body of a POST, to the URL's query of a GET.
    void AddParam(const TString& name, const TString& value);

    // Abandons the request under way and starts this one; returns at once. Nothing is cached
    // here, so the flag that keeps responses out of a cache (bit 0) is always in effect.
    void Send(uint32_t flags);

    // A THttpStatus; Failed when nothing was sent.
    int32_t GetStatus() const;

    // The NUL-terminated body once the status is Finished, else null. Valid until the next
    // SetRequest, Send or destruction.
    const char* GetResponse() const;

    // The HTTP status code of the last response, 0 while running or when no response came.
    int32_t GetHttpCode() const;

    // Time-outs of the requests sent from now on, in milliseconds: the connection, and the
    // whole request.
    void SetTimeouts(int32_t connectMs, int32_t transferMs);

    // HTTPS requests sent from now on trust only the certificate authorities in this PEM file
    // (an engine path), for servers with an authority of their own; empty returns to the
    // system's store. A file that cannot be read fails the request.
    void SetCertificateAuthorities(const TString& file);

private:
    void Abandon();

    TString m_url;
    TString m_headers;
    TString m_params;
    TString m_responseFile;
    bool m_post = false;
    bool m_firstParam = true;
    int32_t m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int32_t m_transferTimeoutMs = DefaultTransferTimeoutMs;
    TString m_certificateAuthorities;
    std::shared_ptr<THttpRequest> m_request;
};

} // namespace HV50

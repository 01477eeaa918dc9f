/*
 * Gathers one request's URL, headers and parameters, then hands copies to a new THttpRequest on
 * Send. The getters only ask that shared record, and SetRequest and Send first let go of the old
 * one through Abandon, so its worker can end alone without touching this object. AddParam depends
 * on the mode and URL that SetRequest stored, so SetRequest comes first.
 */
#include "core/net/TSimpleHttp.h"

#include "core/net/UrlEncode.h"

#include <utility>

namespace HV50
{

TSimpleHttp::~TSimpleHttp()
{
    Abandon();
}

void TSimpleHttp::SetRequest(const TString& url, bool post, const TString& headers,
                             const TString& responseFile)
{
    Abandon();
    m_url = url;
    m_post = post;
    m_headers = headers;
    m_responseFile = responseFile;
    m_params = TString();
    m_firstParam = true;
}

void TSimpleHttp::AddParam(const TString& name, const TString& value)
{
    // Both halves are encoded before they are joined, so an "&" or "=" inside a value cannot be
    // taken for a separator.
    const TString pair = UrlEncode(name) + "=" + UrlEncode(value);
    if (m_post)
    {
        if (!m_firstParam)
            m_params += "&";
        m_params += pair;
    }
    else
    {
        // A URL that already carries a query continues it.
        const bool startsQuery = m_firstParam && m_url.FindChar('?') < 0;
        // A URL ending in "page" becomes "page?a=1" and then "page?a=1&b=2"; one ending in
        // "page?x=1" becomes "page?x=1&a=1".
        m_url += startsQuery ? "?" : "&";
        m_url += pair;
    }
    m_firstParam = false;
}

void TSimpleHttp::Send(uint32_t /*flags*/)
{
    Abandon();
    THttpRequest::TOptions options;
    options.url = m_url.c_str();
    options.post = m_post;
    options.headers = m_headers.c_str();
    options.body.assign(m_params.c_str(), static_cast<size_t>(m_params.ByteLength()));
    options.responseFile = m_responseFile.c_str();
    options.connectTimeoutMs = m_connectTimeoutMs;
    options.transferTimeoutMs = m_transferTimeoutMs;
    options.certificateAuthorities = m_certificateAuthorities.c_str();
    m_request = std::make_shared<THttpRequest>(std::move(options));
    THttpRequest::Start(m_request);
}

int32_t TSimpleHttp::GetStatus() const
{
    return m_request ? m_request->GetStatus() : THttpStatus::Failed;
}

const char* TSimpleHttp::GetResponse() const
{
    return m_request ? m_request->GetResponse() : nullptr;
}

int32_t TSimpleHttp::GetHttpCode() const
{
    return m_request ? m_request->GetHttpCode() : 0;
}

void TSimpleHttp::SetTimeouts(int32_t connectMs, int32_t transferMs)
{
    m_connectTimeoutMs = connectMs;
    m_transferTimeoutMs = transferMs;
}

void TSimpleHttp::SetCertificateAuthorities(const TString& file)
{
    m_certificateAuthorities = file;
}

// The flag is set before the reset, while the record is still reachable. The reset drops only this
// owner's share; a running worker holds its own.
void TSimpleHttp::Abandon()
{
    if (m_request)
    {
        m_request->Abandon();
        m_request.reset();
    }
}

} // namespace HV50

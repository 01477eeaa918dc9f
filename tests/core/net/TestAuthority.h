#pragma once

#include "tests/core/net/LoopbackServer.h"

#include <string>

namespace HV50
{

// A certificate authority made at test time with the openssl command, in a folder the caller
// owns, and server certificates it signs.
class TestAuthority
{
public:
    // Makes the authority's key and certificate in the folder (which must exist).
    explicit TestAuthority(const std::string& folder);

    bool IsReady() const { return m_ready; }

    // The authority's certificate (PEM), the file a client is told to trust.
    std::string CertificateFile() const { return m_folder + "/authority.pem"; }

    // A server certificate signed by the authority for one subject alternative name
    // ("IP:127.0.0.1", "DNS:example.invalid"), with its key; empty files on failure.
    LoopbackServer::Tls Issue(const std::string& name, const std::string& alternativeName) const;

private:
    bool Run(const std::string& command) const;

    std::string m_folder;
    bool m_ready = false;
};

} // namespace HV50

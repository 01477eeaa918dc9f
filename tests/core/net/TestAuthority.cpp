/*
 * Makes a throwaway certificate authority by running the openssl command, then signs server
 * certificates with it. The constructor writes the configuration and creates the authority's key
 * and certificate; Issue reuses those files, so it fails when the constructor did.
 */
#include "tests/core/net/TestAuthority.h"

#include <cstdlib>
#include <fstream>

namespace HV50
{

namespace
{

// Without -nodes openssl would ask for a pass phrase to encrypt the key.
constexpr char kNewKey[] = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";

// Keeps spaces in a path from splitting the shell command; the path must not contain a single
// quote.
std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

TestAuthority::TestAuthority(const std::string& folder) : m_folder(folder)
{
    // The temporary stream closes at the end of the statement, so the file is complete before
    // openssl reads it.
    std::ofstream(m_folder + "/openssl.cnf") << "[req]\n"
                                                "distinguished_name = name\n"
                                                "prompt = no\n"
                                                "[name]\n"
                                                "CN = HV50 test authority\n"
                                                "[authority]\n"
                                                "basicConstraints = critical,CA:TRUE\n"
                                                "keyUsage = critical,keyCertSign,cRLSign\n"
                                                "subjectKeyIdentifier = hash\n";
    m_ready =
        Run("req -x509 -config " + Quoted(m_folder + "/openssl.cnf") + " -extensions authority" + kNewKey +
            " -keyout " + Quoted(m_folder + "/authority.key") + " -out " + Quoted(CertificateFile()));
}

// The steps stop at the first failure, which yields empty paths. The name goes unquoted into the
// shell command, so it must be a plain word.
LoopbackServer::Tls TestAuthority::Issue(const std::string& name, const std::string& alternativeName) const
{
    const std::string base = m_folder + "/" + name;
    std::ofstream(base + ".ext") << "subjectAltName = " << alternativeName << "\n";
    const bool made =
        m_ready &&
        Run("req -new -config " + Quoted(m_folder + "/openssl.cnf") + " -subj /CN=" + name + kNewKey +
            " -keyout " + Quoted(base + ".key") + " -out " + Quoted(base + ".csr")) &&
        Run("x509 -req -days 2 -in " + Quoted(base + ".csr") + " -CA " + Quoted(CertificateFile()) +
            " -CAkey " + Quoted(m_folder + "/authority.key") + " -CAcreateserial -extfile " +
            Quoted(base + ".ext") + " -out " + Quoted(base + ".pem"));
    return made ? LoopbackServer::Tls{base + ".pem", base + ".key"} : LoopbackServer::Tls();
}

bool TestAuthority::Run(const std::string& command) const
{
    return std::system(("openssl " + command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace HV50

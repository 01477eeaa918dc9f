// Feeds arbitrary bytes to the HTTP client as a server's whole answer: status line, headers
// (redirects, lengths, chunked transfer, ...) and body. Every request, redirects included, goes
// through a proxy on 127.0.0.1 that answers each connection with the input and hangs up, so no
// request leaves the machine and none waits for more bytes. The first byte picks http or https
// (an https request reads the input as the proxy's answer to its tunnel request; it trusts a
// file that holds no certificate, which spares loading the system's store on every run).

#include "core/net/TSimpleHttp.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kReadLimitMs = 500;

class AnsweringProxy
{
public:
    AnsweringProxy()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listener, 16) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread(&AnsweringProxy::Serve, this).detach();
    }

    int Port() const { return m_port; }

    void SetAnswer(const std::uint8_t* data, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer.assign(reinterpret_cast<const char*>(data), size);
    }

private:
    // One connection at a time: reads the request head (the client sends no body), answers,
    // hangs up.
    void Serve()
    {
        for (;;)
        {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string request;
            char chunk[4096];
            pollfd waiting{connection, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && poll(&waiting, 1, kReadLimitMs) > 0)
            {
                const ssize_t count = recv(connection, chunk, sizeof(chunk), 0);
                if (count <= 0)
                    break;
                request.append(chunk, static_cast<std::size_t>(count));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                answer = m_answer;
            }
            for (std::size_t sent = 0; sent < answer.size();)
            {
                const ssize_t count =
                    send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                sent += static_cast<std::size_t>(count);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_answer;
};

AnsweringProxy& Proxy()
{
    static AnsweringProxy* proxy = new AnsweringProxy();
    return *proxy;
}

std::string g_authorities;
volatile std::size_t g_sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string proxy = "http://127.0.0.1:" + std::to_string(Proxy().Port());
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("https_proxy", proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    char path[] = "/tmp/hv50-fuzz-authorities-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0 || write(file, "none\n", 5) != 5)
        std::abort();
    close(file);
    g_authorities = std::string("::") + path;
    std::atexit([] { unlink(g_authorities.c_str() + 2); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Proxy().SetAnswer(data + 1, size - 1);
    HV50::TSimpleHttp http;
    http.SetTimeouts(1000, 2000);
    http.SetCertificateAuthorities(g_authorities.c_str());
    http.SetRequest((data[0] & 1) ? "https://fuzz.invalid/reply" : "http://fuzz.invalid/reply", false, "",
                    "");
    http.AddParam("score", "1");
    http.Send(1);
    while (http.GetStatus() == HV50::THttpStatus::Running)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The response must be terminated where the client says it ends.
    if (const char* response = http.GetResponse())
        g_sink = g_sink + std::strlen(response);
    return 0;
}

#include "tests/core/net/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr int kPollMs = 20;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* Reason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

std::string LoopbackServer::Request::Header(const std::string& name) const
{
    const std::string wanted = Lower(name) + ":";
    size_t start = 0;
    while (start < headers.size())
    {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        if (Lower(line.substr(0, wanted.size())) == wanted)
        {
            const size_t value = line.find_first_not_of(' ', wanted.size());
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        start = end + 2;
    }
    return std::string();
}

LoopbackServer::LoopbackServer(Handler handler, std::chrono::milliseconds lifetime)
    : m_handler(std::move(handler)), m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, kMaxConnections) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread(&LoopbackServer::Listen, this);
}

LoopbackServer::~LoopbackServer()
{
    m_stop.store(true);
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& connection : m_connections)
        connection.join();
    if (m_listener >= 0)
        close(m_listener);
}

std::string LoopbackServer::Url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::WaitForHangUps(int count, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_hangUps >= count; });
}

void LoopbackServer::Listen()
{
    while (!m_stop.load() && std::chrono::steady_clock::now() < m_deadline &&
           m_connections.size() < kMaxConnections)
    {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            m_connections.emplace_back(&LoopbackServer::Serve, this, connection);
    }
}

// Runs while the server neither stops nor outlives its deadline.
bool LoopbackServer::Pause(std::chrono::milliseconds duration) const
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
        if (m_stop.load() || std::chrono::steady_clock::now() >= m_deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool LoopbackServer::ReadRequest(int connection, Request& request)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    size_t wanted = kMaxRequestBytes;
    while (received.size() < wanted)
    {
        if (m_stop.load() || std::chrono::steady_clock::now() >= m_deadline)
            return false;
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) <= 0)
            continue;
        char chunk[4096];
        const ssize_t count = recv(connection, chunk, sizeof(chunk), 0);
        if (count <= 0)
            return false;
        received.append(chunk, static_cast<size_t>(count));
        if (headerEnd == std::string::npos && (headerEnd = received.find("\r\n\r\n")) != std::string::npos)
        {
            const size_t lineEnd = received.find("\r\n");
            const std::string line = received.substr(0, lineEnd);
            const size_t space = line.find(' ');
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
            request.headers = received.substr(lineEnd + 2, headerEnd - lineEnd);
            const size_t bodyLength = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
            wanted = std::min(headerEnd + 4 + bodyLength, kMaxRequestBytes);
        }
    }
    if (headerEnd == std::string::npos)
        return false;
    request.body = received.substr(headerEnd + 4);
    return true;
}

bool LoopbackServer::WaitForHangUp(int connection) const
{
    while (!m_stop.load() && std::chrono::steady_clock::now() < m_deadline)
    {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) <= 0)
            continue;
        char byte;
        if (recv(connection, &byte, 1, 0) <= 0)
            return true;
    }
    return false;
}

void LoopbackServer::Serve(int connection)
{
    Request request;
    if (ReadRequest(connection, request))
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        const Reply reply = m_handler(request);
        if (reply.silent)
        {
            if (WaitForHangUp(connection))
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_hangUps;
                m_changed.notify_all();
            }
        }
        else if (Pause(std::chrono::milliseconds(reply.delayMs)))
        {
            std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                               "\r\n" + "Connection: close\r\n" + reply.extraHeaders;
            if (reply.announceLength)
            {
                const long long length = reply.announcedLength >= 0
                                             ? reply.announcedLength
                                             : static_cast<long long>(reply.body.size());
                text += "Content-Length: " + std::to_string(length) + "\r\n";
            }
            text += "\r\n" + reply.body;
            size_t sent = 0;
            while (sent < text.size() && !m_stop.load() && std::chrono::steady_clock::now() < m_deadline)
            {
                pollfd waiting{connection, POLLOUT, 0};
                if (poll(&waiting, 1, kPollMs) <= 0)
                    continue;
                const ssize_t count =
                    send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    continue;
                if (count <= 0)
                    break;
                sent += static_cast<size_t>(count);
            }
            shutdown(connection, SHUT_WR);
        }
    }
    close(connection);
}

} // namespace HV50

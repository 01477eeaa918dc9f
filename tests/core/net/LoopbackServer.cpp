#include "tests/core/net/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace HV50
{

namespace
{

// The longest that one poll waits, and so about how long an idle loop takes to notice the stop
// flag.
constexpr int kPollMs = 20;
// TLS calls block on the socket; this bounds each of them.
constexpr int kTlsSocketTimeoutMs = 2000;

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
    case 301:
        return "Moved Permanently";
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

// Compares line starts without regard to case and returns the first match without its leading
// spaces: Header("Content-Length") on "content-length: 5" gives "5". A missing header and an empty
// one both give an empty string.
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

// A failed step returns early without starting a thread, which the destructor allows for by
// testing joinable. The deadline counts from here, not from the first connection.
LoopbackServer::LoopbackServer(Handler handler, std::chrono::milliseconds lifetime, const Tls& tls)
    : m_handler(std::move(handler)), m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    if (!tls.certificateFile.empty())
    {
        // A client that hangs up during a TLS write must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        m_tls = SSL_CTX_new(TLS_server_method());
        if (!m_tls || SSL_CTX_use_certificate_chain_file(m_tls, tls.certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_tls, tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    // The port stays zero, so the system picks a free one; getsockname then reads it back.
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

// The acceptor is joined first, since it appends to m_connections; after that the vector no longer
// changes under the loop. Listener and TLS context are released once no thread uses them.
LoopbackServer::~LoopbackServer()
{
    m_stop.store(true);
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& connection : m_connections)
        connection.join();
    if (m_listener >= 0)
        close(m_listener);
    SSL_CTX_free(m_tls);
}

std::string LoopbackServer::Url(const std::string& target) const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + target;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const
{
    // The copy is made under the lock, since connection threads may be appending.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::WaitForHangUps(int count, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count includes hang-ups from before the call, so a test may start waiting late.
    return m_changed.wait_for(lock, limit, [&] { return m_hangUps >= count; });
}

// Finished connections stay in m_connections, so its size counts those accepted so far and
// kMaxConnections limits the server's whole life.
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

// Waits one polling interval for bytes; TLS may hold bytes already decrypted.
bool LoopbackServer::WaitUntilReadable(Channel& channel) const
{
    if (channel.tls && SSL_pending(channel.tls) > 0)
        return true;
    pollfd waiting{channel.socket, POLLIN, 0};
    return poll(&waiting, 1, kPollMs) > 0;
}

// Reads towards kMaxRequestBytes until the blank line is found, then towards headerEnd + 4 +
// Content-Length, capped at the same limit. Without a Content-Length the body counts as 0 bytes,
// so reading stops once the header is in.
bool LoopbackServer::ReadRequest(Channel& channel, Request& request)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    size_t wanted = kMaxRequestBytes;
    while (received.size() < wanted)
    {
        if (m_stop.load() || std::chrono::steady_clock::now() >= m_deadline)
            return false;
        if (!WaitUntilReadable(channel))
            continue;
        char chunk[4096];
        const ssize_t count = channel.tls ? SSL_read(channel.tls, chunk, sizeof(chunk))
                                          : recv(channel.socket, chunk, sizeof(chunk), 0);
        if (count <= 0)
            return false;
        received.append(chunk, static_cast<size_t>(count));
        if (headerEnd == std::string::npos && (headerEnd = received.find("\r\n\r\n")) != std::string::npos)
        {
            const size_t lineEnd = received.find("\r\n");
            const std::string line = received.substr(0, lineEnd);
            const size_t space = line.find(' ');
            request.method = line.substr(0, space);
            // In "GET /x HTTP/1.1" the spaces are at 3 and 6, so 6 - 3 - 1 = 2 characters from
            // position 4 give "/x".
            request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
            // Reaches two bytes past headerEnd, so the last header keeps its line break like the
            // others.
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

bool LoopbackServer::WaitForHangUp(Channel& channel) const
{
    while (!m_stop.load() && std::chrono::steady_clock::now() < m_deadline)
    {
        if (!WaitUntilReadable(channel))
            continue;
        char byte;
        if ((channel.tls ? SSL_read(channel.tls, &byte, 1) : recv(channel.socket, &byte, 1, 0)) <= 0)
            return true;
    }
    return false;
}

// False when the client hung up or the server stops first.
bool LoopbackServer::SendAll(Channel& channel, const std::string& bytes) const
{
    size_t sent = 0;
    while (sent < bytes.size() && !m_stop.load() && std::chrono::steady_clock::now() < m_deadline)
    {
        if (channel.tls)
        {
            const int count =
                SSL_write(channel.tls, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (count <= 0)
                return false;
            sent += static_cast<size_t>(count);
            continue;
        }
        pollfd waiting{channel.socket, POLLOUT, 0};
        if (poll(&waiting, 1, kPollMs) <= 0)
            continue;
        // MSG_DONTWAIT keeps a full send buffer from blocking past the stop check, and
        // MSG_NOSIGNAL turns a broken connection into an error result instead of a signal.
        const ssize_t count =
            send(channel.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<size_t>(count);
    }
    return sent == bytes.size();
}

void LoopbackServer::SendReply(Channel& channel, const Reply& reply) const
{
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n" +
                       "Connection: close\r\n" + reply.extraHeaders;
    if (reply.announceLength && !reply.endless)
    {
        // announcedLength overrides the real size, so a client can be told 10 while 5 bytes
        // follow; a negative value selects the real size.
        const long long length =
            reply.announcedLength >= 0 ? reply.announcedLength : static_cast<long long>(reply.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += "\r\n";
    if (reply.dripIntervalMs > 0)
    {
        // The head goes out at once and a pause precedes each body byte, so 5 bytes at 100 ms take
        // at least 500 ms. A drip interval is tested first and so outranks endless.
        bool open = SendAll(channel, head);
        for (size_t i = 0; open && i < reply.body.size(); ++i)
            open = Pause(std::chrono::milliseconds(reply.dripIntervalMs)) &&
                   SendAll(channel, reply.body.substr(i, 1));
    }
    else if (reply.endless)
    {
        for (bool open = SendAll(channel, head); open;)
            open = SendAll(channel, reply.body);
    }
    else
        SendAll(channel, head + reply.body);
}

// Owns the connection: each way out frees the TLS object and closes the socket.
void LoopbackServer::Serve(int connection)
{
    Channel channel{connection, nullptr};
    if (m_tls)
    {
        // Splits the milliseconds into seconds and microseconds, here 2 and 0. The limits are set
        // before the handshake so that they bound SSL_accept too.
        const timeval limit{kTlsSocketTimeoutMs / 1000, (kTlsSocketTimeoutMs % 1000) * 1000};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        channel.tls = SSL_new(m_tls);
        // A client that refuses the certificate ends here, before any request.
        if (!channel.tls || SSL_set_fd(channel.tls, connection) != 1 || SSL_accept(channel.tls) != 1)
        {
            SSL_free(channel.tls);
            close(connection);
            return;
        }
    }
    Request request;
    if (ReadRequest(channel, request))
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the handler runs, so Requests also shows requests that get a silent
            // reply.
            m_requests.push_back(request);
        }
        // Runs on this connection's thread without the lock, so several connections can be in the
        // handler at the same time.
        const Reply reply = m_handler(request);
        if (reply.silent)
        {
            if (WaitForHangUp(channel))
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_hangUps;
                m_changed.notify_all();
            }
        }
        else if (Pause(std::chrono::milliseconds(reply.delayMs)))
        {
            SendReply(channel, reply);
            // Tells the client that the reply is complete before the socket closes, by the TLS
            // closing alert or by ending the sending direction.
            if (channel.tls)
                SSL_shutdown(channel.tls);
            else
                shutdown(connection, SHUT_WR);
        }
    }
    SSL_free(channel.tls);
    close(connection);
}

} // namespace HV50

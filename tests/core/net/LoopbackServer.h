#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace HV50
{

// A small HTTP server on 127.0.0.1 for the client tests, or an HTTPS one when given a
// certificate and its key. Each connection carries one request; the handler picks the reply.
// It takes a bounded number of connections and bounded requests, records what it received,
// and stops by itself after its lifetime or when destroyed.
class LoopbackServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::string headers; // the header lines as received, each ending in CR LF
        std::string body;

        // The value of a header (name matched without regard to case), or empty.
        std::string Header(const std::string& name) const;
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::string extraHeaders;       // lines ending in CR LF
        int delayMs = 0;                // wait before answering
        bool silent = false;            // never answer; wait for the client to hang up
        bool announceLength = true;     // send Content-Length; else the body ends with the connection
        long long announcedLength = -1; // a Content-Length other than the body's size
        int dripIntervalMs = 0;         // send the body one byte at a time, this far apart
        bool endless = false;           // send the body again and again until the client hangs up
    };

    // PEM files of the server's certificate chain and its key.
    struct Tls
    {
        std::string certificateFile;
        std::string keyFile;
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackServer(Handler handler, std::chrono::milliseconds lifetime = std::chrono::seconds(20),
                            const Tls& tls = Tls());
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool IsListening() const { return m_port != 0; }
    std::string Url(const std::string& target) const;
    std::vector<Request> Requests() const;

    // Waits until this many silent connections were closed by the client; false on time-out.
    bool WaitForHangUps(int count, std::chrono::milliseconds limit);

private:
    static constexpr int kMaxConnections = 16;
    static constexpr size_t kMaxRequestBytes = 1 << 20;

    // An accepted connection: its socket, and its TLS session when the server speaks TLS.
    struct Channel
    {
        int socket = -1;
        ssl_st* tls = nullptr;
    };

    void Listen();
    void Serve(int connection);
    bool ReadRequest(Channel& channel, Request& request);
    bool Pause(std::chrono::milliseconds duration) const;
    bool WaitForHangUp(Channel& channel) const;
    bool WaitUntilReadable(Channel& channel) const;
    bool SendAll(Channel& channel, const std::string& bytes) const;
    void SendReply(Channel& channel, const Reply& reply) const;

    Handler m_handler;
    ssl_ctx_st* m_tls = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections; // used by the acceptor only
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    int m_hangUps = 0;
};

} // namespace HV50

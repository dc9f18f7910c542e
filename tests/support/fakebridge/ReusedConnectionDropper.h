#pragma once

// A relay on 127.0.0.1 in front of an HTTP server (the fake bridge with keep-alive on): it
// passes every connection through as it is, except that while dropping is on, a request that
// arrives on a connection which already carried one is read whole and the connection is then
// closed without an answer. That is a server closing an idle keep-alive connection just as the
// client sends on it again: the client cannot tell whether the request was acted on.
//
// Requests are told apart by their headers and Content-Length; the answers pass unread.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

class ReusedConnectionDropper {
public:
    // Relays to the server listening on 127.0.0.1 at that port.
    explicit ReusedConnectionDropper(int upstreamPort);
    ~ReusedConnectionDropper();
    ReusedConnectionDropper(const ReusedConnectionDropper&) = delete;
    ReusedConnectionDropper& operator=(const ReusedConnectionDropper&) = delete;

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setDropping(bool dropping) { dropping_ = dropping; }
    // Every request read from a client: the ones passed on and the ones dropped.
    std::size_t requestsSeen() const { return seen_; }
    std::size_t requestsDropped() const { return dropped_; }
    // Client connections accepted so far.
    std::size_t connectionsAccepted() const { return accepted_; }

private:
    void acceptConnections();
    void relay(int client);

    int upstreamPort_;
    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};  // written once to wake every thread for the end
    std::atomic<bool> dropping_{false};
    std::atomic<std::size_t> seen_{0};
    std::atomic<std::size_t> dropped_{0};
    std::atomic<std::size_t> accepted_{0};
    std::thread acceptor_;
    // The acceptor's own; the destructor takes them once it has joined the acceptor.
    std::vector<std::thread> relays_;
};

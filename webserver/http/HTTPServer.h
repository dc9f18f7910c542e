#pragma once

// Listens on a TCP port, makes one connection object of a configurable class for every client
// it accepts, keeps the live connections, and publishes the service on the local network
// (DNS service discovery) when it has a type. A failed publication is logged; the server goes
// on serving.
//
// Three kinds of execution meet here: the server queue "HTTPServer" (configuration, start,
// stop, accepting, publication), the connection queue "HTTPConnection" that all of its
// connections share, and one process-wide publishing thread. Getters run synchronously on the
// server queue; setters are queued there, so a setter followed by start takes effect first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "webserver/http/HTTPConfig.h"
#include "webserver/http/HTTPConnection.h"
#include "webserver/socket/AsyncSocket.h"

class HTTPServer;
using HTTPServerPtr = std::shared_ptr<HTTPServer>;

class HTTPServer : public AsyncSocketDelegate, public std::enable_shared_from_this<HTTPServer> {
public:
    static HTTPServerPtr init();
    ~HTTPServer() override;
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // ----- Configuration -----

    std::optional<std::string> documentRoot();
    void setDocumentRoot(std::optional<std::string> documentRoot);
    // HTTPConnection unless set.
    Class<HTTPConnection> connectionClass();
    void setConnectionClass(Class<HTTPConnection> connectionClass);
    // An address or interface name; none listens on every interface.
    std::optional<std::string> interface();
    void setInterface(std::optional<std::string> interface);
    // 0 lets the system choose; listeningPort() then tells which.
    std::uint16_t port();
    void setPort(std::uint16_t port);
    // The port listened on while running, else 0.
    std::uint16_t listeningPort();
    HTTPLimits limits();
    void setLimits(HTTPLimits limits);

    // Publication settings; they take effect at the next publication (republishBonjour).
    std::string domain();  // "local."
    void setDomain(std::string domain);
    std::optional<std::string> type();  // none: not published
    void setType(std::optional<std::string> type);
    std::string name();  // "": the machine's own name
    void setName(std::string name);
    // The name the published service carries; none when not published.
    std::optional<std::string> publishedName();
    std::optional<Dictionary> TXTRecordDictionary();
    // Replaces the published TXT record at once; none removes it.
    void setTXTRecordDictionary(std::optional<Dictionary> dictionary);

    // ----- Running -----

    // False, with the socket's error when asked, when it cannot listen.
    bool start(NSError* errPtr = nullptr);
    // Stops listening and unpublishes; open connections are closed unless kept, in which case
    // they finish their work and leave as their clients go.
    void stop(bool keepExistingConnections = false);
    bool isRunning();
    std::size_t numberOfHTTPConnections();
    // WebSockets the connections handed over; each is dropped when it closes.
    void addWebSocket(const WebSocketPtr& webSocket);
    std::size_t numberOfWebSocketConnections();
    // What each new connection receives.
    HTTPConfigPtr config();
    void republishBonjour();

    // ----- The publishing thread -----

    // Starts the process's one publishing thread the first time; it lives with the process.
    static void startBonjourThreadIfNeeded();
    // Runs the block on the publishing thread (through executeBonjourBlock) and returns once it
    // has run; on that thread itself, at once.
    static void performBonjourBlock(const std::function<void()>& block);
    // Runs the block; raises NSInternalInconsistencyException "Executed on incorrect thread"
    // anywhere but on the publishing thread.
    static void executeBonjourBlock(const std::function<void()>& block);

private:
    struct NetService;

    HTTPServer();
    bool isOnServerQueue() const;
    bool isOnConnectionQueue() const;
    void onServerQueueSync(const std::function<void()>& block);
    void onServerQueueAsync(std::function<void()> block);

    // Accepted sockets run on the connection queue: a request is read, answered and written
    // there without handing it between queues.
    DispatchQueuePtr newSocketQueueForConnectionFromAddress(const Bytes& address, AsyncSocket& sock) override;
    void socketDidAcceptNewSocket(AsyncSocket& sock, const AsyncSocketPtr& newSocket) override;
    // Keeps the connection and starts it, or has it answer 503 and close.
    void admit(const HTTPConnectionPtr& connection, bool serve);
    // On the connection queue: the connection that has waited longest for a request, if any.
    HTTPConnectionPtr longestIdleConnection();
    void connectionDidDie(const HTTPConnectionPtr& connection);
    void webSocketDidDie(const WebSocketPtr& webSocket);

    // Publishing (HTTPServerBonjour.cpp), on the server queue only.
    void publishBonjour();
    void unpublishBonjour();
    // What the daemon answers about a service, on the publishing thread. They only log: a
    // failed publication leaves the server serving.
    static void netServiceDidPublish(const NetService& sender);
    static void netServiceDidNotPublish(const NetService& sender, const Dictionary& errorDict);
    // The publishing thread's body: runs what it is handed and watches the services' sockets.
    static void bonjourThread();

    DispatchQueuePtr serverQueue_ = DispatchQueue::serial("HTTPServer");
    DispatchQueuePtr connectionQueue_ = DispatchQueue::serial("HTTPConnection");
    AsyncSocketPtr asyncSocket_;
    // Their addresses mark the server queue and the connection queue.
    const char isOnServerQueueKey_ = 0;
    const char isOnConnectionQueueKey_ = 0;

    // Server queue only.
    std::optional<std::string> documentRoot_;
    Class<HTTPConnection> connectionClass_ = Class<HTTPConnection>::of<HTTPConnection>();
    std::optional<std::string> interface_;
    std::uint16_t port_ = 0;
    HTTPLimits limits_;
    HTTPConfigPtr config_;  // made again when the root or the limits change
    std::string domain_ = "local.";
    std::optional<std::string> type_;
    std::string name_;
    std::optional<Dictionary> txtRecordDictionary_;
    std::shared_ptr<NetService> netService_;
    bool isRunning_ = false;

    // Once this many connections were open, their leaving down to a quarter gives the allocator's
    // free memory back.
    static constexpr std::size_t kTrimAfterPeak = 64;
    std::mutex connectionsMutex_;  // guards connections_ and peakConnections_: changed from both queues
    std::unordered_set<HTTPConnectionPtr> connections_;
    std::size_t peakConnections_ = 0;
    std::mutex webSocketsMutex_;  // guards webSockets_: changed from the connection, WebSocket and server queues
    std::unordered_set<WebSocketPtr> webSockets_;
};

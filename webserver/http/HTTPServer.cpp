/*
 * Runs the listening side of the server and owns what it accepts. Settings live on the server
 * queue: setters queue a block there, getters wait for their turn, and start and stop run there
 * too. An accepted socket becomes a connection built with the shared config, then is admitted or
 * refused depending on how many are open. The connection and WebSocket sets change from several
 * queues, so each has its own mutex instead of belonging to a queue. Objects leave those sets
 * through death notifications, or all at once when the server stops.
 */
#include "webserver/http/HTTPServer.h"

#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "webserver/http/MemoryTrimming.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/WebSocket.h"

// The socket and the notification center are both given the owning shared pointer, which does not
// exist while the constructor runs, so they are attached here afterwards.
HTTPServerPtr HTTPServer::init() {
    auto server = std::shared_ptr<HTTPServer>(new HTTPServer);
    server->asyncSocket_ = AsyncSocket::initWithDelegate(server, server->serverQueue_);
    // No sender is named, so connections of another server in the same process are heard too.
    // Erasing one that is not in this set changes nothing.
    NSNotificationCenter::defaultCenter().addObserver<HTTPServer>(
        server, HTTPConnectionDidDieNotification, nullptr,
        [](HTTPServer& self, const NSNotification& notification) {
            if (auto connection = notification.objectAs<HTTPConnection>()) self.connectionDidDie(connection);
        });
    NSNotificationCenter::defaultCenter().addObserver<HTTPServer>(
        server, WebSocketDidDieNotification, nullptr, [](HTTPServer& self, const NSNotification& notification) {
            if (auto webSocket = notification.objectAs<WebSocket>()) self.webSocketDidDie(webSocket);
        });
    return server;
}

HTTPServer::HTTPServer() {
    // Only the key's address and a non-null value matter. The keys are members, so running on
    // another server's queue does not count as being on this one's.
    serverQueue_->setSpecific(&isOnServerQueueKey_, std::make_shared<bool>(true));
    connectionQueue_->setSpecific(&isOnConnectionQueueKey_, std::make_shared<bool>(true));
}

// Order matters: with the observers removed first, a death notification posted while the loops
// stop connections cannot erase from the set being walked. The delegate is cleared before
// disconnecting, so the socket does not call into a server being destroyed.
HTTPServer::~HTTPServer() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    unpublishBonjour();
    asyncSocket_->setDelegate(std::weak_ptr<AsyncSocketDelegate>(), nullptr);
    asyncSocket_->disconnect();
    // Nothing else holds the server now: the lists are its own.
    for (const auto& connection : connections_) connection->stop();
    for (const auto& webSocket : webSockets_) webSocket->stop();
}

bool HTTPServer::isOnServerQueue() const { return DispatchQueue::getSpecific(&isOnServerQueueKey_) != nullptr; }

bool HTTPServer::isOnConnectionQueue() const {
    return DispatchQueue::getSpecific(&isOnConnectionQueueKey_) != nullptr;
}

// Waiting on a serial queue from its own thread would deadlock, so a caller already there runs the
// block directly. Accepting a socket relies on this when it calls config().
void HTTPServer::onServerQueueSync(const std::function<void()>& block) {
    if (isOnServerQueue()) {
        block();
    } else {
        serverQueue_->sync(block);
    }
}

// The captured pointer keeps the server alive until the block has run, which is why the setters
// may capture a bare this. The block is queued even when the caller is on the server queue, so a
// getter called next in that same block still sees the old value.
void HTTPServer::onServerQueueAsync(std::function<void()> block) {
    serverQueue_->async([self = shared_from_this(), block = std::move(block)] { block(); });
}

// ----- Configuration -----

std::optional<std::string> HTTPServer::documentRoot() {
    std::optional<std::string> result;
    onServerQueueSync([&] { result = documentRoot_; });
    return result;
}

void HTTPServer::setDocumentRoot(std::optional<std::string> documentRoot) {
    onServerQueueAsync([this, documentRoot = std::move(documentRoot)] {
        documentRoot_ = documentRoot;
        // Connections already made keep the config they were given; the next call to config()
        // builds one with the new root.
        config_.reset();
    });
}

Class<HTTPConnection> HTTPServer::connectionClass() {
    Class<HTTPConnection> result;
    onServerQueueSync([&] { result = connectionClass_; });
    return result;
}

void HTTPServer::setConnectionClass(Class<HTTPConnection> connectionClass) {
    onServerQueueAsync([this, connectionClass = std::move(connectionClass)] { connectionClass_ = connectionClass; });
}

std::optional<std::string> HTTPServer::interface() {
    std::optional<std::string> result;
    onServerQueueSync([&] { result = interface_; });
    return result;
}

void HTTPServer::setInterface(std::optional<std::string> interface) {
    onServerQueueAsync([this, interface = std::move(interface)] { interface_ = interface; });
}

std::uint16_t HTTPServer::port() {
    std::uint16_t result = 0;
    onServerQueueSync([&] { result = port_; });
    return result;
}

void HTTPServer::setPort(std::uint16_t port) {
    // Read only by start(), so a change while listening waits for the next start.
    onServerQueueAsync([this, port] { port_ = port; });
}

std::uint16_t HTTPServer::listeningPort() {
    std::uint16_t result = 0;
    onServerQueueSync([&] { result = isRunning_ ? asyncSocket_->localPort() : 0; });
    return result;
}

HTTPLimits HTTPServer::limits() {
    HTTPLimits result;
    onServerQueueSync([&] { result = limits_; });
    return result;
}

void HTTPServer::setLimits(HTTPLimits limits) {
    onServerQueueAsync([this, limits] {
        limits_ = limits;
        config_.reset();
    });
}

std::string HTTPServer::domain() {
    std::string result;
    onServerQueueSync([&] { result = domain_; });
    return result;
}

void HTTPServer::setDomain(std::string domain) {
    onServerQueueAsync([this, domain = std::move(domain)] { domain_ = domain; });
}

std::optional<std::string> HTTPServer::type() {
    std::optional<std::string> result;
    onServerQueueSync([&] { result = type_; });
    return result;
}

void HTTPServer::setType(std::optional<std::string> type) {
    onServerQueueAsync([this, type = std::move(type)] { type_ = type; });
}

std::string HTTPServer::name() {
    std::string result;
    onServerQueueSync([&] { result = name_; });
    return result;
}

void HTTPServer::setName(std::string name) {
    onServerQueueAsync([this, name = std::move(name)] { name_ = name; });
}

std::optional<Dictionary> HTTPServer::TXTRecordDictionary() {
    std::optional<Dictionary> result;
    onServerQueueSync([&] { result = txtRecordDictionary_; });
    return result;
}

HTTPConfigPtr HTTPServer::config() {
    HTTPConfigPtr result;
    onServerQueueSync([&] {
        // Built on first need and then shared by new connections. It gets a weak pointer because
        // the server holds the config, and a strong one would form a cycle.
        if (!config_) config_ = HTTPConfig::initWithServer(weak_from_this(), documentRoot_, connectionQueue_, limits_);
        result = config_;
    });
    return result;
}

// ----- Running -----

bool HTTPServer::start(NSError* errPtr) {
    MemoryTrimming::keepLargeBlocksApart();
    bool success = false;
    onServerQueueSync([&] {
        NSError error;
        success = asyncSocket_->acceptOnInterface(interface_, port_, &error);
        if (success) {
            HTTPLogInfo("HTTPServer: Started HTTP server on port " + std::to_string(asyncSocket_->localPort()));
            isRunning_ = true;
            // Publishing comes after listening has succeeded because it reads the port from the
            // socket; with port 0 the number is known only then.
            publishBonjour();
        } else {
            HTTPLogError("HTTPServer: Failed to start HTTP Server: " + error.localizedDescription());
            if (errPtr) *errPtr = error;
        }
    });
    return success;
}

void HTTPServer::stop(bool keepExistingConnections) {
    onServerQueueSync([&] {
        unpublishBonjour();
        asyncSocket_->disconnect();
        isRunning_ = false;
        if (!keepExistingConnections) {
            // Let go of them outside the locks: a connection that ends here closes its socket on the
            // connection queue, which takes the lock itself.
            std::unordered_set<HTTPConnectionPtr> connections;
            std::unordered_set<WebSocketPtr> webSockets;
            {
                std::lock_guard lock(connectionsMutex_);
                connections.swap(connections_);
            }
            {
                std::lock_guard lock(webSocketsMutex_);
                webSockets.swap(webSockets_);
            }
            // The sets are already empty here, so the counts read 0 at once and later death
            // notifications find nothing to erase.
            for (const auto& connection : connections) connection->stop();
            for (const auto& webSocket : webSockets) webSocket->stop();
        }
    });
}

bool HTTPServer::isRunning() {
    bool result = false;
    onServerQueueSync([&] { result = isRunning_; });
    return result;
}

std::size_t HTTPServer::numberOfHTTPConnections() {
    std::lock_guard lock(connectionsMutex_);
    return connections_.size();
}

void HTTPServer::republishBonjour() {
    onServerQueueAsync([this] {
        unpublishBonjour();
        publishBonjour();
    });
}

// ----- Connections -----

DispatchQueuePtr HTTPServer::newSocketQueueForConnectionFromAddress(const Bytes&, AsyncSocket&) {
    return connectionQueue_;
}

void HTTPServer::socketDidAcceptNewSocket(AsyncSocket&, const AsyncSocketPtr& newSocket) {
    const auto connection = connectionClass_.create();
    if (!connection) return;
    connection->initWithAsyncSocket(newSocket, config());
    // With a maximum of 100, the 100th connection is admitted directly; the next one has to wait
    // for an idle one to give way.
    if (numberOfHTTPConnections() < limits_.maximumConnections) {
        admit(connection, true);
        return;
    }
    // At the cap, room is made on the connection queue, where the connections' states are.
    connectionQueue_->async([self = shared_from_this(), connection] {
        // The newcomer is served only if an idle connection was found and really closed; otherwise
        // it is refused.
        const auto idlest = self->longestIdleConnection();
        self->admit(connection, idlest && idlest->closeIfIdle());
    });
}

HTTPConnectionPtr HTTPServer::longestIdleConnection() {
    NSAssert(isOnConnectionQueue(), "Must be on connectionQueue");
    std::vector<HTTPConnectionPtr> live;
    {
        std::lock_guard lock(connectionsMutex_);
        // The copy keeps the connections alive and lets them be questioned without holding the
        // lock.
        live.assign(connections_.begin(), connections_.end());
    }
    HTTPConnectionPtr idlest;
    std::optional<std::chrono::steady_clock::time_point> since;
    for (const auto& connection : live) {
        // Only connections on this queue tell their state here.
        if (connection->connectionQueue() != connectionQueue_) continue;
        const auto idle = connection->idleSince();
        // The earliest time wins: of connections idle since seconds 10 and 4 and one that is busy,
        // the one from second 4 is chosen.
        if (idle && (!since || *idle < *since)) {
            since = idle;
            idlest = connection;
        }
    }
    return idlest;
}

void HTTPServer::admit(const HTTPConnectionPtr& connection, bool serve) {
    {
        // Inserted before it starts, so that a connection dying at once is found and erased
        // instead of being added after its death. The lock is released first, since
        // connectionDidDie takes the same mutex. Refused connections are kept and counted too
        // until they die.
        std::lock_guard lock(connectionsMutex_);
        connections_.insert(connection);
        peakConnections_ = std::max(peakConnections_, connections_.size());
    }
    if (serve) {
        connection->start();
    } else {
        connection->refuseConnection();
    }
}

void HTTPServer::connectionDidDie(const HTTPConnectionPtr& connection) {
    bool trim = false;
    {
        std::lock_guard lock(connectionsMutex_);
        connections_.erase(connection);
        // A crowd has gone: what it left in the allocator goes back to the system.
        if (peakConnections_ >= kTrimAfterPeak && connections_.size() <= peakConnections_ / 4) {
            // Starting the peak afresh prevents a trim on every later death. After a peak of 100,
            // the drop to 25 trims and sets the peak to 25; nothing trims again until 64 have been
            // open.
            peakConnections_ = connections_.size();
            trim = true;
        }
    }
    if (trim) MemoryTrimming::trimSoon();
}

void HTTPServer::addWebSocket(const WebSocketPtr& webSocket) {
    std::lock_guard lock(webSocketsMutex_);
    // The set compares pointers, so adding the same WebSocket twice keeps one entry, and one erase
    // removes it.
    webSockets_.insert(webSocket);
}

std::size_t HTTPServer::numberOfWebSocketConnections() {
    std::lock_guard lock(webSocketsMutex_);
    return webSockets_.size();
}

void HTTPServer::webSocketDidDie(const WebSocketPtr& webSocket) {
    std::lock_guard lock(webSocketsMutex_);
    webSockets_.erase(webSocket);
}

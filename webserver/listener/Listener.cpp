/*
 * Runs the process's HTTP server and keeps the registry its connections search for POST handlers.
 * Each start on a new port builds a fresh HTTPServer with ListenerHTTPConnection as its connection
 * class, and the new port is recorded once that server listens. The registry has its own mutex
 * because connections read it from another queue. Apart from this, getIPAddress picks the address
 * that handler URLs carry by ranking the network interfaces.
 */
#include "webserver/listener/Listener.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/foundation/NSBundle.h"
#include "webserver/http/HTTPServer.h"
#include "webserver/listener/ListenerHTTPConnection.h"

namespace {

constexpr std::int32_t kDefaultPort = 12345;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What getIPAddress answers instead of the interfaces; empty for them.
std::function<std::string()>& addressSource() {
    // Built on first use, so it is ready however early a caller sets or asks for the source.
    static std::function<std::string()> source;
    return source;
}

}  // namespace

// The preference's integer value; the default when it is missing or no port at all.
std::int32_t Listener::preferredPort() {
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    PreferencesPtr preferences = delegate ? delegate->currentPreferences() : nullptr;
    // Without a delegate or its preferences, a fresh Preferences object supplies the value.
    if (!preferences) preferences = std::make_shared<Preferences>();
    const Value value = preferences->listenerPort();
    if (value.isNil() || value.isNull()) return kDefaultPort;
    const std::int64_t port = value.intValue();
    // The range is checked before narrowing: 8080 stays 8080, while 0, -1 and 65536 all give
    // 12345.
    return port > 0 && port <= 65535 ? std::int32_t(port) : kDefaultPort;
}

Listener& Listener::singleton() {
    // Made under the lock of a function-local static; never destroyed, as the server's queues
    // may still be at work when the process ends.
    static Listener* instance = new Listener;
    return *instance;
}

Listener::Listener() : listenerPort_(preferredPort()) {}

void Listener::addRequestHandler(RequestHandlerPtr handler) {
    if (!handler) return;
    std::lock_guard lock(requestHandlersMutex_);
    // std::move is just a cast here: the pointer is emptied inside the assignment, after name()
    // has supplied the key.
    requestHandlers_[handler->name()] = std::move(handler);
}

RequestHandlerPtr Listener::addRequestHandler(std::string name, std::string path,
                                              RequestHandler::DataReceived dataReceived) {
    auto handler = std::make_shared<RequestHandler>(std::move(name), std::move(path), std::move(dataReceived));
    addRequestHandler(handler);
    return handler;
}

RequestHandlerPtr Listener::addRequestHandler(std::string path, RequestHandler::DataReceived dataReceived) {
    // Copied before the call, since path itself is moved from there and the order of evaluating
    // arguments is not fixed.
    std::string name = path;
    return addRequestHandler(std::move(name), std::move(path), std::move(dataReceived));
}

RequestHandlerPtr Listener::requestHandlerNamed(const std::string& name) {
    std::lock_guard lock(requestHandlersMutex_);
    const auto found = requestHandlers_.find(name);
    // The shared pointer is copied under the lock, so the caller's handler stays alive even if
    // another replaces it in the registry.
    return found == requestHandlers_.end() ? nullptr : found->second;
}

void Listener::start() { start(listenerPort_); }

void Listener::start(std::int32_t port) {
    if (isStarted_ && listenerPort_ == port) return;
    if (isStarted_) httpServer_->stop(false);
    // Cleared before the new attempt: if that fails, the Listener counts as stopped and
    // listenerPort_ keeps its former value, which the next start() will try.
    isStarted_ = false;

    httpServer_ = HTTPServer::init();
    httpServer_->setType("_http._tcp.");
    // Narrowed without a check, so the caller must pass a port that fits 16 bits; preferredPort's
    // results do.
    httpServer_->setPort(std::uint16_t(port));
    httpServer_->setConnectionClass(Class<HTTPConnection>(Class<ListenerHTTPConnection>::of<ListenerHTTPConnection>()));
    httpServer_->setDocumentRoot(NSBundle::mainBundle().resourcePath() + "/Web");

    NSError error;
    if (!httpServer_->start(&error)) {
        MessageHelper::throwIfError(error);
        // Reached when the server failed but throwIfError did not throw; the state must not become
        // started then either.
        return;
    }
    isStarted_ = true;
    listenerPort_ = port;
}

void Listener::stop() {
    if (!isStarted_) return;
    // The server object is kept after stopping, so httpServer() still returns it until the next
    // start replaces it.
    httpServer_->stop(true);
    isStarted_ = false;
}

std::string Listener::addressFromInterfaces(const std::vector<InterfaceAddress>& interfaces) {
    std::string result = "error";
    // One worse than the lowest rank, 3, so the first usable entry is accepted whatever its kind.
    int bestRank = 4;
    for (const auto& entry : interfaces) {
        if (!entry.ipv4) continue;
        int rank;
        // Tested before the flags, so an "en0" entry with an IPv4 address counts even when it is
        // not marked up.
        if (entry.name == "en0") {
            rank = 0;
        } else if ((entry.flags & IFF_LOOPBACK) || !(entry.flags & IFF_UP)) {
            continue;
        } else if (startsWith(entry.name, "wl")) {
            rank = 1;
        } else if (startsWith(entry.name, "en") || startsWith(entry.name, "eth")) {
            rank = 2;
        } else {
            rank = 3;
        }
        // Equal ranks replace too, so the last of a kind wins: eth0, eth1, tun0 rank 2, 2, 3 and
        // give eth1; a later wlan0 with rank 1 would take over.
        if (rank <= bestRank) {
            bestRank = rank;
            result = *entry.ipv4;
        }
    }
    return result;
}

void Listener::setAddressSource(std::function<std::string()> source) { addressSource() = std::move(source); }

std::string Listener::getIPAddress() {
    if (const auto& source = addressSource()) return source();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0 || !list) return "error";
    std::vector<InterfaceAddress> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress address{entry->ifa_name ? entry->ifa_name : "", entry->ifa_flags, std::nullopt};
        // ifa_addr may be null for an interface without an address, and the list holds one entry
        // per address, so a name can recur with other families. Such entries keep an empty ipv4
        // and are skipped when ranking.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN];
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) address.ipv4 = text;
        }
        interfaces.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    // Names and addresses were copied into strings, so nothing here points into the freed list.
    return addressFromInterfaces(interfaces);
}

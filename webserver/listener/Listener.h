#pragma once

// The application's one local HTTP endpoint: a server on the port of the `listenerPort`
// preference (read once, at first use), published on the local network as "_http._tcp.",
// serving the bundle's "Web" folder and handing the bodies of POST requests to the handlers
// registered by path. The bridge pushes build output to it this way.
//
// Registration, start and stop are called on the main thread; the registry is also read on
// the server's connection queue, under a lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webserver/listener/RequestHandler.h"

// Kept out of this header: the server's headers clash with the interface's in one file.
class HTTPServer;
using HTTPServerPtr = std::shared_ptr<HTTPServer>;

class Listener {
public:
    // The single instance, made on first use; it lives as long as the process.
    static Listener& singleton();

    bool isStarted() const { return isStarted_; }
    // The port listened on, or to be listened on at the next start.
    std::int32_t listenerPort() const { return listenerPort_; }
    const HTTPServerPtr& httpServer() const { return httpServer_; }

    // Stores the handler under its name, replacing one of the same name.
    void addRequestHandler(RequestHandlerPtr handler);
    RequestHandlerPtr addRequestHandler(std::string name, std::string path, RequestHandler::DataReceived dataReceived);
    // The path is the name too.
    RequestHandlerPtr addRequestHandler(std::string path, RequestHandler::DataReceived dataReceived);
    // The handler registered under the name, if any; from any thread.
    RequestHandlerPtr requestHandlerNamed(const std::string& name);

    // The port the `listenerPort` preference gives now: its whole number from 1 to 65535, else
    // the default, 12345.
    static std::int32_t preferredPort();

    // start(listenerPort()).
    void start();
    // Started on that port already: nothing. Started on another: that server stops and its
    // connections close. A server that cannot listen raises "STVException" with the error's
    // description, and the Listener stays stopped.
    void start(std::int32_t port);
    // Stops listening; open connections finish.
    void stop();

    // The device's Wi-Fi IPv4 address in dotted form, or "error"; from the address source
    // when one is set.
    static std::string getIPAddress();
    // Replaces the interface list as the source of getIPAddress (tests and scripted runs give
    // "127.0.0.1"); nullptr goes back to the interfaces. Main thread, before handlers' URLs
    // are asked for.
    static void setAddressSource(std::function<std::string()> source);

    // One entry of the interface list, for addressFromInterfaces.
    struct InterfaceAddress {
        std::string name;
        unsigned flags = 0;                // IFF_UP, IFF_LOOPBACK, ...
        std::optional<std::string> ipv4;  // dotted form; none for another family or no address
    };
    // The address getIPAddress reports from such a list: the last IPv4 address of "en0" when
    // there is one, else that of the machine's Wi-Fi interface ("wl..."), else of its wired
    // one ("en...", "eth..."), else of any other interface that is up and not the loopback
    // (the last of the best kind); "error" when there is none.
    static std::string addressFromInterfaces(const std::vector<InterfaceAddress>& interfaces);

    // The largest body a handler is handed; a longer one is refused with 413.
    static constexpr std::uint64_t kMaximumBodySize = 16 * 1024 * 1024;

private:
    Listener();

    bool isStarted_ = false;
    std::int32_t listenerPort_;
    HTTPServerPtr httpServer_;
    std::mutex requestHandlersMutex_;  // guards requestHandlers_: added on the main queue, read on the connection queue
    std::map<std::string, RequestHandlerPtr> requestHandlers_;
};

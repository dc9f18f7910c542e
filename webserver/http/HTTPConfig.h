#pragma once

// What a connection receives from the server that accepted it: the server, the folder files
// are served from, the queue to run on, and the limits that keep hostile clients in check.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/DispatchQueue.h"
#include "webserver/http/DocumentRoot.h"

class HTTPServer;

// Times are the program's seconds (scaled by TimeScale like every delay).
struct HTTPLimits {
    // Each header line must arrive within this time; an idle keep-alive connection is closed
    // after it too.
    double headerLineTimeout = 30;
    // The whole header, from the moment the connection waits for a request.
    double headerTimeout = 60;
    // A body read that brings no byte for this long ends the connection.
    double bodyReadTimeout = 30;
    // The whole body, from the end of the header.
    double bodyTimeout = 300;
    // Past this many connections, a new one takes the place of the one idle longest (closed
    // without an answer); with none idle, it is answered 503 and closed.
    std::size_t maximumConnections = 1024;
};

class HTTPConfig;
using HTTPConfigPtr = std::shared_ptr<const HTTPConfig>;

class HTTPConfig {
public:
    // Keeps the document root as given; no queue.
    static HTTPConfigPtr initWithServer(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot);
    // Keeps the document root standardised, and the queue when one is given.
    static HTTPConfigPtr initWithServer(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot,
                                        DispatchQueuePtr queue, HTTPLimits limits = {});

    // The server does not belong to its connections: none once it is gone.
    std::shared_ptr<HTTPServer> server() const { return server_.lock(); }
    const std::optional<std::string>& documentRoot() const { return documentRoot_; }
    // The document root held open for lookups beneath it; none without a root.
    const DocumentRoot* documentRootDirectory() const { return documentRootDirectory_.get(); }
    const DispatchQueuePtr& queue() const { return queue_; }
    const HTTPLimits& limits() const { return limits_; }

    // "." and ".." resolved, repeated and trailing separators removed; ".." above the root of
    // an absolute path stays at the root. Purely textual: symbolic links are not followed.
    static std::string standardizedPath(std::string_view path);

private:
    HTTPConfig() = default;

    std::weak_ptr<HTTPServer> server_;
    std::optional<std::string> documentRoot_;
    std::unique_ptr<DocumentRoot> documentRootDirectory_;
    DispatchQueuePtr queue_;
    HTTPLimits limits_;
};

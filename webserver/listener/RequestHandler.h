#pragma once

// A path registered with the Listener: the bodies posted to it go, as text, to its block.

#include <functional>
#include <memory>
#include <string>

#include "webserver/listener/RequestHandlerProtocol.h"

class RequestHandler;
using RequestHandlerPtr = std::shared_ptr<RequestHandler>;

class RequestHandler : public RequestHandlerProtocol {
public:
    // Called on the server's connection queue: a block that touches the interface moves to
    // the main queue itself.
    using DataReceived = std::function<void(const std::string& text)>;

    RequestHandler(std::string name, std::string path, DataReceived dataReceived)
        : name_(std::move(name)), path_(std::move(path)), dataReceived_(std::move(dataReceived)) {}

    // The key in the Listener's registry, compared with the request target as sent.
    const std::string& name() const { return name_; }
    // Where the handler is reached; used only to build its URL.
    const std::string& path() const { return path_; }
    const DataReceived& dataReceived() const { return dataReceived_; }

    // "http://<Wi-Fi IPv4 address>:<the Listener's port><path>", whether or not it runs.
    std::string getUrl() const;

private:
    std::string name_;
    std::string path_;
    DataReceived dataReceived_;
};

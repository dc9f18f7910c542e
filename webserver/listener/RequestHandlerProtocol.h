#pragma once

// What the Listener calls for each text posted to a handler's path, after the handler's block.

#include <string>

class RequestHandlerProtocol {
public:
    virtual ~RequestHandlerProtocol() = default;

    // Optional; nothing by default.
    virtual void handleRequest(const std::string& text) {}
};

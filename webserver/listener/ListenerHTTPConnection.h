#pragma once

// The connection class of the Listener's server: a POST to a path registered with the
// Listener is read whole (at most Listener::kMaximumBodySize bytes), handed as text to the
// handler and answered 200 "Received"; everything else is the base connection's (files of the
// "Web" folder).

#include "webserver/http/HTTPConnection.h"

class ListenerHTTPConnection : public HTTPConnection {
public:
    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path) override;
    std::uint64_t maximumRequestBodySize(const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::uint64_t contentLength) override;
    void processBodyData(std::span<const std::uint8_t> postDataChunk) override;
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override;
};

#pragma once

// A connection class that serves the build-status callback by itself, without the Listener's
// registry: a POST to "/buildstatus" (at most Listener::kMaximumBodySize bytes) hands its text
// to the class's DataReceived block and is answered 200 "Received". Nothing installs it; the
// Listener's own connection class serves that path.

#include <functional>
#include <string>

#include "webserver/http/HTTPConnection.h"

class BuildHTTPConnection : public HTTPConnection {
public:
    // Called on the server's connection queue with each posted text. Set it before a server of
    // this class starts and after it stops.
    using DataReceivedBlock = std::function<void(const std::string& text)>;
    static DataReceivedBlock DataReceived();
    static void setDataReceived(DataReceivedBlock block);

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path) override;
    std::uint64_t maximumRequestBodySize(const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::uint64_t contentLength) override;
    void processBodyData(std::span<const std::uint8_t> postDataChunk) override;
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override;
};

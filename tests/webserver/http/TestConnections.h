#pragma once

// Connection classes the server tests install: one that takes POST bodies at "/echo" and
// answers them back, and serves a redirect and a templated page.

#include <string>

#include "platform/foundation/Class.h"
#include "webserver/http/HTTPConnection.h"

class EchoConnection : public HTTPConnection {
public:
    bool supportsMethod(const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::uint64_t contentLength) override;
    void processBodyData(std::span<const std::uint8_t> data) override;
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override;

private:
    std::string body_;
};

inline Class<HTTPConnection> echoConnectionClass() { return Class<HTTPConnection>::of<EchoConnection>(); }

// The echo, for bodies of at most 10 bytes.
class SmallBodiesConnection : public EchoConnection {
public:
    std::uint64_t maximumRequestBodySize(const std::string&, const std::string&) override { return 10; }
};

#pragma once

// The body source of one HTTP answer. The connection asks it for its length, status and extra
// headers, positions it for byte ranges and pulls the body from it portion by portion; an
// asynchronous response answers "nothing yet" and later tells the connection
// (responseHasAvailableData) that a portion is ready.
//
// The operations after isDone are optional: their default bodies give what a response that
// lacks them means (status 200, no extra headers, not chunked, headers not delayed).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

class HTTPResponse;
using HTTPResponsePtr = std::shared_ptr<HTTPResponse>;
using HTTPHeaderList = std::vector<std::pair<std::string, std::string>>;

class HTTPResponse : public std::enable_shared_from_this<HTTPResponse> {
public:
    virtual ~HTTPResponse() = default;

    // The whole body's length (not consulted for a chunked response).
    virtual std::uint64_t contentLength() = 0;
    // Where the next byte handed out comes from.
    virtual std::uint64_t offset() = 0;
    virtual void setOffset(std::uint64_t offset) = 0;
    // Up to `length` bytes from offset() on, advancing it. Null or empty when nothing is
    // available now. The bytes are not changed afterwards: the socket sends them as they are.
    virtual std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t length) = 0;
    // Every byte has been handed out.
    virtual bool isDone() = 0;

    // True holds the header back until the response calls responseHasAvailableData.
    virtual bool delayResponseHeaders() { return false; }
    virtual int status() { return 200; }
    // Extra header fields; each replaces a field of the same name.
    virtual HTTPHeaderList httpHeaders() { return {}; }
    virtual bool isChunked() { return false; }
    // The response is finished, or its connection closed.
    virtual void connectionDidClose() {}
};

#pragma once

// Sends a connection's answers: the header and body of the response chosen for a request
// (plain, chunked, one byte range or several), pulled from the response in portions while
// few bytes wait in the socket's write queue, and the bodiless error answers. After the last
// write of an answer it decides whether the connection reads the next request or closes.
// Everything runs on the connection queue.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "webserver/http/HTTPByteRangeBody.h"
#include "webserver/http/HTTPResponse.h"
#include "webserver/http/HTTPWriteQueue.h"

class HTTPConnection;

class HTTPResponseSender {
public:
    explicit HTTPResponseSender(HTTPConnection& connection) : connection_(connection) {}
    // A response still held hears that its connection is gone.
    ~HTTPResponseSender();
    HTTPResponseSender(const HTTPResponseSender&) = delete;
    HTTPResponseSender& operator=(const HTTPResponseSender&) = delete;

    // Sends the response of the request just read.
    void send(HTTPResponsePtr response);
    // Status, no body, "Content-Length: 0", the given headers; the write carries the tag.
    void writeErrorResponse(int status, const std::vector<std::pair<std::string, std::string>>& headers, long tag);

    // From the response: on the connection queue, and ignored (with a warning) unless the
    // sender is the current response.
    void responseHasAvailableData(const HTTPResponsePtr& sender);
    void responseDidAbort(const HTTPResponsePtr& sender);
    void socketDidWrite(long tag);

    const HTTPResponsePtr& response() const { return httpResponse_; }
    // Body bytes handed to the socket and not yet written.
    std::uint64_t writeQueueSize() const { return writeQueue_.size(); }
    // The response hears that the connection is gone, and is let go.
    void connectionDidClose();
    // Lets go of the response and its ranges.
    void release();

private:
    void sendResponseHeadersAndBody();
    void sendFirstRangesPortion(Bytes header);
    void continueSending();
    void continueSendingStandardResponseBody();
    void continueSendingSingleRangeResponseBody();
    void continueSendingMultiRangeResponseBody();
    // Pulls at most `length` bytes from the response and counts them in the write queue.
    std::shared_ptr<const Bytes> readPortion(std::uint64_t length);
    // The answer's bytes go to the socket through these; its last write (kWriteFinal) ends it.
    void write(Bytes data, double timeout, long tag);
    void write(std::shared_ptr<const Bytes> data, double timeout, long tag);
    void writeStandardPortion(const std::shared_ptr<const Bytes>& data, std::optional<Bytes> header);
    void writeHeaderAndPortion(Bytes header, const std::shared_ptr<const Bytes>& data, long tag);
    void responseDidFinishWriting(bool close);

    HTTPConnection& connection_;
    HTTPResponsePtr httpResponse_;
    bool sentResponseHeaders_ = false;
    bool sentLastBytes_ = false;
    std::optional<HTTPByteRangeBody> ranges_;
    HTTPWriteQueue writeQueue_;
};

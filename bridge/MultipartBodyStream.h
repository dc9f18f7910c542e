#pragma once

// The body stream of a multipart request: reads its parts one after another, so file contents
// are streamed and never held whole. Throttling: a read call stops gathering once it has
// numberOfBytesInPacket bytes (or the buffer is full), and the reading thread sleeps `delay`
// seconds after each part read.
//
// Read by one thread at a time (the network thread). A part whose content fails makes the read
// answer -1 with streamError() set; those bytes are never counted as delivered. The stream is
// never scheduled on a run loop: the transfer reads it when it wants bytes, so it has no
// buffer, property or scheduling hooks.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "bridge/HTTPBodyPart.h"
#include "platform/net/NSInputStream.h"

class MultipartBodyStream;
using MultipartBodyStreamPtr = std::shared_ptr<MultipartBodyStream>;

class MultipartBodyStream : public NSInputStream {
public:
    // The platform's stream status numbers.
    enum Status : std::uint64_t { NotOpen = 0, Open = 2, Closed = 6 };

    explicit MultipartBodyStream(NSStringEncoding encoding);

    NSStringEncoding stringEncoding() const { return stringEncoding_; }
    const std::vector<HTTPBodyPartPtr>& HTTPBodyParts() const { return parts_; }
    void appendHTTPBodyPart(HTTPBodyPartPtr part);
    // The first part opens with the first boundary, the last one carries the closing one.
    void setInitialAndFinalBoundaries();
    bool isEmpty() const { return parts_.empty(); }
    std::uint64_t contentLength() const;

    std::uint64_t numberOfBytesInPacket = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    double delay = 0;

    Status streamStatus() const { return status_; }
    HTTPBodyPartPtr currentHTTPBodyPart() const { return current_; }

    // ----- NSInputStream -----
    void open() override;
    void close() override;
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t maxLength) override;
    // While the stream is open.
    bool hasBytesAvailable() const { return status_ == Open; }
    std::optional<std::int64_t> length() const override { return std::int64_t(contentLength()); }
    // The same encoding and a copy of every part, from the start.
    NSInputStreamPtr copy() const override;

private:
    NSStringEncoding stringEncoding_;
    std::vector<HTTPBodyPartPtr> parts_;
    std::size_t HTTPBodyPartEnumerator_ = 0;  // the next part to read
    HTTPBodyPartPtr current_;
    Status status_ = NotOpen;
};

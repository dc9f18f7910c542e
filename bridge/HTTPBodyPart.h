#pragma once

// One part of a multipart form body: its boundary line, its header lines, its content (bytes
// or a file, read on demand) and, for the last part, the closing boundary. A part is read
// phase by phase; a buffer that fills up mid-phase is continued by the next read.
//
// Phase changes open and close the content's stream, and they are the main thread's: a part
// read on another thread (the network thread) has each change run on the main thread and waits
// for it. A main thread that is itself blocked waiting for the upload does not hold the read up:
// the change then runs on the reading thread in its stead (MainThreadHandoff).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSInputStream.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURL.h"

inline constexpr const char* MultipartFormBoundary = "Boundary+0xAbCdEfGbOuNdArY";

class HTTPBodyPart;
using HTTPBodyPartPtr = std::shared_ptr<HTTPBodyPart>;

class HTTPBodyPart {
public:
    enum Phase : std::int32_t { EncapsulationBoundary = 1, Headers = 2, Body = 3, FinalBoundary = 4 };
    // Bytes, a file URL, or nothing (a part that sends no content).
    using Content = std::variant<std::monostate, Bytes, NSURL>;

    HTTPBodyPart();
    virtual ~HTTPBodyPart();
    HTTPBodyPart(const HTTPBodyPart&) = delete;
    HTTPBodyPart& operator=(const HTTPBodyPart&) = delete;

    NSStringEncoding stringEncoding = NSUTF8StringEncoding;
    // Header lines in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    Content body;
    std::uint64_t bodyContentLength = 0;
    bool hasInitialBoundary = false;
    bool hasFinalBoundary = false;

    // Over the bytes or the file, made on first use; nullptr for a part without content. A part
    // drawing its content from a stream of its own answers that stream.
    virtual NSInputStreamPtr inputStream();
    // "Name: value\r\n" per header, then "\r\n".
    std::string stringForHeaders() const;
    // Every byte the part produces.
    std::uint64_t contentLength() const;
    // Until the part has been read to its end or its content failed.
    bool hasBytesAvailable() const;
    // Fills the buffer from where the last read stopped; -1 when the content cannot be read
    // (error() says why), and those bytes are not counted.
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t maxLength);
    const std::optional<NSError>& error() const { return error_; }

    Phase phase() const { return phase_; }
    std::uint64_t phaseReadOffset() const { return phaseReadOffset_; }
    // 1 -> 2 -> 3 (the content's stream opened) -> 4 (closed) -> 1, on the main thread; the
    // offset into the phase starts again.
    void transitionToNextPhase();

    // The same encoding, headers, content and length, from the start.
    HTTPBodyPartPtr copy() const;

private:
    std::size_t readData(const Bytes& data, std::uint8_t* buffer, std::size_t maxLength);
    void changePhase();
    Bytes openingBoundary() const;
    Bytes closingBoundary() const;
    Bytes encoded(const std::string& text) const;
    void closeInputStream();

    Phase phase_ = EncapsulationBoundary;
    std::uint64_t phaseReadOffset_ = 0;
    std::uint64_t bodyBytesRead_ = 0;
    bool exhausted_ = false;
    NSInputStreamPtr inputStream_;
    std::optional<NSError> error_;
};

#pragma once

// Splits the bytes a client sends on one connection into requests. Header lines go into the
// request message until its header is complete; the connection then says how the body is
// framed, and the body goes portion by portion to a handler, read to its declared length or
// decoded from chunks. Bytes past the end of a request wait for the next one, so pipelined
// requests are answered in order. It never touches the socket: the connection feeds it what
// it reads, and asks how much to read next.
//
// The limits are those of the message and the chunk decoder: a line of at most 8190 bytes,
// line end included, and at most 100 lines of header and trailer together.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/foundation/Value.h"
#include "webserver/http/ChunkedBodyDecoder.h"

class HTTPMessage;

class HTTPRequestReader {
public:
    enum class Status {
        NeedsBytes,      // every byte held was taken: read more
        HeaderComplete,  // say how the body is framed (expectBody, expectChunkedBody)
        BodyComplete,    // the whole body went to the handler
        Failed,          // see failure()
    };
    enum class Failure {
        None,
        MalformedHeader,  // answered 400
        BadChunkSize,     // answered 400
        MissingChunkEnd,  // answered 400
        BodyTooLarge,     // answered 413
        LimitExceeded,    // a line too long or too many lines: closed without an answer
    };
    // Body bytes, valid during the call.
    using BodyHandler = std::function<void(std::span<const std::uint8_t> data)>;

    // The most a body read asks for at once.
    static constexpr std::size_t kMaximumBodyReadLength = 262144;
    static constexpr std::size_t kHeaderReadLength = 65536;

    // Starts the next request's header; bytes already held are its first.
    void beginRequest();
    void append(std::span<const std::uint8_t> bytes);
    // Takes what it can of the bytes held, for the request being read.
    Status process(HTTPMessage& request, const BodyHandler& onBody);

    // After HeaderComplete. A length of 0 means no body: the request is complete at once.
    void expectBody(std::uint64_t contentLength);
    // A chunked body longer than maximumLength (decoded bytes) fails with BodyTooLarge, as soon
    // as a chunk's size line declares more than is left.
    void expectChunkedBody(std::uint64_t maximumLength);

    Failure failure() const { return failure_; }
    bool isReadingHeader() const { return state_ == State::Header; }
    bool isReadingBody() const { return state_ == State::Body || state_ == State::ChunkedBody; }
    // Complete lines taken for the current request (header and trailer).
    std::uint32_t linesTaken() const { return lines_; }
    std::uint64_t bodyBytesReceived() const { return bodyReceived_; }
    std::size_t heldBytes() const { return pending_.size() - pendingStart_; }
    // The bytes held and not taken, handed over (a connection that becomes another protocol).
    Bytes takeHeldBytes();
    // How much the next socket read should ask for.
    std::size_t readLengthWanted() const;

private:
    enum class State { Idle, Header, AwaitingFraming, Body, ChunkedBody, Failed };

    Status fail(Failure failure);
    void dropTakenBytes();

    State state_ = State::Idle;
    Failure failure_ = Failure::None;
    Bytes pending_;
    std::size_t pendingStart_ = 0;
    std::uint32_t lines_ = 0;
    std::uint64_t bodyRemaining_ = 0;
    std::uint64_t bodyReceived_ = 0;
    std::optional<ChunkedBodyDecoder> decoder_;
};

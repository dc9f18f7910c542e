#pragma once

// Decodes a chunked request body fed in pieces of any size: size line (hexadecimal, optional
// extensions after ";"), that many bytes of data, CR LF, and after a chunk of size 0 the
// trailer lines up to an empty one. Strict about sizes: hexadecimal digits only, no value past
// 64 bits, a size line of at most kMaximumSizeLineLength bytes. A chunk whose declared size
// would take the body past its maximum fails as soon as its size line ends, before any of its
// data: the answer does not wait for bytes that would be refused anyway. Trailer fields are read
// and dropped; their lines count toward the request's line limit together with its header
// lines.
//
// Bytes after the body's final line end are not consumed: they belong to the next request.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class ChunkedBodyDecoder {
public:
    enum class Error {
        None,
        BadChunkSize,     // answered 400
        MissingChunkEnd,  // the two bytes after a chunk's data are not CR LF; answered 400
        BodyTooLarge,     // a chunk declared past the body's maximum; answered 413
        LineTooLong,      // a size or trailer line too long: disconnect without an answer
        TooManyLines,     // header and trailer lines together too many: disconnect
    };

    static constexpr std::size_t kMaximumSizeLineLength = 200;      // line end included
    static constexpr std::size_t kMaximumTrailerLineLength = 8190;  // line end included
    static constexpr std::uint32_t kMaximumLines = 100;

    // Chunk data, in order, as views valid only during the call.
    using DataHandler = std::function<void(std::span<const std::uint8_t> data)>;

    // linesUsed: the lines the request's header already took (request line and header lines);
    // maximumBodyLength: the most data bytes the whole body may hold.
    explicit ChunkedBodyDecoder(std::uint32_t linesUsed = 0, std::uint64_t maximumBodyLength = UINT64_MAX)
        : lines_(linesUsed), maximumBodyLength_(maximumBodyLength) {}

    // Consumes bytes up to the end of the body and answers how many it took; chunk data go to
    // onData. Once done or failed it takes nothing more.
    std::size_t append(std::span<const std::uint8_t> bytes, const DataHandler& onData);

    bool isDone() const { return state_ == State::Done; }
    bool hasFailed() const { return error_ != Error::None; }
    Error error() const { return error_; }
    // Data bytes decoded so far.
    std::uint64_t bodyLength() const { return bodyLength_; }

private:
    enum class State { SizeLine, Data, DataEnd, Trailer, Done, Failed };

    std::size_t fail(Error error, std::size_t consumed);
    Error takeSizeLine(std::span<const std::uint8_t> line);

    State state_ = State::SizeLine;
    Error error_ = Error::None;
    std::uint32_t lines_;
    std::uint64_t maximumBodyLength_;
    std::uint64_t chunkRemaining_ = 0;
    std::uint64_t bodyLength_ = 0;
    // The part of a line (or of a chunk's closing CR LF) that arrived so far.
    std::size_t lineLength_ = 0;
    std::uint8_t line_[kMaximumSizeLineLength];
    bool lastWasCR_ = false;
};

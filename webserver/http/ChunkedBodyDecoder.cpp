/*
 * Decodes a chunked body fed in pieces of any size, keeping its place in members between calls.
 * The states run from SizeLine through Data and DataEnd back to SizeLine, until a chunk of size 0
 * leads to Trailer and its blank line to Done. append returns how many bytes it used, so whatever
 * follows the body stays with the caller.
 */
#include "webserver/http/ChunkedBodyDecoder.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>

// Failed is final: later calls to append consume nothing.
std::size_t ChunkedBodyDecoder::fail(Error error, std::size_t consumed) {
    error_ = error;
    state_ = State::Failed;
    return consumed;
}

ChunkedBodyDecoder::Error ChunkedBodyDecoder::takeSizeLine(std::span<const std::uint8_t> line) {
    std::size_t i = 0;
    std::uint64_t size = 0;
    for (; i < line.size(); ++i) {
        const int digit = hexDigitValue(line[i]);
        if (digit < 0) break;
        // Checked before the shift, which would otherwise push the top four bits out and turn a
        // huge size into a small one.
        if (size > (UINT64_MAX >> 4)) return Error::BadChunkSize;
        size = (size << 4) | static_cast<std::uint64_t>(digit);
    }
    if (i == 0) return Error::BadChunkSize;
    // Extensions: blanks, ";" and then anything but control characters; all ignored.
    if (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size() || line[i] != ';') return Error::BadChunkSize;
        for (; i < line.size(); ++i) {
            if ((line[i] < 0x20 && line[i] != '\t') || line[i] == 0x7f) return Error::BadChunkSize;
        }
    }
    // Accepted chunks never exceed the maximum together, so this subtraction cannot wrap, whereas
    // adding size to the length could.
    if (size > maximumBodyLength_ - bodyLength_) return Error::BodyTooLarge;
    chunkRemaining_ = size;
    state_ = size > 0 ? State::Data : State::Trailer;
    return Error::None;
}

std::size_t ChunkedBodyDecoder::append(std::span<const std::uint8_t> bytes, const DataHandler& onData) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        switch (state_) {
        case State::Done:
        case State::Failed:
            return i;

        case State::SizeLine:
        case State::Trailer: {
            const bool sizeLine = state_ == State::SizeLine;
            const std::uint8_t byte = bytes[i];
            // Tested before the byte is stored, which bounds the writes to line_. Trailer bytes
            // are counted but not kept.
            if (lineLength_ >= (sizeLine ? kMaximumSizeLineLength : kMaximumTrailerLineLength)) {
                return fail(Error::LineTooLong, i);
            }
            if (sizeLine) line_[lineLength_] = byte;
            ++lineLength_;
            ++i;
            // Only CR followed by LF ends a line; the flag is a member because the two may arrive
            // in separate calls.
            if (byte != '\n' || !lastWasCR_) {
                lastWasCR_ = byte == '\r';
                break;
            }
            lastWasCR_ = false;
            const std::size_t length = lineLength_;
            lineLength_ = 0;
            if (sizeLine) {
                // Leaves off the CR and LF, which are counted in length.
                const Error error = takeSizeLine(std::span<const std::uint8_t>(line_, length - 2));
                if (error != Error::None) return fail(error, i);
                break;
            }
            if (++lines_ > kMaximumLines) return fail(Error::TooManyLines, i);
            if (length == 2) {
                state_ = State::Done;
                return i;
            }
            break;
        }

        case State::Data: {
            // With 10 bytes due and 4 at hand, 4 are passed on and 6 remain for the next call.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(chunkRemaining_, bytes.size() - i));
            if (onData) onData(bytes.subspan(i, take));
            i += take;
            chunkRemaining_ -= take;
            bodyLength_ += take;
            if (chunkRemaining_ == 0) state_ = State::DataEnd;
            break;
        }

        case State::DataEnd:
            // Here lineLength_ counts the bytes of the closing CR LF already seen, and must be
            // back at 0 before the next size line.
            if (bytes[i] != (lineLength_ == 0 ? '\r' : '\n')) return fail(Error::MissingChunkEnd, i);
            ++i;
            if (++lineLength_ == 2) {
                lineLength_ = 0;
                state_ = State::SizeLine;
            }
            break;
        }
    }
    return i;
}

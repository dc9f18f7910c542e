/*
 * Keeps one connection's received bytes in pending_ and runs a small state machine over them, with
 * pendingStart_ marking how far they are taken. A request goes from beginRequest() through
 * process() to HeaderComplete, then expectBody() or expectChunkedBody(), then process() again to
 * BodyComplete, with append() whenever NeedsBytes comes back. A failure lasts until the next
 * beginRequest().
 */
#include "webserver/http/HTTPRequestReader.h"

#include <algorithm>
#include <cstring>

#include "webserver/http/HTTPMessage.h"

void HTTPRequestReader::beginRequest() {
    state_ = State::Header;
    failure_ = Failure::None;
    lines_ = 0;
    bodyRemaining_ = 0;
    bodyReceived_ = 0;
    decoder_.reset();
}

void HTTPRequestReader::append(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

HTTPRequestReader::Status HTTPRequestReader::fail(Failure failure) {
    state_ = State::Failed;
    failure_ = failure;
    // After a broken request there is no telling where the next one begins, so the held bytes go
    // too.
    pending_.clear();
    pendingStart_ = 0;
    return Status::Failed;
}

void HTTPRequestReader::dropTakenBytes() {
    if (pendingStart_ == pending_.size()) {
        pending_.clear();
        pendingStart_ = 0;
        // An idle connection keeps no large buffer.
        if (pending_.capacity() > kHeaderReadLength) pending_.shrink_to_fit();
    } else if (pendingStart_ > 0 && pendingStart_ >= pending_.size() / 2) {
        // Erasing moves the rest to the front, so it waits until about half is taken: of 25 bytes
        // in the buffer with 10 taken nothing moves (10 is below 12), with 12 taken the other 13
        // do.
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(pendingStart_));
        pendingStart_ = 0;
    }
}

HTTPRequestReader::Status HTTPRequestReader::process(HTTPMessage& request, const BodyHandler& onBody) {
    switch (state_) {
    case State::Idle:
    case State::AwaitingFraming:
        // No byte is taken until the framing is known or the next request begun; calling again
        // repeats the same status.
        return state_ == State::Idle ? Status::BodyComplete : Status::HeaderComplete;
    case State::Failed:
        return Status::Failed;

    case State::Header:
        while (pendingStart_ < pending_.size()) {
            const std::uint8_t* start = pending_.data() + pendingStart_;
            const std::size_t available = pending_.size() - pendingStart_;
            const void* lineFeed = std::memchr(start, '\n', available);
            // One line at a time, so that the message never takes bytes past its header.
            const std::size_t take = lineFeed ? std::size_t(static_cast<const std::uint8_t*>(lineFeed) - start) + 1
                                              : available;
            // For "GET / HTTP/1.1", "Host: a" and the empty line, each ended by CR LF, the takes
            // are 16, 9 and 2 bytes and lines_ ends at 3. A piece without a line feed goes in
            // whole, and its line is counted when the feed comes.
            if (!request.appendData(std::span<const std::uint8_t>(start, take))) {
                return fail(request.parseError() == CFHTTPMessage::ParseError::Malformed ? Failure::MalformedHeader
                                                                                         : Failure::LimitExceeded);
            }
            pendingStart_ += take;
            if (lineFeed) ++lines_;
            if (request.isHeaderComplete()) {
                state_ = State::AwaitingFraming;
                dropTakenBytes();
                return Status::HeaderComplete;
            }
        }
        dropTakenBytes();
        return Status::NeedsBytes;

    case State::Body: {
        const std::size_t take = std::size_t(std::min<std::uint64_t>(bodyRemaining_, heldBytes()));
        if (take > 0) {
            bodyRemaining_ -= take;
            bodyReceived_ += take;
            const std::size_t start = pendingStart_;
            // Moved before the handler runs, so heldBytes() already leaves these bytes out. The
            // span points into pending_, which must stay unchanged until the handler returns.
            pendingStart_ += take;
            onBody(std::span<const std::uint8_t>(pending_.data() + start, take));
        }
        dropTakenBytes();
        if (bodyRemaining_ > 0) return Status::NeedsBytes;
        state_ = State::Idle;
        return Status::BodyComplete;
    }

    case State::ChunkedBody: {
        const std::size_t taken = decoder_->append(
            std::span<const std::uint8_t>(pending_.data() + pendingStart_, heldBytes()),
            [&](std::span<const std::uint8_t> data) {
                bodyReceived_ += data.size();
                onBody(data);
            });
        pendingStart_ += taken;
        if (decoder_->hasFailed()) {
            switch (decoder_->error()) {
            case ChunkedBodyDecoder::Error::BadChunkSize: return fail(Failure::BadChunkSize);
            case ChunkedBodyDecoder::Error::MissingChunkEnd: return fail(Failure::MissingChunkEnd);
            case ChunkedBodyDecoder::Error::BodyTooLarge: return fail(Failure::BodyTooLarge);
            default: return fail(Failure::LimitExceeded);
            }
        }
        dropTakenBytes();
        if (!decoder_->isDone()) return Status::NeedsBytes;
        decoder_.reset();
        state_ = State::Idle;
        return Status::BodyComplete;
    }
    }
    return Status::Failed;
}

void HTTPRequestReader::expectBody(std::uint64_t contentLength) {
    bodyRemaining_ = contentLength;
    bodyReceived_ = 0;
    state_ = contentLength > 0 ? State::Body : State::Idle;
}

void HTTPRequestReader::expectChunkedBody(std::uint64_t maximumLength) {
    bodyReceived_ = 0;
    // The empty line that ended the header is no header line.
    decoder_.emplace(lines_ > 0 ? lines_ - 1 : 0, maximumLength);
    state_ = State::ChunkedBody;
}

std::size_t HTTPRequestReader::readLengthWanted() const {
    if (state_ == State::Body) {
        // Never asks past the declared end: with 300000 bytes left it asks for 262144, then for
        // 37856 if all of them came. Header and chunked reads may run into the next request, whose
        // bytes then stay held.
        return std::size_t(std::min<std::uint64_t>(bodyRemaining_, kMaximumBodyReadLength));
    }
    return state_ == State::ChunkedBody ? kMaximumBodyReadLength : kHeaderReadLength;
}

Bytes HTTPRequestReader::takeHeldBytes() {
    Bytes held(pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_), pending_.end());
    pending_.clear();
    pendingStart_ = 0;
    return held;
}

/*
 * Joins the body parts of a multipart request into one stream. Parts are appended first; open(),
 * called by the first read() if need be, marks the boundaries and starts at the first part, and
 * read() then moves through the parts in order.
 */
#include "bridge/MultipartBodyStream.h"

#include <algorithm>
#include <chrono>
#include <thread>

MultipartBodyStream::MultipartBodyStream(NSStringEncoding encoding) : stringEncoding_(encoding) {}

void MultipartBodyStream::appendHTTPBodyPart(HTTPBodyPartPtr part) {
    part->stringEncoding = stringEncoding_;
    parts_.push_back(std::move(part));
}

void MultipartBodyStream::setInitialAndFinalBoundaries() {
    if (parts_.empty()) return;
    // Old marks go first, since a part that was last before another was appended would keep its
    // closing boundary. A single part gets both marks.
    for (const auto& part : parts_) part->hasInitialBoundary = part->hasFinalBoundary = false;
    parts_.front()->hasInitialBoundary = true;
    parts_.back()->hasFinalBoundary = true;
}

std::uint64_t MultipartBodyStream::contentLength() const {
    std::uint64_t length = 0;
    for (const auto& part : parts_) length += part->contentLength();
    return length;
}

void MultipartBodyStream::open() {
    if (status_ == Open) return;
    status_ = Open;
    setInitialAndFinalBoundaries();
    HTTPBodyPartEnumerator_ = 0;
    current_ = nullptr;
}

void MultipartBodyStream::close() { status_ = Closed; }

std::ptrdiff_t MultipartBodyStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    if (status_ == NotOpen) open();
    if (status_ == Closed) return 0;
    // An error is lasting: once a part has failed, later reads answer -1 as well.
    if (streamError()) return -1;
    const std::uint64_t target = std::min<std::uint64_t>(maxLength, numberOfBytesInPacket);
    std::size_t count = 0;
    while (count < target) {
        if (current_ && current_->hasBytesAvailable()) {
            // The part may fill the whole remaining buffer, so the count can pass the target. With
            // a buffer of 4096 and packets of 1000, a part that gives 3000 bytes ends the loop
            // with 3000.
            const std::ptrdiff_t got = current_->read(buffer + count, maxLength - count);
            if (got < 0) {
                setStreamError(current_->error().value_or(NSError("NSPOSIXErrorDomain", 5)));
                return -1;
            }
            count += std::size_t(got);
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        } else if (HTTPBodyPartEnumerator_ < parts_.size()) {
            current_ = parts_[HTTPBodyPartEnumerator_++];
        } else {
            // All parts are used up. What was gathered is returned, and the next read gives 0, the
            // end of the stream.
            break;
        }
    }
    return std::ptrdiff_t(count);
}

NSInputStreamPtr MultipartBodyStream::copy() const {
    // The new stream has not been opened, whatever the state of this one, and an error here is not
    // carried over.
    auto stream = std::make_shared<MultipartBodyStream>(stringEncoding_);
    for (const auto& part : parts_) stream->appendHTTPBodyPart(part->copy());
    stream->numberOfBytesInPacket = numberOfBytesInPacket;
    stream->delay = delay;
    stream->setInitialAndFinalBoundaries();
    return stream;
}

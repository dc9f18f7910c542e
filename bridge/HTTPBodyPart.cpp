/*
 * Produces one part of a multipart form as a byte stream. Successive calls of read pass through
 * four phases: opening boundary, headers, body, closing boundary; a small part may go through them
 * all in one call. contentLength is computed from the same helpers that read sends from, so
 * headers, encoding and boundary flags must be settled before either is used.
 */
#include "bridge/HTTPBodyPart.h"

#include <algorithm>
#include <cstring>

#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/net/PercentEncoding.h"

namespace {

constexpr const char* CRLF = "\r\n";

NSError readError(const std::string& description) {
    return NSError::withDescription("NSPOSIXErrorDomain", 5 /* EIO */, description);
}

}  // namespace

HTTPBodyPart::HTTPBodyPart() = default;

// Uses the field, not inputStream(), which would create a stream just to close it.
HTTPBodyPart::~HTTPBodyPart() {
    if (inputStream_) inputStream_->close();
}

Bytes HTTPBodyPart::encoded(const std::string& text) const {
    if (auto bytes = bytesFromString(text, stringEncoding)) return *bytes;
    // Text the chosen encoding cannot express goes out as its raw bytes instead of being dropped.
    return Bytes(text.begin(), text.end());
}

Bytes HTTPBodyPart::openingBoundary() const {
    // Only the initial boundary lacks the leading CRLF. With the boundary "AB" it takes 6 bytes, a
    // later one 8.
    return encoded(hasInitialBoundary ? std::string("--") + MultipartFormBoundary + CRLF
                                      : std::string(CRLF) + "--" + MultipartFormBoundary + CRLF);
}

Bytes HTTPBodyPart::closingBoundary() const {
    return hasFinalBoundary ? encoded(std::string(CRLF) + "--" + MultipartFormBoundary + "--" + CRLF) : Bytes();
}

std::string HTTPBodyPart::stringForHeaders() const {
    std::string text;
    for (const auto& [name, value] : headers) text += name + ": " + value + CRLF;
    // The extra CRLF is the empty line that ends the headers, needed even when there are none.
    return text + CRLF;
}

std::uint64_t HTTPBodyPart::contentLength() const {
    return openingBoundary().size() + encoded(stringForHeaders()).size() + bodyContentLength + closingBoundary().size();
}

NSInputStreamPtr HTTPBodyPart::inputStream() {
    if (inputStream_) return inputStream_;
    if (const auto* bytes = std::get_if<Bytes>(&body)) {
        inputStream_ = NSInputStream::inputStreamWithData(*bytes);
    } else if (const auto* url = std::get_if<NSURL>(&body)) {
        // A URL path is percent-encoded, a file path is not: "a%20b.txt" opens "a b.txt". A path
        // that cannot be decoded is used as it stands.
        inputStream_ = NSInputStream::inputStreamWithFileAtPath(stringByRemovingPercentEncoding(url->path()).value_or(url->path()));
    }
    return inputStream_;
}

void HTTPBodyPart::closeInputStream() {
    if (auto stream = inputStream()) stream->close();
}

bool HTTPBodyPart::hasBytesAvailable() const { return !exhausted_ && !error_; }

std::size_t HTTPBodyPart::readData(const Bytes& data, std::uint8_t* buffer, std::size_t maxLength) {
    // Data longer than the buffer takes several calls: 70 bytes into a buffer of 32 go as 32, 32
    // and 6, and only the last moves to the next phase. Empty data moves on at once.
    const std::size_t offset = std::min<std::uint64_t>(phaseReadOffset_, data.size());
    const std::size_t count = std::min(maxLength, data.size() - offset);
    if (count > 0) std::memcpy(buffer, data.data() + offset, count);
    phaseReadOffset_ += count;
    if (phaseReadOffset_ >= data.size()) transitionToNextPhase();
    return count;
}

std::ptrdiff_t HTTPBodyPart::read(std::uint8_t* buffer, std::size_t maxLength) {
    // After an error each further read answers -1; after the last phase, 0.
    if (!hasBytesAvailable()) return error_ ? -1 : 0;
    std::size_t count = 0;
    if (phase_ == EncapsulationBoundary) count += readData(openingBoundary(), buffer + count, maxLength - count);
    if (phase_ == Headers && count < maxLength) count += readData(encoded(stringForHeaders()), buffer + count, maxLength - count);
    while (phase_ == Body && count < maxLength) {
        NSInputStreamPtr stream = inputStream();
        if (!stream) {
            transitionToNextPhase();
            break;
        }
        // Never more than the length announced, so the body matches its Content-Length.
        const std::uint64_t left = bodyContentLength - std::min(bodyBytesRead_, bodyContentLength);
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxLength - count, left));
        // With 100 bytes announced and 90 read, at most 10 are asked for. At 100 the stream is not
        // asked again, and the 0 ends the body below.
        const std::ptrdiff_t got = wanted > 0 ? stream->read(buffer + count, wanted) : 0;
        if (got < 0) {
            error_ = stream->streamError().value_or(readError("The content of a form part could not be read."));
            closeInputStream();
            return -1;
        }
        if (got == 0) {
            // Ending early must fail, since the announced length can no longer be met.
            if (bodyBytesRead_ < bodyContentLength) {
                error_ = readError("A file of the form ended before its announced length.");
                closeInputStream();
                return -1;
            }
            transitionToNextPhase();
            break;
        }
        count += std::size_t(got);
        bodyBytesRead_ += std::uint64_t(got);
    }
    if (phase_ == FinalBoundary && count < maxLength) {
        count += readData(closingBoundary(), buffer + count, maxLength - count);
        // readData moved the part back to phase 1: this part is done.
    }
    return std::ptrdiff_t(count);
}

void HTTPBodyPart::transitionToNextPhase() {
    MainThreadHandoff::performAndWait([this] { changePhase(); });
}

void HTTPBodyPart::changePhase() {
    switch (phase_) {
    case EncapsulationBoundary: phase_ = Headers; break;
    case Headers:
        phase_ = Body;
        // The stream has to be open before read reaches the body, which may be in the same call.
        if (auto stream = inputStream()) stream->open();
        break;
    case Body:
        closeInputStream();
        phase_ = FinalBoundary;
        break;
    default:
        phase_ = EncapsulationBoundary;
        // The phase wraps round to the first, so this flag alone keeps the part from being sent
        // again.
        exhausted_ = true;
        break;
    }
    phaseReadOffset_ = 0;
}

HTTPBodyPartPtr HTTPBodyPart::copy() const {
    // The copy takes the content but no reading progress, stream or boundary flags, so it can be
    // read from the start.
    auto part = std::make_shared<HTTPBodyPart>();
    part->stringEncoding = stringEncoding;
    part->headers = headers;
    part->body = body;
    part->bodyContentLength = bodyContentLength;
    return part;
}

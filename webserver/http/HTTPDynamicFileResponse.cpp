#include "webserver/http/HTTPDynamicFileResponse.h"

#include <algorithm>
#include <cstring>

#include "platform/net/NSStringEncoding.h"

namespace {

// The portion handed over when reads bring nothing that can be handed over: without a floor a
// request for the bytes already held would read nothing more.
constexpr std::uint64_t kMinimumReadLength = 4096;

}  // namespace

std::shared_ptr<HTTPDynamicFileResponse> HTTPDynamicFileResponse::initWithFilePath(
    const std::optional<std::string>& filePath, std::weak_ptr<HTTPConnection> connection, std::string separator,
    Dictionary replacementDictionary) {
    auto response = std::shared_ptr<HTTPDynamicFileResponse>(new HTTPDynamicFileResponse);
    if (!response->HTTPAsyncFileResponse::initWithFilePath(filePath, std::move(connection), "HTTPDynamicFileResponse"))
        return nullptr;
    response->separator_ = std::move(separator);
    response->replacementDict_ = std::move(replacementDictionary);
    return response;
}

bool HTTPDynamicFileResponse::isDone() {
    bool done = false;
    onReadQueue([&] { done = fileIsFullyRead() && readBufferOffset_ == 0 && !hasWaitingData(); });
    return done;
}

void HTTPDynamicFileResponse::processReadBuffer() {
    const std::size_t separatorLength = separator_.size();
    Bytes& buffer = readBuffer_;
    std::size_t held = readBufferOffset_;
    constexpr std::size_t none = std::size_t(-1);
    std::size_t opening = none;  // where a pending opening separator starts

    if (separatorLength > 0) {
        std::size_t i = 0;
        while (i + separatorLength <= held) {
            if (std::memcmp(buffer.data() + i, separator_.data(), separatorLength) != 0) {
                ++i;
                continue;
            }
            // A separator too far from the pending one opens a key of its own: a stray separator
            // must not swallow the next key, wherever the reads happen to end.
            if (opening == none || i - opening - separatorLength > kMaximumKeyLength) {
                opening = i;
                i += separatorLength;
                continue;
            }
            const std::size_t keyStart = opening + separatorLength;
            const auto key = stringFromBytes(buffer.data() + keyStart, i - keyStart, NSUTF8StringEncoding);
            const std::size_t sequenceEnd = i + separatorLength;
            const Value* value = key ? replacementDict_.find(*key) : nullptr;
            if (value) {
                const std::string replacement = value->description();
                const std::size_t sequenceLength = sequenceEnd - opening;
                const std::size_t newHeld = held - sequenceLength + replacement.size();
                if (replacement.size() > sequenceLength) {
                    const std::size_t growth = replacement.size() - sequenceLength;
                    if (buffer.size() < newHeld) buffer.resize(buffer.size() + std::max<std::size_t>(growth, 256));
                }
                std::memmove(buffer.data() + opening + replacement.size(), buffer.data() + sequenceEnd,
                             held - sequenceEnd);
                std::memcpy(buffer.data() + opening, replacement.data(), replacement.size());
                i = opening + replacement.size();
                held = newHeld;
            } else {
                i = sequenceEnd;
            }
            opening = none;
        }
    }

    // A pending key that grew too long is no key.
    if (opening != none && held - opening > kMaximumKeyLength + 2 * separatorLength) opening = none;

    std::size_t handed;
    if (fileIsFullyRead()) {
        handed = held;
    } else if (opening != none) {
        handed = opening;
    } else {
        handed = separatorLength > 0 && held >= separatorLength - 1 ? held - (separatorLength - 1)
                                                                    : (separatorLength > 0 ? 0 : held);
    }

    auto portion = std::make_shared<const Bytes>(buffer.begin(), buffer.begin() + std::ptrdiff_t(handed));
    std::memmove(buffer.data(), buffer.data() + handed, held - handed);
    readBufferOffset_ = held - handed;

    if (handed == 0 && !fileIsFullyRead()) {
        // Everything held may still be part of a sequence: read on before handing anything.
        readMore(std::max<std::uint64_t>(readRequestLength_, readBufferOffset_ + kMinimumReadLength));
        return;
    }
    handOver(std::move(portion));
}

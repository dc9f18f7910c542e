/*
 * Cuts a multipart body that arrives in pieces into preamble, part headers, part content and
 * epilogue, and hands them to the delegate. appendData puts the bytes kept back by the previous
 * call before the new ones and loops over them as a state machine, whose state between calls is a
 * set of flags, currentHeader_ and pendingData_. Parts go round through boundary line, header
 * block and content, until "--" after a part's closing boundary leads to the epilogue. A state
 * that finds its token cut off keeps the unread tail, so the next call sees the token whole.
 */
#include "webserver/http/MultipartFormDataParser.h"

#include <algorithm>
#include <string_view>

#include "webserver/http/HTTPLog.h"
#include "webserver/http/NSData+DataDigests.h"
#include "platform/foundation/UTF8.h"

namespace {

using ByteView = std::span<const std::uint8_t>;

std::string_view asText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// Position of needle in bytes at or after from, or npos.
std::size_t find(ByteView bytes, std::string_view needle, std::size_t from) {
    return asText(bytes).find(needle, from);
}

}  // namespace

std::unique_ptr<MultipartFormDataParser> MultipartFormDataParser::initWithBoundary(std::optional<std::string> boundary,
                                                                                   std::uint64_t formEncoding) {
    if (!boundary || boundary->empty()) {
        HTTPLogWarn("MultipartFormDataParser: init with zero boundary");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<MultipartFormDataParser>(new MultipartFormDataParser(std::move(*boundary), formEncoding));
}

MultipartFormDataParser::MultipartFormDataParser(std::string boundary, std::uint64_t formEncoding)
    : formEncoding_(formEncoding) {
    // The line end before a boundary belongs to the boundary and not to the content, so it is part
    // of what is searched for: boundary "XY" is stored as the 6 bytes CR LF "--XY".
    const std::string line = "\r\n--" + boundary;
    boundaryData_.assign(line.begin(), line.end());
}

// Ends the parse for good: nothing here clears failed_ again. The kept bytes are released at once,
// since no later call will read them, and the result is false so that a caller can return it
// directly.
bool MultipartFormDataParser::fail(const std::string& message) {
    HTTPLogError(message);
    failed_ = true;
    pendingData_.clear();
    pendingData_.shrink_to_fit();
    currentHeader_.reset();
    return false;
}

bool MultipartFormDataParser::appendData(std::span<const std::uint8_t> data) {
    if (failed_) return false;
    // Locked once, so the delegate lives until the call ends. If it is already gone the body is
    // still parsed, with nothing reported.
    const auto delegate = delegate_.lock();

    // The working data: what was kept back, then the new data.
    Bytes joined;
    // With nothing kept back the caller's bytes are parsed in place, without a copy.
    ByteView working = data;
    if (!pendingData_.empty()) {
        joined = std::move(pendingData_);
        joined.reserve(joined.size() + data.size());
        joined.insert(joined.end(), data.begin(), data.end());
        working = joined;
    }
    // A moved-from vector has no specified content, so it is emptied explicitly before keep may
    // fill it.
    pendingData_.clear();
    // Copies the tail from working, which views joined or the caller's data and never pendingData_
    // itself, so the assignment cannot overwrite its own source.
    auto keep = [&](std::size_t from) { pendingData_.assign(working.begin() + from, working.end()); };

    const std::string_view boundary = asText(boundaryData_);
    // The first boundary may open the body with no line end before it, so the preamble search
    // leaves the CR LF out.
    const std::string_view boundaryLine = boundary.substr(2);  // without the leading CR LF
    const std::size_t L = boundary.size();
    std::size_t offset = 0;

    while (true) {
        const std::size_t remaining = working.size() - offset;

        if (!processedPreamble_) {
            const std::size_t i = find(working, boundaryLine, offset);
            if (i == std::string_view::npos) {
                // The boundary may begin in the last bytes: keep them back.
                const std::size_t P = boundaryLine.size();
                // For boundary "XY" P is 4: of 10 bytes without a match the first 6 are reported
                // and the last 4 wait for the next call.
                if (working.size() > P && delegate) delegate->processPreambleData(working.first(working.size() - P));
                keep(working.size() > P ? working.size() - P : 0);
                return true;
            }
            if (i > 0 && delegate) delegate->processPreambleData(working.first(i));
            processedPreamble_ = true;
            waitingForCRLF_ = true;
            offset = i + boundaryLine.size();
            continue;
        }

        // The order of the next three checks matters. This one sets waitingForCRLF_, and that
        // state must run before the epilogue, or the rest of the closing boundary's line would be
        // reported as epilogue data.
        if (checkForContentEnd_) {
            // After a boundary: "--" closes the body, anything else starts a new part.
            if (remaining < 2) {
                keep(offset);
                return true;
            }
            checkForContentEnd_ = false;
            if (working[offset] == '-' && working[offset + 1] == '-') {
                reachedEpilogue_ = true;
                offset += 2;
            }
            waitingForCRLF_ = true;
            continue;
        }

        if (waitingForCRLF_) {
            const std::size_t end = find(working, "\r\n", offset);
            if (end == std::string_view::npos) {
                // What follows the boundary on its line is dropped, but a final CR is kept because
                // its LF may open the next portion.
                if (remaining > 0 && working.back() == '\r') keep(working.size() - 1);
                return true;
            }
            waitingForCRLF_ = false;
            offset = end + 2;
            continue;
        }

        if (reachedEpilogue_) {
            if (remaining > 0 && delegate) delegate->processEpilogueData(working.subspan(offset));
            return true;
        }

        if (!currentHeader_) {
            if (remaining < 2) {
                keep(offset);
                return true;
            }
            std::size_t blockEnd = 0;  // just past the header's closing empty line
            std::size_t headerLength = 0;
            if (working[offset] == '\r' && working[offset + 1] == '\n') {
                // A part with no header lines at all.
                blockEnd = offset + 2;
            } else {
                const std::size_t h = find(working, "\r\n\r\n", offset);
                if (h == std::string_view::npos) {
                    // A block that fits the limit would have shown its end within these bytes, so
                    // waiting longer cannot help.
                    if (remaining >= kMaximumPartHeaderLength) {
                        return fail("MultipartFormDataParser: part header longer than " +
                                    std::to_string(kMaximumPartHeaderLength) + " bytes");
                    }
                    keep(offset);
                    return true;
                }
                blockEnd = h + 4;
                // Keeps the CR LF of the last header line and leaves out the empty line: for "A:
                // b" CR LF CR LF at offset 0, h is 4, headerLength 6 and blockEnd 8.
                headerLength = h + 2 - offset;
            }
            // A complete block that came in one large portion passes the check above, so its
            // length is tested here as well.
            if (blockEnd - offset > kMaximumPartHeaderLength) {
                return fail("MultipartFormDataParser: part header longer than " +
                            std::to_string(kMaximumPartHeaderLength) + " bytes");
            }
            currentHeader_ = MultipartMessageHeader::initWithData(working.subspan(offset, headerLength), formEncoding_);
            if (!currentHeader_) {
                return fail("MultipartFormDataParser: MultipartFormDataParser: wrong input format, coulnd't get a valid header");
            }
            if (delegate) delegate->processStartOfPartWithHeader(*currentHeader_);
            offset = blockEnd;
            continue;
        }

        // Content, up to the next boundary.
        const std::size_t e = find(working, boundary, offset);
        if (e == std::string_view::npos) {
            if (remaining > L) {
                // The last L bytes may hold the start of a boundary. With L 6 and 20 bytes
                // remaining, 14 are delivered and 6 are kept.
                if (delegate) deliverContent(*delegate, working.subspan(offset, remaining - L));
                keep(working.size() - L);
            } else {
                keep(offset);
            }
            return true;
        }
        // For a part without content e equals offset: processContent is skipped, but the end of
        // the part is still reported.
        if (e > offset && delegate) deliverContent(*delegate, working.subspan(offset, e - offset));
        if (delegate) delegate->processEndOfPartWithHeader(*currentHeader_);
        currentHeader_.reset();
        offset = e + L;
        checkForContentEnd_ = true;
    }
}

void MultipartFormDataParser::deliverContent(MultipartFormDataParserDelegate& delegate,
                                             std::span<const std::uint8_t> data) {
    // Binary content goes on as a view of the working data. Any other encoding is decoded into a
    // temporary that lives only until processContent returns. currentHeader_ must be set, as it is
    // in the content state.
    if (currentEncoding_ == kContentTransferEncodingBinary) {
        delegate.processContent(data, *currentHeader_);
        return;
    }
    const Bytes decoded = decodedDataFromData(data, currentEncoding_);
    delegate.processContent(decoded, *currentHeader_);
}

Bytes MultipartFormDataParser::decodedDataFromData(std::span<const std::uint8_t> data, std::int32_t encoding) {
    switch (encoding) {
    case kContentTransferEncodingBase64: return base64Decoded(data);
    case kContentTransferEncodingQuotedPrintable: return decodedDataFromQuotedPrintableData(data);
    default: return Bytes(data.begin(), data.end());
    }
}

Bytes MultipartFormDataParser::decodedDataFromQuotedPrintableData(std::span<const std::uint8_t> data) {
    Bytes out;
    // Decoding never lengthens the data, so this one reservation is enough.
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '=') {
            out.push_back(data[i]);
            continue;
        }
        // An escape needs two bytes after the "=". With fewer left, the rest is copied as it
        // stands: "a=4" stays "a=4".
        if (i + 2 >= data.size()) {
            HTTPLogWarn("MultipartFormDataParser: warning, trailing '=' in quoted printable data");
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i), data.end());
            break;
        }
        if (data[i + 1] == '\r' && data[i + 2] == '\n') {
            i += 2;  // soft line break
            continue;
        }
        const int high = hexDigitValue(data[i + 1]);
        const int low = hexDigitValue(data[i + 2]);
        // Only the "=" is written here; the two bytes after it go through the loop as ordinary
        // input, so "=G1" comes out unchanged.
        if (high < 0 || low < 0) {
            out.push_back('=');
            continue;
        }
        // "=3D" gives 3 * 16 + 13 = 61, the byte for "=" itself.
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::size_t MultipartFormDataParser::numberOfBytesToLeavePendingWithData(std::span<const std::uint8_t> data,
                                                                          std::size_t length, std::int32_t encoding) {
    length = std::min(length, data.size());
    if (encoding == kContentTransferEncodingQuotedPrintable) {
        if (length < 3) return length;
        // The escape lacks its last byte: "ab=4" leaves 2 bytes waiting, and "ab=" leaves 1
        // through the next test.
        if (data[length - 2] == '=') return 2;
        if (data[length - 1] == '=') return 1;
        return 0;
    }
    if (encoding == kContentTransferEncodingBase64) {
        // Characters since the last line end, in groups of four.
        std::size_t lineStart = 0;
        // Searches backwards for the last CR LF; i is the position just past it. For "QUJD" CR LF
        // "QUI" the length is 9 and lineStart 6, so 3 characters wait.
        for (std::size_t i = length; i >= 2; --i) {
            if (data[i - 2] == '\r' && data[i - 1] == '\n') {
                lineStart = i;
                break;
            }
        }
        return (length - lineStart) % 4;
    }
    return 0;
}

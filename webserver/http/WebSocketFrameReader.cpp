#include "webserver/http/WebSocketFrameReader.h"

#include <algorithm>

#include "platform/foundation/UTF8.h"

namespace {

constexpr std::uint8_t kContinuation = 0x0;
constexpr std::uint8_t kText = 0x1;
constexpr std::uint8_t kBinary = 0x2;
constexpr std::uint8_t kClose = 0x8;
constexpr std::uint8_t kPing = 0x9;
constexpr std::uint8_t kPong = 0xA;

bool isValidCloseCode(std::uint16_t code) {
    if (code >= 3000 && code <= 4999) return true;
    return code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006;
}

}  // namespace

WebSocketFrameReader::WebSocketFrameReader(Framing framing, std::size_t maximumMessageLength)
    : framing_(framing), maximumMessageLength_(maximumMessageLength) {}

void WebSocketFrameReader::fail(std::vector<Event>& events, std::uint16_t code) {
    events.push_back({Event::Kind::Fail, {}, code});
    finished_ = true;
    buffer_.clear();
    message_.clear();
    start_ = 0;
}

std::vector<WebSocketFrameReader::Event> WebSocketFrameReader::append(std::span<const std::uint8_t> bytes) {
    std::vector<Event> events;
    if (finished_) return events;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    while (!finished_) {
        const bool progressed = framing_ == Framing::Standard ? readStandardFrame(events) : readDraftFrame(events);
        if (!progressed) break;
    }
    if (finished_) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    return events;
}

bool WebSocketFrameReader::readStandardFrame(std::vector<Event>& events) {
    const std::span<const std::uint8_t> data = std::span(buffer_).subspan(start_);
    if (data.size() < 2) return false;
    const bool fin = data[0] & 0x80;
    const std::uint8_t opcode = data[0] & 0x0F;
    const bool masked = data[1] & 0x80;
    if (data[0] & 0x70) {  // no extension was agreed on
        fail(events, kProtocolError);
        return false;
    }
    const bool control = opcode & 0x8;
    if ((opcode > kBinary && opcode < kClose) || opcode > kPong) {
        fail(events, kProtocolError);
        return false;
    }
    // A client must mask every frame.
    if (!masked) {
        fail(events, kProtocolError);
        return false;
    }
    std::uint64_t length = data[1] & 0x7F;
    std::size_t headerLength = 2;
    if (control && (length > 125 || !fin)) {
        fail(events, kProtocolError);
        return false;
    }
    if (length == 126) {
        if (data.size() < 4) return false;
        length = std::uint64_t(data[2]) << 8 | data[3];
        headerLength = 4;
    } else if (length == 127) {
        if (data.size() < 10) return false;
        length = 0;
        for (int i = 0; i < 8; ++i) length = length << 8 | data[2 + i];
        headerLength = 10;
        if (length >> 63) {
            fail(events, kProtocolError);
            return false;
        }
    }
    // Decided before the payload is gathered, so an announced giant never fills memory.
    const std::uint64_t gathered = control ? 0 : message_.size();
    if (length > maximumMessageLength_ || gathered + length > maximumMessageLength_) {
        fail(events, kMessageTooBig);
        return false;
    }
    if (opcode == kContinuation && !inMessage_) {
        fail(events, kProtocolError);
        return false;
    }
    if ((opcode == kText || opcode == kBinary) && inMessage_) {
        fail(events, kProtocolError);
        return false;
    }
    headerLength += 4;
    if (data.size() < headerLength + length) return false;

    const std::uint8_t* key = data.data() + headerLength - 4;
    Bytes payload(data.begin() + static_cast<std::ptrdiff_t>(headerLength),
                  data.begin() + static_cast<std::ptrdiff_t>(headerLength + length));
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= key[i % 4];
    start_ += headerLength + static_cast<std::size_t>(length);

    switch (opcode) {
        case kPing:
            events.push_back({Event::Kind::Ping, std::move(payload)});
            return true;
        case kPong:
            events.push_back({Event::Kind::Pong, std::move(payload)});
            return true;
        case kClose: {
            if (payload.size() == 1) {
                fail(events, kProtocolError);
                return false;
            }
            std::uint16_t code = kNoStatus;
            Bytes reason;
            if (payload.size() >= 2) {
                code = static_cast<std::uint16_t>(payload[0] << 8 | payload[1]);
                reason.assign(payload.begin() + 2, payload.end());
                if (!isValidCloseCode(code)) {
                    fail(events, kProtocolError);
                    return false;
                }
                if (!isValidUTF8(reason)) {
                    fail(events, kInvalidPayload);
                    return false;
                }
            }
            events.push_back({Event::Kind::Close, std::move(reason), code});
            finished_ = true;
            return false;
        }
        default:
            break;
    }
    if (opcode != kContinuation) {
        inMessage_ = true;
        messageIsText_ = opcode == kText;
        message_.clear();
    }
    message_.insert(message_.end(), payload.begin(), payload.end());
    if (!fin) return true;
    inMessage_ = false;
    if (messageIsText_ && !isValidUTF8(message_)) {
        fail(events, kInvalidPayload);
        return false;
    }
    events.push_back({messageIsText_ ? Event::Kind::Text : Event::Kind::Binary, std::move(message_)});
    message_ = {};
    return true;
}

bool WebSocketFrameReader::readDraftFrame(std::vector<Event>& events) {
    const std::span<const std::uint8_t> data = std::span(buffer_).subspan(start_);
    if (data.empty()) return false;
    if (data[0] & 0x80) {
        // The closing handshake of the drafts (0xFF 0x00), or a length-prefixed frame that
        // no draft client sends: either way the stream ends.
        events.push_back({Event::Kind::Close, {}, kNoStatus});
        finished_ = true;
        return false;
    }
    const auto end = std::find(data.begin() + 1, data.end(), std::uint8_t{0xFF});
    if (end == data.end()) {
        if (data.size() - 1 > maximumMessageLength_) fail(events, kMessageTooBig);
        return false;
    }
    Bytes text(data.begin() + 1, end);
    if (text.size() > maximumMessageLength_) {
        fail(events, kMessageTooBig);
        return false;
    }
    start_ += text.size() + 2;
    if (!isValidUTF8(text)) {
        fail(events, kInvalidPayload);
        return false;
    }
    events.push_back({Event::Kind::Text, std::move(text)});
    return true;
}

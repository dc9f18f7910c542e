/*
 * Cuts an incoming byte stream into WebSocket events, for the standard framing or the older
 * drafts' delimiter framing. append adds bytes to a buffer and calls the matching frame method
 * until it reports no progress, so frames may arrive split or several at once. start_ marks how
 * much of the buffer is consumed, while message_ collects the fragments of a standard message
 * across frames. A close or a fault sets finished_, after which further input is ignored.
 */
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
    // 3000 to 4999 are open to libraries and applications. 1004, 1005 and 1006 are reserved and
    // may not appear in a frame, and 1015 falls outside the range.
    if (code >= 3000 && code <= 4999) return true;
    return code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006;
}

// The end of a message in the draft framing.
constexpr std::uint8_t term = 0xFF;

bool isKnownOpcode(std::uint8_t opcode) {
    // Opcodes 3 to 7 and 11 to 15 are reserved by the protocol.
    return opcode <= kBinary || (opcode >= kClose && opcode <= kPong);
}

}  // namespace

bool WebSocketFrameReader::isStandardFrameStart(std::uint8_t firstByte) {
    // 0x70 covers the three reserved bits: 0x81 and 0x01 pass, 0xC1 fails on a reserved bit and
    // 0x83 on its opcode.
    return (firstByte & 0x70) == 0 && isKnownOpcode(firstByte & 0x0F);
}

WebSocketFrameReader::WebSocketFrameReader(Framing framing, std::size_t maximumMessageLength, FrameCheck isValidFrame)
    : framing_(framing),
      maximumMessageLength_(maximumMessageLength),
      isValidFrame_(isValidFrame ? std::move(isValidFrame) : FrameCheck(&isStandardFrameStart)) {}

// Clearing buffer_ invalidates the spans the frame methods hold into it, so a caller must return
// right after this without touching its data. Events already gathered stay in front of the
// failure.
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
        // Consumed bytes are removed once per call, not per frame, so many small frames in one
        // read do not shift the buffer repeatedly.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    return events;
}

// Returns true only after consuming a whole frame. While bytes are missing it leaves start_ alone,
// and the next append parses the same header again.
bool WebSocketFrameReader::readStandardFrame(std::vector<Event>& events) {
    const std::span<const std::uint8_t> data = std::span(buffer_).subspan(start_);
    if (data.empty()) return false;
    // The first byte can be seen on several attempts at the same frame; frameAccepted_ keeps the
    // check from being asked twice about it.
    if (!frameAccepted_) {
        if (!isValidFrame_(data[0])) {
            fail(events, kProtocolError);
            return false;
        }
        frameAccepted_ = true;
    }
    if (data.size() < 2) return false;
    const bool fin = data[0] & 0x80;
    const std::uint8_t nextOpCode = data[0] & 0x0F;
    const bool nextFrameMasked = data[1] & 0x80;
    const bool control = nextOpCode & 0x8;
    // A client must mask every frame.
    if (!nextFrameMasked) {
        fail(events, kProtocolError);
        return false;
    }
    std::uint64_t length = data[1] & 0x7F;
    std::size_t headerLength = 2;
    // Control frames must fit the short length form and may not be fragmented.
    if (control && (length > 125 || !fin)) {
        fail(events, kProtocolError);
        return false;
    }
    if (length == 126) {
        if (data.size() < 4) return false;
        // The extended length is big-endian: 0x01, 0x2C gives 300.
        length = std::uint64_t(data[2]) << 8 | data[3];
        headerLength = 4;
    } else if (length == 127) {
        if (data.size() < 10) return false;
        length = 0;
        for (int i = 0; i < 8; ++i) length = length << 8 | data[2 + i];
        headerLength = 10;
        // The protocol requires the top bit of a 64-bit length to be zero.
        if (length >> 63) {
            fail(events, kProtocolError);
            return false;
        }
    }
    // Decided before the payload is gathered, so an announced giant never fills memory.
    const std::uint64_t gathered = control ? 0 : message_.size();
    // With a 16 MiB cap, a 7 MiB fragment after 10 MiB gathered is refused on its header alone.
    if (length > maximumMessageLength_ || gathered + length > maximumMessageLength_) {
        fail(events, kMessageTooBig);
        return false;
    }
    if (nextOpCode == kContinuation && !inMessage_) {
        fail(events, kProtocolError);
        return false;
    }
    if ((nextOpCode == kText || nextOpCode == kBinary) && inMessage_) {
        fail(events, kProtocolError);
        return false;
    }
    // The four masking key bytes follow whichever length form was used.
    headerLength += 4;
    if (data.size() < headerLength + length) return false;

    const std::uint8_t* maskingKey = data.data() + headerLength - 4;
    Bytes payload(data.begin() + static_cast<std::ptrdiff_t>(headerLength),
                  data.begin() + static_cast<std::ptrdiff_t>(headerLength + length));
    // The key repeats every four bytes: with key 01 02 03 04, the bytes 49 6B become 48 69, "Hi".
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= maskingKey[i % 4];
    // Only the offset moves; the buffer itself stays in place until append compacts it.
    start_ += headerLength + static_cast<std::size_t>(length);
    frameAccepted_ = false;

    if (!isKnownOpcode(nextOpCode)) {
        // Let through by the check, but nothing this side can read.
        events.push_back({Event::Kind::Binary, std::move(payload)});
        return true;
    }
    switch (nextOpCode) {
        case kPing:
            events.push_back({Event::Kind::Ping, std::move(payload)});
            return true;
        case kPong:
            events.push_back({Event::Kind::Pong, std::move(payload)});
            return true;
        case kClose: {
            // A status takes two bytes, so one byte is a fault, while an empty payload means that
            // no status was given.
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
    if (nextOpCode != kContinuation) {
        inMessage_ = true;
        messageIsText_ = nextOpCode == kText;
        message_.clear();
    }
    message_.insert(message_.end(), payload.begin(), payload.end());
    // The fragment is consumed but yields no event until the final one arrives.
    if (!fin) return true;
    inMessage_ = false;
    // Checked on the joined message, because a character may be split between fragments, such as
    // C3 in one and A9 in the next.
    if (messageIsText_ && !isValidUTF8(message_)) {
        fail(events, kInvalidPayload);
        return false;
    }
    events.push_back({messageIsText_ ? Event::Kind::Text : Event::Kind::Binary, std::move(message_)});
    // A moved-from vector has no guaranteed content, and the size check for the next message
    // relies on this one being empty.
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
    // 0xFF cannot occur in UTF-8 text, so the first one found ends the message.
    const auto end = std::find(data.begin() + 1, data.end(), term);
    if (end == data.end()) {
        // Without this a message that lacks its terminator could grow the buffer without limit.
        // The leading type byte is not counted.
        if (data.size() - 1 > maximumMessageLength_) fail(events, kMessageTooBig);
        return false;
    }
    Bytes text(data.begin() + 1, end);
    if (text.size() > maximumMessageLength_) {
        fail(events, kMessageTooBig);
        return false;
    }
    // Two more than the text, for the type byte and the terminator: 00 48 69 FF advances by 4.
    start_ += text.size() + 2;
    if (!isValidUTF8(text)) {
        fail(events, kInvalidPayload);
        return false;
    }
    events.push_back({Event::Kind::Text, std::move(text)});
    return true;
}

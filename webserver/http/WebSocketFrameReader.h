#pragma once

// Splits the bytes a WebSocket client sends into messages and control frames. Two framings:
// the standard one (frames with opcodes, masking, fragments) and the old draft one (0x00, a
// text, 0xFF). Everything a client may send is bounded: a message longer than the maximum
// fails the stream instead of growing the buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/foundation/Value.h"

class WebSocketFrameReader {
public:
    enum class Framing { Standard, Draft };

    // Close codes the reader fails with.
    static constexpr std::uint16_t kProtocolError = 1002;
    static constexpr std::uint16_t kInvalidPayload = 1007;
    static constexpr std::uint16_t kMessageTooBig = 1009;
    static constexpr std::uint16_t kNoStatus = 1005;

    struct Event {
        enum class Kind {
            Text,    // payload: a whole message, valid UTF-8
            Binary,  // payload: a whole message
            Ping,
            Pong,
            Close,  // closeCode (kNoStatus when the frame had none); payload: the reason
            Fail,   // closeCode says why; the stream is unusable
        };
        Kind kind;
        Bytes payload;
        std::uint16_t closeCode = 0;
    };

    WebSocketFrameReader(Framing framing, std::size_t maximumMessageLength);

    // Takes the next bytes; answers the events they complete, in order. After a Close or Fail
    // event every further byte is ignored.
    std::vector<Event> append(std::span<const std::uint8_t> bytes);
    bool isFinished() const { return finished_; }

private:
    bool readStandardFrame(std::vector<Event>& events);
    bool readDraftFrame(std::vector<Event>& events);
    void fail(std::vector<Event>& events, std::uint16_t code);

    Framing framing_;
    std::size_t maximumMessageLength_;
    Bytes buffer_;
    std::size_t start_ = 0;  // first byte of buffer_ not yet consumed
    bool finished_ = false;
    // The fragmented message being gathered.
    bool inMessage_ = false;
    bool messageIsText_ = false;
    Bytes message_;
};

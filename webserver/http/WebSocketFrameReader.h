#pragma once

// Splits the bytes a WebSocket client sends into messages and control frames. Two framings:
// the standard one (frames with opcodes, masking, fragments) and the old draft one (0x00, a
// text, 0xFF). Everything a client may send is bounded: a message longer than the maximum
// fails the stream instead of growing the buffer.

#include <cstdint>
#include <functional>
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

    // Asked once for the first byte of every frame of the standard framing: whether the frame
    // may be read at all. A frame refused fails the stream (kProtocolError). A frame accepted
    // with an opcode the reader does not know comes out as Binary: data it cannot read as text.
    using FrameCheck = std::function<bool(std::uint8_t firstByte)>;
    // The check when none is given: no reserved bit set (no extension was agreed on) and an
    // opcode of the protocol (0, 1, 2, 8, 9, 10). The final-fragment bit is not looked at.
    static bool isStandardFrameStart(std::uint8_t firstByte);

    WebSocketFrameReader(Framing framing, std::size_t maximumMessageLength, FrameCheck isValidFrame = {});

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
    FrameCheck isValidFrame_;
    Bytes buffer_;
    std::size_t start_ = 0;  // first byte of buffer_ not yet consumed
    bool frameAccepted_ = false;  // the frame at start_ passed the check
    bool finished_ = false;
    // The fragmented message being gathered.
    bool inMessage_ = false;
    bool messageIsText_ = false;
    Bytes message_;
};

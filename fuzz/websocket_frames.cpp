// Bytes a WebSocket client sends. The first byte picks the framing and how the rest is cut
// into reads; every cutting must give the same events, and no message may exceed the bound.

#include <cstdint>
#include <span>
#include <vector>

#include "webserver/http/WebSocketFrameReader.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr std::size_t kMaximum = 4096;

std::vector<WebSocketFrameReader::Event> readAll(WebSocketFrameReader::Framing framing,
                                                 std::span<const std::uint8_t> bytes, std::size_t piece,
                                                 const WebSocketFrameReader::FrameCheck& isValidFrame) {
    WebSocketFrameReader reader(framing, kMaximum, isValidFrame);
    std::vector<WebSocketFrameReader::Event> events;
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        for (auto& e : reader.append(bytes.subspan(i, std::min(piece, bytes.size() - i)))) events.push_back(std::move(e));
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto framing = data[0] & 1 ? WebSocketFrameReader::Framing::Draft : WebSocketFrameReader::Framing::Standard;
    const std::size_t piece = 1 + (data[0] >> 1) % 7;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    // Half the inputs go to a reader that lets every frame through, as a subclass may.
    WebSocketFrameReader::FrameCheck isValidFrame;
    if (size % 2) isValidFrame = [](std::uint8_t) { return true; };
    const auto whole = readAll(framing, bytes, bytes.size() + 1, isValidFrame);
    const auto pieces = readAll(framing, bytes, piece, isValidFrame);
    check(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        check(whole[i].kind == pieces[i].kind && whole[i].payload == pieces[i].payload &&
              whole[i].closeCode == pieces[i].closeCode);
        check(whole[i].payload.size() <= kMaximum);
    }
    return 0;
}

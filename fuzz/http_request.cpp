// Every host on the network can send the embedded server a request: its bytes reach
// HTTPMessage, its framing headers RequestBodyFraming, and a chunked body the decoder.
// The first byte chooses the size of the pieces the rest is fed in; fed whole or in pieces,
// the outcome must be the same, and a parsed header must survive being serialised again.

#include <cstdint>
#include <span>
#include <string>

#include "webserver/http/ChunkedBodyDecoder.h"
#include "webserver/http/HTTPMessage.h"
#include "webserver/http/RequestBodyFraming.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

HTTPMessage feed(std::span<const std::uint8_t> input, std::size_t step) {
    auto request = HTTPMessage::emptyRequest();
    for (std::size_t at = 0; at < input.size(); at += step) {
        if (!request.appendData(input.subspan(at, std::min(step, input.size() - at)))) break;
    }
    return request;
}

struct Decoded {
    std::string body;
    std::size_t consumed = 0;
    bool done = false;
    ChunkedBodyDecoder::Error error = ChunkedBodyDecoder::Error::None;
};

Decoded decode(std::span<const std::uint8_t> input, std::size_t step) {
    ChunkedBodyDecoder decoder(1);
    Decoded out;
    const auto collect = [&](std::span<const std::uint8_t> data) { out.body.append(data.begin(), data.end()); };
    for (std::size_t at = 0; at < input.size() && !decoder.isDone() && !decoder.hasFailed(); at += step) {
        const auto piece = input.subspan(at, std::min(step, input.size() - at));
        const std::size_t taken = decoder.append(piece, collect);
        check(taken <= piece.size());
        out.consumed += taken;
    }
    out.done = decoder.isDone();
    out.error = decoder.error();
    check(decoder.bodyLength() == out.body.size());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    const auto whole = feed(input, input.size() ? input.size() : 1);
    const auto pieces = feed(input, step);
    check(whole.isHeaderComplete() == pieces.isHeaderComplete());
    check(whole.parseError() == pieces.parseError());
    if (!whole.isHeaderComplete()) return 0;
    check(whole.method() == pieces.method() && whole.url() == pieces.url() && whole.version() == pieces.version());
    check(whole.allHeaderFields() == pieces.allHeaderFields());
    check(whole.body() == pieces.body());

    // Serialised again, the header parses to the same fields (when the joined lines still fit).
    for (const auto& field : whole.allHeaderFields()) {
        if (field.name.size() + field.value.size() + 4 > CFHTTPMessage::kMaximumLineLength) return 0;
    }
    auto copy = HTTPMessage::request(whole.method(), whole.url(), whole.version());
    for (const auto& field : whole.allHeaderFields()) check(copy.setHeaderField(field.name, field.value));
    auto reparsed = HTTPMessage::emptyRequest();
    check(reparsed.appendData(copy.messageData()));
    check(reparsed.isHeaderComplete());
    check(reparsed.method() == whole.method() && reparsed.url() == whole.url());
    check(reparsed.allHeaderFields() == whole.allHeaderFields());

    for (bool expectsBody : {false, true}) {
        const auto framing = RequestBodyFraming::forRequest(whole, expectsBody);
        if (framing.kind == RequestBodyFraming::Kind::ContentLength) {
            check(framing.contentLength <= RequestBodyFraming::kMaximumContentLength);
        }
        if (framing.kind != RequestBodyFraming::Kind::Chunked) continue;
        const auto a = decode(whole.body(), whole.body().size() ? whole.body().size() : 1);
        const auto b = decode(whole.body(), step);
        check(a.body == b.body && a.consumed == b.consumed && a.done == b.done && a.error == b.error);
    }
    return 0;
}

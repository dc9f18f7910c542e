// A client can send the embedded server any stream of bytes on one connection: the
// connection splits it into requests (header lines, then a body framed by length or chunks,
// then the next request). The first byte chooses the size of the pieces the rest arrives in;
// whole or in pieces, the connection must see the same requests with the same bodies and end
// in the same state.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "webserver/http/HTTPMessage.h"
#include "webserver/http/HTTPRequestReader.h"
#include "webserver/http/RequestBodyFraming.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr std::uint64_t kMaximumChunkedBody = 1 << 20;

struct Transcript {
    std::vector<std::string> requests;  // method, target and body of each complete request
    HTTPRequestReader::Failure failure = HTTPRequestReader::Failure::None;
    bool refusedFraming = false;
    friend bool operator==(const Transcript&, const Transcript&) = default;
};

Transcript run(std::span<const std::uint8_t> input, std::size_t step) {
    Transcript transcript;
    HTTPRequestReader reader;
    auto request = HTTPMessage::emptyRequest();
    std::string body;
    reader.beginRequest();
    const auto onBody = [&](std::span<const std::uint8_t> data) { body.append(data.begin(), data.end()); };

    std::size_t at = 0;
    while (true) {
        const auto status = reader.process(request, onBody);
        if (status == HTTPRequestReader::Status::Failed) {
            transcript.failure = reader.failure();
            return transcript;
        }
        if (status == HTTPRequestReader::Status::NeedsBytes) {
            if (at >= input.size()) return transcript;
            const std::size_t size = std::min(step, input.size() - at);
            reader.append(input.subspan(at, size));
            at += size;
            check(reader.readLengthWanted() > 0);
            continue;
        }
        if (status == HTTPRequestReader::Status::HeaderComplete) {
            const bool expectsBody = request.method() == "POST" || request.method() == "PUT";
            const auto framing = RequestBodyFraming::forRequest(request, expectsBody);
            if (framing.kind == RequestBodyFraming::Kind::Invalid) {
                transcript.refusedFraming = true;
                return transcript;
            }
            if (framing.kind == RequestBodyFraming::Kind::Chunked) {
                reader.expectChunkedBody(kMaximumChunkedBody);
            } else {
                reader.expectBody(framing.contentLength);
            }
            continue;
        }
        // A complete request.
        check(reader.bodyBytesReceived() == body.size());
        check(body.size() <= kMaximumChunkedBody || request.headerField("Content-Length"));
        transcript.requests.push_back(request.method() + " " + request.url() + " " + body);
        request = HTTPMessage::emptyRequest();
        body.clear();
        reader.beginRequest();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    const Transcript whole = run(input, input.size() ? input.size() : 1);
    const Transcript pieces = run(input, step);
    check(whole == pieces);
    return 0;
}

// A connection that accepts uploads feeds request bodies from any host to the multipart
// parser. The first byte gives the boundary's length, the next bytes the boundary, one byte
// the size of the pieces; the rest is the body. Fed whole or in pieces, the parser must report
// the same events (pieces of one stretch of data joined).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "webserver/http/MultipartFormDataParser.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Turns the parser's callbacks into a list of tagged texts that two runs can compare with ==. Data
// callbacks go through add, which joins neighbours of one kind; part starts and ends are appended
// directly, so they are never merged and keep the contents of two parts separate.
class Recorder : public MultipartFormDataParserDelegate {
public:
    std::vector<std::pair<char, std::string>> events;

    void processPreambleData(std::span<const std::uint8_t> data) override { add('p', data); }
    void processStartOfPartWithHeader(const MultipartMessageHeader& header) override {
        // Names, values and parameters are flattened into the event's text, so a header read
        // differently in one run shows up as a different event.
        std::string text;
        for (const auto& [name, field] : header.fields()) {
            text += name + ':' + field.value() + '\n';
            for (const auto& [key, value] : field.params()) text += key + '=' + value + '\n';
            (void)field.description();
        }
        (void)header.description();
        events.emplace_back('s', text);
    }
    void processContent(std::span<const std::uint8_t> data, const MultipartMessageHeader&) override { add('c', data); }
    void processEndOfPartWithHeader(const MultipartMessageHeader&) override { events.emplace_back('e', ""); }
    void processEpilogueData(std::span<const std::uint8_t> data) override { add('x', data); }

private:
    void add(char kind, std::span<const std::uint8_t> data) {
        // An empty stretch would add an event of its own when no event of that kind precedes it,
        // and the two runs could then differ without any data differing.
        check(!data.empty());
        // Content "ab" followed by "c" becomes the single event ('c', "abc"), the same as "abc" in
        // one call.
        if (!events.empty() && events.back().first == kind) {
            events.back().second.append(data.begin(), data.end());
        } else {
            events.emplace_back(kind, std::string(data.begin(), data.end()));
        }
    }
};

struct Outcome {
    std::vector<std::pair<char, std::string>> events;
    bool accepted = true;
};

// The step must be at least 1, or the loop over a non-empty body would not advance.
Outcome parse(const std::string& boundary, std::span<const std::uint8_t> body, std::size_t step) {
    auto parser = MultipartFormDataParser::initWithBoundary(boundary, MultipartMessageHeaderField::kUTF8StringEncoding);
    auto recorder = std::make_shared<Recorder>();
    parser->setDelegate(recorder);
    Outcome out;
    for (std::size_t at = 0; at < body.size(); at += step) {
        // Feeding goes on after a refusal, so events reported later are compared too; accepted
        // stays false once cleared.
        if (!parser->appendData(body.subspan(at, std::min(step, body.size() - at)))) out.accepted = false;
    }
    out.events = std::move(recorder->events);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t boundaryLength = 1 + data[0] % 70;
    // With data[0] = 4 the boundary is data[1] to data[5], the step byte data[6], and the body
    // starts at data[7]; exactly 7 bytes leave an empty body.
    if (size < 2 + boundaryLength) return 0;
    const std::string boundary(reinterpret_cast<const char*>(data + 1), boundaryLength);
    const std::size_t step = 1 + data[1 + boundaryLength] % 32;
    const std::span<const std::uint8_t> body(data + 2 + boundaryLength, size - 2 - boundaryLength);

    const auto whole = parse(boundary, body, body.size() ? body.size() : 1);
    const auto pieces = parse(boundary, body, step);
    check(whole.accepted == pieces.accepted);
    check(whole.events == pieces.events);

    (void)MultipartFormDataParser::decodedDataFromData(body, MultipartFormDataParser::kContentTransferEncodingBase64);
    (void)MultipartFormDataParser::decodedDataFromData(body, MultipartFormDataParser::kContentTransferEncodingQuotedPrintable);
    for (std::int32_t encoding : {MultipartFormDataParser::kContentTransferEncodingBase64,
                                  MultipartFormDataParser::kContentTransferEncodingQuotedPrintable}) {
        // The count held back for the next piece cannot exceed the bytes given.
        check(MultipartFormDataParser::numberOfBytesToLeavePendingWithData(body, body.size(), encoding) <= body.size());
    }
    return 0;
}

/*
 * Feeds multipart form bodies to the parser in differently sized pieces and compares the events it
 * reports. A recording delegate turns the callbacks into a list of kinds and texts, and joins
 * neighbouring data of one kind, so that one expected list serves for any cutting. The fixture
 * catches the parser's log messages; warnings arrive asynchronously and are flushed before they
 * are read. Further tests cover the decoders for part content, which are static and separate from
 * parsing, and one delegate that uses both together.
 */
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/webserver/http/ByteView.h"

#include "webserver/http/HTTPLog.h"
#include "webserver/http/MultipartFormDataParser.h"
#include "webserver/http/NSData+DataDigests.h"
#include "webserver/logging/Log.h"

namespace {

constexpr std::uint64_t kUTF8 = MultipartMessageHeaderField::kUTF8StringEncoding;

std::string text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// "Name: value {key=value, ...}" per field, in name order.
std::string describe(const MultipartMessageHeader& header) {
    // Fields and parameters come out in the order of their containers, not of the body, so a
    // filename sent after the name is still described before it. Braces appear when there are
    // parameters.
    std::string out;
    for (const auto& [name, field] : header.fields()) {
        out += (out.empty() ? "" : " | ") + field.name() + ": " + field.value();
        if (!field.params().empty()) {
            out += " {";
            bool first = true;
            for (const auto& [key, value] : field.params()) {
                out += (first ? "" : ", ") + key + "=" + value;
                first = false;
            }
            out += "}";
        }
    }
    return out;
}

struct Event {
    std::string kind;
    std::string data;
    // Lets whole event lists be compared at once; the output operator below makes a mismatch
    // readable in the test report.
    friend bool operator==(const Event&, const Event&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.kind << "[" << e.data << "]"; }
};

// Records the parse events; consecutive pieces of the same data (the content of one part, the
// preamble, the epilogue) are joined, since how data is split into pieces depends on how the
// body arrived.
class Recorder : public MultipartFormDataParserDelegate {
public:
    std::vector<Event> events;
    // Counts the calls before joining, since the joined events no longer show how many pieces
    // came.
    std::size_t contentPieces = 0;

    void processPreambleData(std::span<const std::uint8_t> data) override { addData("preamble", data); }
    void processStartOfPartWithHeader(const MultipartMessageHeader& header) override {
        // The header is turned into text at once, so nothing of it has to be kept after the call.
        events.push_back({"start", describe(header)});
    }
    void processContent(std::span<const std::uint8_t> data, const MultipartMessageHeader&) override {
        ++contentPieces;
        addData("content", data);
    }
    void processEndOfPartWithHeader(const MultipartMessageHeader&) override { events.push_back({"end", ""}); }
    void processEpilogueData(std::span<const std::uint8_t> data) override { addData("epilogue", data); }

private:
    void addData(const std::string& kind, std::span<const std::uint8_t> data) {
        // The parser must not call a delegate with nothing to hand over, which is why empty
        // content gives no content event at all.
        EXPECT_FALSE(data.empty()) << kind << " delivered without bytes";
        // The start and end events lie between the contents of two parts, so only pieces of the
        // same part are joined.
        if (!events.empty() && events.back().kind == kind) {
            events.back().data += text(data);
        } else {
            events.push_back({kind, text(data)});
        }
    }
};

struct ParseResult {
    std::vector<Event> events;
    bool accepted = true;
    std::size_t contentPieces = 0;
};

// Feeds the body in pieces of the given sizes, cycling through them.
ParseResult parse(const std::string& boundary, std::string_view body, const std::vector<std::size_t>& pieceSizes) {
    // The sizes must not be an empty list, as the index is taken modulo their number, and they
    // need a size above zero, or the loop would not advance.
    auto parser = MultipartFormDataParser::initWithBoundary(boundary, kUTF8);
    auto recorder = std::make_shared<Recorder>();
    // The recorder is shared, so its events can still be read here after the parser has been fed.
    parser->setDelegate(recorder);
    ParseResult result;
    std::size_t at = 0;
    for (std::size_t i = 0; at < body.size(); ++i) {
        // The last piece is cut to what is left: with sizes 7, 3, 64 and a body of 80 bytes the
        // pieces are 7, 3, 64 and 6.
        const std::size_t size = std::min(pieceSizes[i % pieceSizes.size()], body.size() - at);
        // Feeding goes on after a refusal, so the tests also see how the parser treats what
        // follows. One refused piece marks the whole result.
        if (!parser->appendData(byteView(body.substr(at, size)))) result.accepted = false;
        at += size;
    }
    result.events = recorder->events;
    result.contentPieces = recorder->contentPieces;
    return result;
}

// An empty body gives the size 0 here, which does no harm because the loop then never runs.
ParseResult parseWhole(const std::string& boundary, std::string_view body) { return parse(boundary, body, {body.size()}); }
ParseResult parseByteByByte(const std::string& boundary, std::string_view body) { return parse(boundary, body, {1}); }

class MultipartFormDataParserTest : public testing::Test {
protected:
    // The handler is global and captures this fixture, so it must be removed again in TearDown.
    // Messages of any level but Error are gathered as warnings.
    void SetUp() override {
        setHTTPLogHandler([this](HTTPLogLevel level, int context, const std::string& message) {
            EXPECT_EQ(context, 80);
            (level == HTTPLogLevel::Error ? errors : warnings).push_back(message);
        });
    }
    void TearDown() override { setHTTPLogHandler(nullptr); }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

TEST_F(MultipartFormDataParserTest, DeliversOnePartFedInOnePieceOrByteByByte) {
    const std::string body = "--b\r\nContent-Disposition: form-data; name=a\r\n\r\nxyz\r\n--b--\r\n";
    const std::vector<Event> expected = {
        {"start", "Content-Disposition: form-data {name=a}"},
        {"content", "xyz"},
        {"end", ""},
    };
    const auto whole = parseWhole("b", body);
    EXPECT_TRUE(whole.accepted);
    EXPECT_EQ(whole.events, expected);
    // Content that arrives in one piece has to be handed over in one call, not scattered.
    EXPECT_EQ(whole.contentPieces, 1u);
    const auto bytes = parseByteByByte("b", body);
    EXPECT_TRUE(bytes.accepted);
    EXPECT_EQ(bytes.events, expected);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MultipartFormDataParserTest, HandsOverPreambleAndEpilogue) {
    // The line end before the first delimiter counts as preamble, while the one before a later
    // delimiter belongs to the delimiter, so the content is just "value". Blanks after the closing
    // dashes and their line end are dropped before the epilogue starts.
    const std::string body =
        "This is the preamble.\r\n--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nvalue\r\n"
        "--XyZ--  \r\nThe epilogue\r\nends here.";
    const std::vector<Event> expected = {
        {"preamble", "This is the preamble.\r\n"},
        {"start", "Content-Disposition: form-data {name=f}"},
        {"content", "value"},
        {"end", ""},
        {"epilogue", "The epilogue\r\nends here."},
    };
    EXPECT_EQ(parseWhole("XyZ", body).events, expected);
    EXPECT_EQ(parseByteByByte("XyZ", body).events, expected);
}

TEST_F(MultipartFormDataParserTest, ReadsHeaderLinesByTokensWhateverTheBlanks) {
    struct Case {
        const char* headerLines;
        const char* described;
    };
    // Blanks around separators do not count, but inside quotes blanks, semicolons and equals signs
    // are text, and a backslash takes the next character as it is. A line starting with a blank or
    // tab continues the one before. Names compare without regard to case: the second type replaces
    // the first completely, its charset included.
    const Case cases[] = {
        {"Content-Disposition: form-data; name=a;filename=b",
         "Content-Disposition: form-data {filename=b, name=a}"},
        {"Content-Disposition:form-data;name=\"a\"", "Content-Disposition: form-data {name=a}"},
        {"Content-Disposition:   form-data ;\tname = \"upload\" ;  filename=\"report 1.pdf\"",
         "Content-Disposition: form-data {filename=report 1.pdf, name=upload}"},
        {"Content-Disposition: form-data; name=\"file\"; filename=\"say \\\"hi\\\".txt\"",
         "Content-Disposition: form-data {filename=say \"hi\".txt, name=file}"},
        {"Content-Disposition: form-data; name=\"a;b=c\"", "Content-Disposition: form-data {name=a;b=c}"},
        {"Content-Disposition: form-data; name=\"back\\\\slash\"", "Content-Disposition: form-data {name=back\\slash}"},
        {"Content-Disposition: form-data; name=\"x\"\r\nContent-Type: image/png",
         "Content-Disposition: form-data {name=x} | Content-Type: image/png"},
        {"Content-Disposition: form-data;\r\n name=\"folded\";\r\n\tfilename=\"f.txt\"",
         "Content-Disposition: form-data {filename=f.txt, name=folded}"},
        {"content-type: text/plain; charset=utf-8\r\nContent-Type: text/html",
         "Content-Type: text/html"},
        {"X-Note: caf\xc3\xa9", "X-Note: caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headerLines);
        const std::string body = std::string("--b\r\n") + c.headerLines + "\r\n\r\ndata\r\n--b--\r\n";
        const auto whole = parseWhole("b", body);
        // One part with content gives a start, a content and an end; the check also guards the
        // index below.
        ASSERT_EQ(whole.events.size(), 3u);
        EXPECT_EQ(whole.events[0], (Event{"start", c.described}));
        EXPECT_EQ(parseByteByByte("b", body).events, whole.events);
    }
}

TEST_F(MultipartFormDataParserTest, SkipsFieldsThatDoNotParseAndDefaultsTheType) {
    // A field that fails to parse is dropped alone, and its part is still delivered. The first
    // part loses its only line and gets the default type, the second loses the disposition but
    // keeps its own type, and the third has no fields from the start.
    const std::string body =
        "--b\r\nno colon at all\r\n\r\none\r\n"
        "--b\r\nContent-Disposition: form-data; =x\r\nContent-Type: text/csv\r\n\r\ntwo\r\n"
        "--b\r\n\r\nthree\r\n--b--\r\n";
    const std::vector<Event> expected = {
        {"start", "Content-Type: text/plain"}, {"content", "one"},   {"end", ""},
        {"start", "Content-Type: text/csv"},   {"content", "two"},   {"end", ""},
        {"start", "Content-Type: text/plain"}, {"content", "three"}, {"end", ""},
    };
    const auto whole = parseWhole("b", body);
    EXPECT_TRUE(whole.accepted);
    EXPECT_EQ(whole.events, expected);
    Log::flushLog();  // warnings are logged asynchronously
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "MultipartFormDataParser: Failed to parse MIME header field. Input ASCII string:no colon at all",
                            "MultipartFormDataParser: Failed to parse MIME header field. Input ASCII string:"
                            "Content-Disposition: form-data; =x",
                        }));
    // Errors are compared without relying on their number; the first one comes from the line
    // without a colon.
    EXPECT_EQ(errors.front(), "MultipartFormDataParser: Bad format.No colon in field header.");
}

TEST_F(MultipartFormDataParserTest, EmptyParameterValuesAreLoggedNotStored) {
    // The content is empty too: the line end after the blank line already belongs to the closing
    // delimiter.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\n\r\n--b--";
    const auto whole = parseWhole("b", body);
    ASSERT_FALSE(whole.events.empty());
    // Only the empty parameter is left out; the field and its other parameter stay.
    EXPECT_EQ(whole.events[0], (Event{"start", "Content-Disposition: form-data {name=file}"}));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "MultipartFormDataParser: Failed to exctract paramValue for key filename in header "
                          "Content-Disposition"}));
}

TEST_F(MultipartFormDataParserTest, BinaryContentArrivesIntact) {
    const std::string boundary = "----StelvaneBoundary7MA4YWxkTrZu0gW";
    std::string content;
    // Covers each byte value once, zero included, so nothing on the way may treat the data as a C
    // string.
    for (int i = 0; i < 256; ++i) content += static_cast<char>(i);
    // Near misses of the delimiter must stay content.
    content += "\r\n--";
    // Lacks the two extra dashes and the last character of the boundary.
    content += "\r\n" + boundary.substr(0, boundary.size() - 1);
    // One dash too few after the line end.
    content += "\r\n-" + boundary;
    // Dashes and boundary are complete, but no line end stands before them, so this is still
    // content.
    content += "--" + boundary + "\r\n\r\n";
    // The length is given because a string made from the literal alone would stop at its first
    // zero byte.
    content += std::string("\0\r\n\0", 4);
    const std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"blob\"; filename=\"b.bin\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
    // The uneven sizes cut delimiters and near misses at varying places, so the parser must carry
    // a half-matched delimiter over to the next piece.
    for (const std::vector<std::size_t>& pieces : {std::vector<std::size_t>{body.size()}, {1}, {7, 3, 64}}) {
        const auto result = parse(boundary, body, pieces);
        ASSERT_EQ(result.events.size(), 3u);
        EXPECT_EQ(result.events[1].data, content);
    }
}

TEST_F(MultipartFormDataParserTest, AHeaderThatNeverEndsIsRefused) {
    // The name alone is as long as the cap, so with the text before it the header goes past it.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=" +
                             std::string(MultipartFormDataParser::kMaximumPartHeaderLength, 'a') + "\r\n\r\nx\r\n--b--";
    for (const std::vector<std::size_t>& pieces : {std::vector<std::size_t>{body.size()}, {1}, {1000}}) {
        // The fixture gathers errors over the whole test, so they are cleared to count those of
        // one run.
        errors.clear();
        EXPECT_FALSE(parse("b", body, pieces).accepted);
        // Fed byte by byte, many pieces follow the refused one, yet the error is logged once and
        // not for each of them.
        EXPECT_EQ(errors.size(), 1u);
    }

    // A header just under the cap is fine.
    const std::string name(MultipartFormDataParser::kMaximumPartHeaderLength - 200, 'n');
    const std::string fits = "--b\r\nContent-Disposition: form-data; name=" + name + "\r\n\r\nx\r\n--b--";
    EXPECT_TRUE(parseWhole("b", fits).accepted);

    // Once refused, the body stays refused.
    auto parser = MultipartFormDataParser::initWithBoundary("b", kUTF8);
    EXPECT_FALSE(parser->appendData(byteView(body)));
    // This body would be accepted by a fresh parser; here the earlier refusal decides.
    EXPECT_FALSE(parser->appendData(byteView("--b\r\n\r\nmore\r\n--b--")));
}

TEST_F(MultipartFormDataParserTest, NeedsABoundary) {
    EXPECT_EQ(MultipartFormDataParser::initWithBoundary(std::nullopt, kUTF8), nullptr);
    EXPECT_EQ(MultipartFormDataParser::initWithBoundary("", kUTF8), nullptr);
    Log::flushLog();
    // One warning for the missing and one for the empty boundary.
    EXPECT_EQ(warnings, (std::vector<std::string>(2, "MultipartFormDataParser: init with zero boundary")));
}

// Bodies built from random parts: whatever way a body is cut into pieces, the events are the
// ones the body was built from.
TEST_F(MultipartFormDataParserTest, AnyCuttingOfGeneratedBodiesGivesTheSameEvents) {
    // The fixed seed makes each run build the same bodies, so a failing round can be repeated. The
    // generator's sequence is set by the language standard, and pick takes a plain remainder
    // instead of a library distribution, whose results may differ between libraries.
    std::mt19937 random(20240611);
    // Gives 0 to below - 1, so below must be greater than zero.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const std::string boundaryChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'()+_,-./:=?";
    // Returns at least the length asked for, often a little more, since pieces are added whole.
    // About half the steps add one random byte; the others add line ends and dashes or the start
    // of the boundary, to come close to a delimiter often.
    const auto randomBytes = [&](int length, const std::string& boundary) {
        std::string bytes;
        const char* tricky[] = {"\r\n", "--", "\r\n--", "\r\n\r\n", "-"};
        while (static_cast<int>(bytes.size()) < length) {
            switch (pick(4)) {
            case 0: bytes += tricky[pick(5)]; break;
            // The prefix runs from nothing up to the whole boundary, hence the + 1.
            case 1: bytes += boundary.substr(0, pick(static_cast<int>(boundary.size()) + 1)); break;
            default: bytes += static_cast<char>(pick(256)); break;
            }
        }
        return bytes;
    };

    for (int round = 0; round < 200; ++round) {
        std::string boundary;
        // Gives 1 to 40 characters. A dash may be among them, so a boundary can begin or end with
        // the same character as the delimiter's own dashes.
        for (int i = 1 + pick(40); i > 0; --i) boundary += boundaryChars[pick(static_cast<int>(boundaryChars.size()))];
        const std::string delimiter = "\r\n--" + boundary;

        std::string body;
        std::vector<Event> expected;
        if (pick(2)) {
            // Drawn again on the next line while it holds two dashes and the boundary: at the
            // start of a body these would open a part without needing a line end before them.
            std::string preamble = randomBytes(pick(60), boundary);
            while (preamble.find("--" + boundary) != std::string::npos) preamble = randomBytes(pick(60), boundary);
            // The line end before the first delimiter belongs to the preamble.
            body += preamble + "\r\n";
            expected.push_back({"preamble", preamble + "\r\n"});
        }
        // Zero to three parts; zero is the case of a body in which no delimiter comes.
        const int parts = pick(4);
        for (int p = 0; p < parts; ++p) {
            // The first delimiter has no line end of its own, since it stands at the very start or
            // after the line end that was added to the preamble.
            body += (p == 0 ? "--" + boundary : delimiter) + "\r\n";
            const std::string name = "field" + std::to_string(p);
            // Three ways of writing the same disposition: quoted, unquoted with a filename and a
            // second field, and folded over two lines.
            switch (pick(3)) {
            case 0:
                body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
                expected.push_back({"start", "Content-Disposition: form-data {name=" + name + "}"});
                break;
            case 1:
                body += "Content-Disposition: form-data;name=" + name + ";filename=\"f" + name + ".bin\"\r\n"
                        "Content-Type: application/octet-stream\r\n";
                expected.push_back({"start", "Content-Disposition: form-data {filename=f" + name + ".bin, name=" + name +
                                                 "} | Content-Type: application/octet-stream"});
                break;
            default:
                body += "Content-Disposition: form-data;\r\n\tname=\"" + name + "\"\r\n";
                expected.push_back({"start", "Content-Disposition: form-data {name=" + name + "}"});
                break;
            }
            body += "\r\n";
            std::string content = randomBytes(pick(3) == 0 ? 0 : pick(300), boundary);
            while ((content + "\r\n").find(delimiter) != std::string::npos) content = randomBytes(pick(300), boundary);
            body += content;
            // A part without bytes gives a start directly followed by an end.
            if (!content.empty()) expected.push_back({"content", content});
            expected.push_back({"end", ""});
        }
        if (parts == 0) {
            // No delimiter ever comes: the last bytes stay held back in case one begins there.
            const std::size_t held = boundary.size() + 2;
            // The preamble noted above assumed that a delimiter follows and would be too long
            // here.
            expected.clear();
            if (body.size() > held) expected.push_back({"preamble", body.substr(0, body.size() - held)});
        } else {
            body += delimiter + "--\r\n";
            // Unlike preamble and content, this is not checked for delimiters: after the closing
            // one, the rest is epilogue whatever it contains.
            std::string epilogue = randomBytes(pick(40), boundary);
            body += epilogue;
            if (!epilogue.empty()) expected.push_back({"epilogue", epilogue});
        }

        SCOPED_TRACE("round " + std::to_string(round) + ", boundary " + boundary);
        const auto whole = parseWhole(boundary, body);
        EXPECT_TRUE(whole.accepted);
        EXPECT_EQ(whole.events, expected);
        EXPECT_EQ(parseByteByByte(boundary, body).events, whole.events);
        std::vector<std::size_t> pieces;
        // Sizes from 1 to twice the boundary's length plus 8. For a boundary of 10 that is 1 to
        // 28, so a delimiter of 14 bytes sometimes fits into a piece and sometimes is split.
        for (int i = 0; i < 5; ++i) pieces.push_back(1 + pick(2 * static_cast<int>(boundary.size()) + 8));
        EXPECT_EQ(parse(boundary, body, pieces).events, whole.events);
        // Stops at the first failing round instead of filling the report with up to 200 of them.
        if (HasFailure()) break;
    }
}

TEST_F(MultipartFormDataParserTest, DecodesQuotedPrintableInEitherCase) {
    struct Case {
        std::string_view encoded;
        std::string_view decoded;
    };
    // An equals sign before a line end is a soft break and vanishes together with it, while a
    // plain line end stays. An equals sign without two hexadecimal digits after it is kept as
    // text.
    const Case cases[] = {
        {"caf=C3=A9", "caf\xc3\xa9"},
        {"caf=c3=a9", "caf\xc3\xa9"},
        {"soft=\r\nbreak", "softbreak"},
        {"a=3Db", "a=b"},
        {"plain\r\ntext", "plain\r\ntext"},
        {"=ZZ", "=ZZ"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(MultipartFormDataParser::decodedDataFromQuotedPrintableData(byteView(c.encoded))), c.decoded)
            << c.encoded;
    }
    // Flushed before the check, as a warning still on its way would otherwise be missed here and
    // counted below.
    Log::flushLog();
    EXPECT_TRUE(warnings.empty());
    // The data ends before the escape is complete, so the rest is kept as it is, with one warning
    // for each of the two inputs.
    EXPECT_EQ(text(MultipartFormDataParser::decodedDataFromQuotedPrintableData(byteView("end="))), "end=");
    EXPECT_EQ(text(MultipartFormDataParser::decodedDataFromQuotedPrintableData(byteView("end=4"))), "end=4");
    Log::flushLog();
    EXPECT_EQ(warnings, (std::vector<std::string>(2, "MultipartFormDataParser: warning, trailing '=' in quoted printable data")));
}

TEST_F(MultipartFormDataParserTest, DecodesPartContentByTransferEncoding) {
    using P = MultipartFormDataParser;
    // The line end between the groups is skipped: aGVs gives "hel" and bG8= gives "lo".
    EXPECT_EQ(text(P::decodedDataFromData(byteView("aGVs\r\nbG8="), P::kContentTransferEncodingBase64)), "hello");
    EXPECT_EQ(text(P::decodedDataFromData(byteView("h=C3=A9"), P::kContentTransferEncodingQuotedPrintable)), "h\xc3\xa9");
    EXPECT_EQ(text(P::decodedDataFromData(byteView("h=C3"), P::kContentTransferEncodingBinary)), "h=C3");
    // An unknown encoding passes the bytes through, even where they would be valid base64.
    EXPECT_EQ(text(P::decodedDataFromData(byteView("aGVs"), P::kContentTransferEncodingUnknown)), "aGVs");
}

// The parser hands content over as sent; a delegate decodes a part by the transfer encoding
// its header names.
TEST_F(MultipartFormDataParserTest, EncodedPartsDecodeToWhatWasSent) {
    using P = MultipartFormDataParser;
    std::string binary;
    // Since 7 is odd, the first 256 steps reach each byte value once; the other 44 repeat the
    // start.
    for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 7) & 0xff);
    // Mail-style lines of 76 characters.
    const std::string encoded = base64Encoded(std::string_view(binary));
    std::string base64;
    // Line ends go between the lines and not after the last. The 300 bytes become 400 characters:
    // five lines of 76 and one of 20.
    for (std::size_t at = 0; at < encoded.size(); at += 76) base64 += (at ? "\r\n" : "") + encoded.substr(at, 76);
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"blob\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        base64 + "\r\n--b\r\nContent-Disposition: form-data; name=\"note\"\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n\r\nCaf=c3=a9 au lait, =\r\nbien s=C3=BBr=3F\r\n--b--";

    class Decoder : public MultipartFormDataParserDelegate {
    public:
        std::vector<std::string> decoded;
        // The buffer is reused, so without this the second part would begin with the bytes of the
        // first.
        void processStartOfPartWithHeader(const MultipartMessageHeader&) override { raw.clear(); }
        void processContent(std::span<const std::uint8_t> data, const MultipartMessageHeader&) override {
            // Gathered until the part ends, because a piece may stop in the middle of a base64
            // group or an escape, which could not be decoded alone.
            raw.insert(raw.end(), data.begin(), data.end());
        }
        void processEndOfPartWithHeader(const MultipartMessageHeader& header) override {
            // The lookup finds the field although the body writes its name with capitals. Without
            // the field the bytes are taken as they are; a value other than base64 is treated as
            // quoted-printable, which is enough for this body.
            const auto* field = header.field("content-transfer-encoding");
            const auto encoding = !field ? P::kContentTransferEncodingBinary
                                  : field->value() == "base64" ? P::kContentTransferEncodingBase64
                                                               : P::kContentTransferEncodingQuotedPrintable;
            decoded.push_back(text(P::decodedDataFromData(raw, encoding)));
        }

    private:
        Bytes raw;
    };

    for (std::size_t pieceSize : {body.size(), std::size_t(1), std::size_t(5)}) {
        auto parser = P::initWithBoundary("b", kUTF8);
        auto decoder = std::make_shared<Decoder>();
        parser->setDelegate(decoder);
        // The last piece needs no cutting here, as substr stops at the end of the text by itself.
        for (std::size_t at = 0; at < body.size(); at += pieceSize) {
            EXPECT_TRUE(parser->appendData(byteView(std::string_view(body).substr(at, pieceSize))));
        }
        ASSERT_EQ(decoder->decoded.size(), 2u);
        EXPECT_EQ(decoder->decoded[0], binary);
        EXPECT_EQ(decoder->decoded[1], "Caf\xc3\xa9 au lait, bien s\xc3\xbbr?");
    }
}

TEST_F(MultipartFormDataParserTest, HoldsBackBytesThatCannotBeDecodedYet) {
    using P = MultipartFormDataParser;
    struct Case {
        std::string_view data;
        std::int32_t encoding;
        // How many bytes at the end have to wait for the next piece before they can be decoded.
        std::size_t pending;
    };
    // In quoted-printable an unfinished escape waits: 2 bytes for "=4", 1 for "=", none once both
    // digits are there; data of just two bytes waits whole. In base64 an unfinished group of four
    // waits, with line ends not counted: 7 characters leave 7 - 4 = 3.
    const Case cases[] = {
        {"ab", P::kContentTransferEncodingQuotedPrintable, 2},
        {"abc=4", P::kContentTransferEncodingQuotedPrintable, 2},
        {"abcd=", P::kContentTransferEncodingQuotedPrintable, 1},
        {"abc=41", P::kContentTransferEncodingQuotedPrintable, 0},
        {"aGVsbG8", P::kContentTransferEncodingBase64, 3},
        {"aGVs\r\nbG8", P::kContentTransferEncodingBase64, 3},
        {"aGVs\r\nbG8=", P::kContentTransferEncodingBase64, 0},
        {"aGVsbG8=", P::kContentTransferEncodingBase64, 0},
        {"anything", P::kContentTransferEncodingBinary, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::numberOfBytesToLeavePendingWithData(byteView(c.data), c.data.size(), c.encoding), c.pending)
            << c.data;
    }
    // The length argument decides, not the size of the data: within the first 4 bytes, "abc=", the
    // escape is still open, so 1 byte waits although its digits follow in the buffer.
    EXPECT_EQ(P::numberOfBytesToLeavePendingWithData(byteView("abc=41"), 4, P::kContentTransferEncodingQuotedPrintable), 1u);
}

}  // namespace

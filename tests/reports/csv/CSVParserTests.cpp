/*
 * Feeds text and files to the CSV parser and checks what comes out along three routes: the lines
 * collected in one call, the error reported in their place, and the sequence of delegate events.
 * Input tables pair each text with its options and result, so a new case is normally one more row.
 * The file cases go through a temporary folder because the encoding is worked out from the bytes
 * on disk.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "reports/csv/CSVParser.h"
#include "reports/csv/NSString+CSVAdditions.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr std::uint64_t Escapes = CSVParserOptionsRecognizesBackslashesAsEscapes;
constexpr std::uint64_t Sanitize = CSVParserOptionsSanitizesFields;
constexpr std::uint64_t Comments = CSVParserOptionsRecognizesComments;
constexpr std::uint64_t Strip = CSVParserOptionsStripsLeadingAndTrailingWhitespace;

TEST(CSVParser, ReadsTheTableOfInputsAndOptions) {
    struct Case {
        std::string input;
        std::uint64_t options;
        CSVLines expected;
    };
    // A newline at the end of the text opens one more line with a single empty field, and empty
    // text gives just that line, yet a run of newlines between records counts as one break. Quotes
    // and backslashes stay in the field unless Sanitize is set: a\,b is one field either way, but
    // only sanitizing drops the backslash. A NUL ends the input, so c,d after it is not read, and
    // U+2028 breaks lines like a newline.
    const std::vector<Case> cases = {
        {"a,b\nc,d", 0, {{"a", "b"}, {"c", "d"}}},
        {"a,b\n", 0, {{"a", "b"}, {""}}},
        {"", 0, {{""}}},
        {"a\r\n\r\n\nb\r\n", 0, {{"a"}, {"b"}, {""}}},
        {"\"x,y\",z", Sanitize, {{"x,y", "z"}}},
        {"\"x,y\",z", 0, {{"\"x,y\"", "z"}}},
        {"\"a\"\"b\"", Sanitize, {{"a\"b"}}},
        {"\"line\nbreak\r\nkept\"", Sanitize, {{"line\nbreak\r\nkept"}}},
        {"a\\,b,c", Escapes, {{"a\\,b", "c"}}},
        {"a\\,b,c", Escapes | Sanitize, {{"a,b", "c"}}},
        {"\"a\\\"b\"", Escapes | Sanitize, {{"a\"b"}}},
        {"#note\na,b", Comments, {{"a", "b"}}},
        {"#note\na,b", 0, {{"#note"}, {"a", "b"}}},
        {"  a b  ,\tc ", Strip, {{"a b", "c"}}},
        {"  \"q\"  ,x", Strip | Sanitize, {{"q", "x"}}},
        {"  \"q\"  ,x", Strip, {{"\"q\"", "x"}}},
        {std::string("a,b\0c,d", 7), 0, {{"a", "b"}}},
        {"caf\u00e9,\u4e2d\u2028\U0001F600", 0, {{"caf\u00e9", "\u4e2d"}, {"\U0001F600"}}},
        {"a,,", 0, {{"a", "", ""}}},
    };
    for (const Case& c : cases) {
        NSError error;
        const auto lines = CSVComponentsWithOptions(c.input, c.options, &error);
        ASSERT_TRUE(lines) << c.input << ": " << error.description();
        EXPECT_EQ(*lines, c.expected) << c.input << " options " << c.options;
    }
}

TEST(CSVParser, ReportsBadInputAsErrorsWithoutLines) {
    struct Case {
        std::string input;
        std::int64_t code;
        std::string description;
    };
    // A quote may not appear inside an unquoted field, and only a delimiter may follow a closing
    // quote other than blanks being stripped or a line end. Text that stops in the middle of a
    // UTF-8 sequence, as E2 82 does, is an encoding error too. An empty description means the text
    // of the message is not compared.
    const std::vector<Case> cases = {
        {"a\"b,c", CSVParserErrorUnexpectedDelimiter, "Unexpected delimiter. Expected ',' (0x2C), but got '\"' (0x22)"},
        {"\"ab\"c", CSVParserErrorUnexpectedDelimiter, "Unexpected delimiter. Expected ',' (0x2C), but got 'c' (0x63)"},
        {"a,\"never closed\nb,c", CSVParserErrorUnterminatedQuotedField, ""},
        {"\"", CSVParserErrorUnterminatedQuotedField, ""},
        {"a,\xff\xfe", CSVParserErrorInvalidEncoding, ""},
        {"a,b\n\"c\xC3\x28\"", CSVParserErrorInvalidEncoding, ""},
        {"a,\xE2\x82", CSVParserErrorInvalidEncoding, ""},
    };
    for (const Case& c : cases) {
        NSError error;
        EXPECT_FALSE(CSVComponentsWithOptions(c.input, Sanitize, &error)) << c.input;
        EXPECT_EQ(error.domain(), CSVParserErrorDomain) << c.input;
        EXPECT_EQ(error.code(), c.code) << c.input;
        if (!c.description.empty()) {
            EXPECT_EQ(error.localizedDescription(), c.description);
        }
    }
}

TEST(CSVParser, SniffsTheEncodingOfFiles) {
    struct Case {
        std::string bytes;
        CSVLines expected;
    };
    // Inputs with NUL bytes need an explicit length, or the string would stop at the first one.
    // The literals are split after the byte order mark because a hex escape would otherwise
    // swallow the following a as another digit. The third case starts with the same FF FE as the
    // first: read as UTF-16 it would begin with a NUL, so the four-byte UTF-32 mark has to win.
    const std::vector<Case> cases = {
        {std::string("\xff\xfe" "a\0,\0b\0", 8), {{"a", "b"}}},
        {std::string("\xfe\xff\0a\0,\0\xe9", 8), {{"a", "\u00e9"}}},
        {std::string("\xff\xfe\0\0a\0\0\0", 8), {{"a"}}},
        {"\xef\xbb\xbf" "a,b", {{"a", "b"}}},
        {"caf\xc3\xa9", {{"caf\u00e9"}}},
        // Not UTF-8 at the start: read as Mac OS Roman.
        {"caf\x8e,x", {{"caf\u00e9", "x"}}},
    };
    TemporaryDirectory folder;
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder.string() + "/" + std::to_string(n++) + ".csv";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the parser opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        NSError error;
        const auto lines = arrayWithContentsOfCSVFile(path, 0, &error);
        ASSERT_TRUE(lines) << error.description();
        EXPECT_EQ(*lines, c.expected) << n - 1;
    }

    // Bytes that do not decode further on, past what the sniffing looks at, are an error.
    const std::string late = folder.string() + "/late.csv";
    std::ofstream(late, std::ios::binary) << std::string(600, 'a') << ",\xff\n";
    NSError error;
    EXPECT_FALSE(arrayWithContentsOfCSVFile(late, 0, &error));
    EXPECT_EQ(error.code(), CSVParserErrorInvalidEncoding);

    EXPECT_FALSE(arrayWithContentsOfCSVFile(folder.string() + "/missing.csv", 0, &error));
    EXPECT_EQ(error.code(), CSVParserErrorReadFailed);
}

// Records every event as one line of text.
class RecordingDelegate : public CSVParserDelegate {
public:
    std::vector<std::string> events;
    // Counts down by one for each field and cancels on reaching zero: 1 cancels at the first
    // field, while the default of -1 moves away from zero and does not cancel.
    int cancelAtField = -1;

    void parserDidBeginDocument(CSVParser&) override { events.push_back("begin document"); }
    void parserDidEndDocument(CSVParser&) override { events.push_back("end document"); }
    void parserDidBeginLine(CSVParser&, std::uint64_t n) override { events.push_back("begin " + std::to_string(n)); }
    void parserDidEndLine(CSVParser&, std::uint64_t n) override { events.push_back("end " + std::to_string(n)); }
    void parserDidReadField(CSVParser& parser, std::string_view field, std::int64_t index) override {
        // Recorded before the cancel check, so the field that triggers cancelling still appears in
        // the events.
        events.push_back("field " + std::to_string(index) + " " + std::string(field));
        if (--cancelAtField == 0) parser.cancelParsing();
    }
    void parserDidReadComment(CSVParser&, std::string_view comment) override {
        events.push_back("comment " + std::string(comment));
    }
    void parserDidFailWithError(CSVParser&, const NSError& error) override {
        events.push_back("fail " + std::to_string(error.code()));
    }
};

// Parses the text and returns the events in the order they arrived. Only the Comments and Escapes
// bits of the options are passed on; Sanitize and Strip would have no effect here.
std::vector<std::string> eventsOf(const std::string& text, std::uint64_t options, int cancelAtField = -1) {
    auto parser = CSVParser::withCSVString(text);
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->cancelAtField = cancelAtField;
    parser->setDelegate(delegate);
    parser->setRecognizesComments(options & Comments);
    parser->setRecognizesBackslashesAsEscapes(options & Escapes);
    parser->parse();
    return delegate->events;
}

TEST(CSVParser, DelegateHearsRecordsFieldsAndComments) {
    using V = std::vector<std::string>;
    EXPECT_EQ(eventsOf("#one\\\ntwo\na,b\n#last", Comments | Escapes),
              (V{"begin document", "comment one\\\ntwo", "begin 1", "field 0 a", "field 1 b", "end 1", "comment last",
                 "begin 2", "field 0 ", "end 2", "end document"}));
    // The stray quote is noticed only once c has been read: the field and its line are closed
    // first, then the failure arrives, and no end of document follows it.
    EXPECT_EQ(eventsOf("a,b\nc\"", 0),
              (V{"begin document", "begin 1", "field 0 a", "field 1 b", "end 1", "begin 2", "field 0 c", "end 2",
                 "fail 1"}));
    // Cancelling stops every later event but the end of the document.
    EXPECT_EQ(eventsOf("a,b\nc,d", 0, 1), (V{"begin document", "begin 1", "field 0 a", "end document"}));
}

TEST(CSVParser, RejectsDelimitersThatCannotWork) {
    struct Case {
        char16_t delimiter;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {u'\n', "The field delimiter may not be a newline"},
        {u'\u2028', "The field delimiter may not be a newline"},
        {u'"', "The field delimiter may not be a double quote"},
        {u'#', "The field delimiter may not be an octothorpe"},
        {0, "Invalid parameter not satisfying: delimiter"},
    };
    for (const Case& c : cases) {
        try {
            // The delimiter is checked in the constructor, so the exception comes before any
            // parsing.
            CSVParser parser(CSVInputStream::fromMemory("a"), nullptr, c.delimiter);
            ADD_FAILURE() << c.reason;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInternalInconsistencyException);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    EXPECT_THROW(CSVParser(nullptr, nullptr, u','), NSException);

    // Any other character works, also outside ASCII.
    std::string encoding = "UTF-8";
    // The section sign takes two bytes in UTF-8, so this passes only if the delimiter is matched
    // as a decoded character and not as a single byte.
    CSVParser parser(CSVInputStream::fromMemory("a\u00a7b\n"), &encoding, u'\u00a7');
    NSError error;
    EXPECT_EQ(CSVAggregator::collect(parser, 0, &error), (CSVLines{{"a", "b"}, {""}}));
}

}  // namespace

/*
 * Checks the exact text CSVWriter produces: when a field is quoted, how numbers are spelled, how
 * comments and line ends interact, which encodings carry a byte order mark, and how write failures
 * surface. Many tests pass a lambda to written, which runs it on a writer over a memory stream and
 * returns the bytes. Others write a file and give it to Python's csv module, in one case to the
 * project's parser as well. The writer is closed before its output is examined, and the result of
 * closeStream tells whether the writing succeeded.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "reports/csv/CSVWriter.h"
#include "reports/csv/NSArray+CSVAdditions.h"
#include "tests/reports/csv/CSVTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The stream is kept in a variable of its own because the bytes are fetched from it after the
// writer has closed. They are in the requested encoding, so a UTF-16 result holds zero bytes and
// needs an expected string of explicit length.
std::string written(const std::function<void(CSVWriter&)>& body, const std::string& encoding = "UTF-8",
                    char16_t delimiter = u',') {
    auto stream = CSVOutputStream::toMemory();
    CSVWriter writer(stream, encoding, delimiter);
    body(writer);
    EXPECT_TRUE(writer.closeStream());
    return *stream->memoryContents();
}

TEST(CSVWriter, GridWithHeaderAndOneRowIsExactlyTwoLinesWithoutByteOrderMark) {
    const Array lines{Value::array({"Name", "Size"}), Value::array({"disk", 12})};
    EXPECT_EQ(CSVString(lines), "Name,Size\ndisk,12\n");
    // No lines give no text at all, not even a line end.
    EXPECT_EQ(CSVString({}), "");
    // Elements that are not lines are skipped.
    EXPECT_EQ(CSVString({Value("stray"), Value::array({"a"})}), "a\n");
}

TEST(CSVWriter, QuotesOnlyFieldsHoldingBreaksDelimitersOrQuotes) {
    struct Case {
        Value field;
        std::string expected;
    };
    // The empty text and Nil give no bytes here because the line is never finished. A finished
    // line holding just one of them is written as a pair of quotes instead.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"b,c", "\"b,c\""},
        {"x\"y", "\"x\"\"y\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"line\u2028separator", "\"line\u2028separator\""},
        {"next\u0085line", "\"next\u0085line\""},
        {"  blanks  ", "  blanks  "},
        {"caf\u00e9 \u4e2d", "caf\u00e9 \u4e2d"},
        {"", ""},
        {Value(), ""},
        {Value(12.5), "12.5"},
        {Value(-7), "-7"},
        {Value(true), "1"},
    };
    for (const Case& c : cases) {
        const std::string out = written([&](CSVWriter& w) { w.writeField(c.field); });
        EXPECT_EQ(out, c.expected) << c.field.description();
    }
    EXPECT_EQ(written([](CSVWriter& w) { w.writeLineOfFields({"a", "b,c", 5}); }), "a,\"b,c\",5\n");
}

TEST(CSVWriter, ANumberIsTheShortestTextThatReadsBackAsIt) {
    // std::to_chars, which builds the expected text, takes the shorter of plain and exponent
    // notation, and plain on a tie. So 0.001 stays as it is while 0.0001 becomes 1e-04, and 10000
    // stays while 100000 becomes 1e+05. The list has values on both sides of these switches.
    std::vector<double> numbers = {0.1, 0.3, 0.1 + 0.2, 1.0 / 3, 123.45, -0.05, 5.0, 1200.0, 10000.0, 100000.0, 0.001, 0.0001,
                                   1e-5, 1.5e-5, 999999999999999.0, 1e15, 123456789012345.6, 0x1p53, 5e-324, 1.7976931348623157e308,
                                   0.0, -0.0, 1e100, 1e-100, 42.000000000000007};
    // Values as a grid holds them, a few decimals each, and any double at all.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
        // One to 52 random bits, so the integer always fits a double exactly and small values turn
        // up as well as large ones. With 11 bits it is below 2048: 1234 divided by 100 gives
        // 12.34.
        const auto digits = std::int64_t(random() % (std::uint64_t(1) << (1 + random() % 52)));
        numbers.push_back((i % 2 ? -1 : 1) * double(digits) / powers[random() % 11]);
        double any;
        // Random bits taken as a double reach the whole exponent range, subnormals included.
        // Infinities and NaNs are dropped below.
        const std::uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) numbers.push_back(any);
    }
    std::string expected;
    for (double number : numbers) {
        char text[64];
        expected.append(text, std::to_chars(text, text + sizeof text, number).ptr);
        expected += ',';
    }
    // The comma after the last number becomes the line end that finishLine writes.
    expected.back() = '\n';
    const std::string out = written([&](CSVWriter& w) {
        for (double number : numbers) w.writeField(Value(number));
        w.finishLine();
    });
    ASSERT_EQ(out.size(), expected.size());
    // A mismatch reports only false; EXPECT_EQ would print both texts, each with about two hundred
    // thousand numbers.
    EXPECT_TRUE(out == expected);
    // A delimiter that numbers hold quotes them.
    EXPECT_EQ(written([](CSVWriter& w) { w.writeLineOfFields({12.5, 7, "x"}); }, "UTF-8", u'.'), "\"12.5\".7.x\n");
}

TEST(CSVWriter, AFieldIsQuotedWhereverItsBreakQuoteOrDelimiterStands) {
    const std::vector<std::string> quoted = {"\n", "\r", "\v", "\f", "\"", "\u0085", "\u2028", "\u2029"};
    const std::vector<std::string> plain = {"a", " ", "\t", "\u00e9", "\u4e2d", "\u00a0", "\u2027", "#"};
    for (const char16_t delimiter : {u',', u';', u'\t', u'\u00a7'}) {
        std::string delimiterText;
        // Two one-letter fields come out as x, delimiter, y. Dropping the letters leaves the
        // delimiter as encoded: one byte for a comma, two for U+00A7.
        for (const char c : written([](CSVWriter& w) { w.writeField("x"); w.writeField("y"); }, "UTF-8", delimiter))
            if (c != 'x' && c != 'y') delimiterText += c;
        // The piece counts as one character whatever its byte length. Length 5 at position 2 is
        // "kk", the piece, "kk", so the piece stands first, last and everywhere between.
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::vector<std::pair<std::string, bool>> pieces;
                for (const auto& piece : quoted) pieces.emplace_back(piece, true);
                // A tab is plain until it is the delimiter itself.
                for (const auto& piece : plain) pieces.emplace_back(piece, piece == delimiterText);
                pieces.emplace_back(delimiterText, true);
                for (const auto& [piece, needsQuotes] : pieces) {
                    const std::string field = std::string(at, 'k') + piece + std::string(length - at - 1, 'k');
                    const std::string out = written([&](CSVWriter& w) { w.writeField(field); }, "UTF-8", delimiter);
                    // For a field with a quote this is already the full expected text: k"k becomes
                    // "k""k". For others it is the bare field, and the next statement adds the
                    // outer quotes where they are needed.
                    const std::string body = field.find('"') == std::string::npos ? field : "\"" + std::string(at, 'k') + "\"\"" + std::string(length - at - 1, 'k') + "\"";
                    EXPECT_EQ(out, needsQuotes && field.find('"') == std::string::npos ? "\"" + field + "\"" : body)
                        << "length " << length << " at " << at << " delimiter " << int(delimiter);
                }
            }
        }
    }
}

TEST(CSVWriter, ARecordOfOneEmptyFieldIsWrittenAsAnEmptyQuotedTextAndReadBack) {
    // A bare empty line would read back as a record of no fields (Python) or none at all (ours).
    const std::vector<std::vector<Value>> rows = {
        {"Name", "Note"}, {""}, {"a"}, {Value()}, {"", ""}, {"", "b"}, {"\"\""}, {""},
    };
    EXPECT_EQ(CSVString({Value::array({""}), Value::array({"a"})}), "\"\"\na\n");
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/empty-fields.csv";
    {
        auto writer = CSVWriter::forWritingToCSVFile(path);
        for (const auto& row : rows) writer->writeLineOfFields(Array(row.begin(), row.end()));
        ASSERT_TRUE(writer->closeStream());
    }
    // Only a lone empty or Nil field gets the pair of quotes; two empty fields are told apart by
    // their comma. The field of two quotes becomes six: each is doubled, then the outer pair is
    // added.
    EXPECT_EQ(fileContents(path), "Name,Note\n\"\"\na\n\"\"\n,\n,b\n\"\"\"\"\"\"\n\"\"\n");

    const Value python = pythonReadsCSV(path);
    NSError error;
    const auto ours = arrayWithContentsOfCSVFile(path, CSVParserOptionsSanitizesFields, &error);
    ASSERT_TRUE(python.isArray()) << fileContents(path);
    ASSERT_TRUE(ours) << error.description();
    ASSERT_EQ(python.count(), rows.size());
    ASSERT_EQ(ours->size(), rows.size() + 1);  // and the record after the final line end
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(python[r].count(), rows[r].size()) << "Python, row " << r;
        ASSERT_EQ((*ours)[r].size(), rows[r].size()) << "ours, row " << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // CSV has no mark for an absent value, so Nil is expected back as empty text.
            const std::string expected = rows[r][c].isNil() ? "" : rows[r][c].description();
            EXPECT_EQ(python[r][c].asString(), expected) << r << "," << c;
            EXPECT_EQ((*ours)[r][c], expected) << r << "," << c;
        }
    }
}

TEST(CSVWriter, CommentsAndLineEndsFollowTheOpenLine) {
    const std::string out = written([](CSVWriter& w) {
        w.writeField("a");
        w.writeComment("x\ny");
        w.writeField("b");
        w.finishLine();
        w.writeField("c");
        w.writeLineOfFields({"d", "e"});
    });
    // writeComment ends the open line "a" first and puts # before each line of its text, so "b"
    // starts a fresh line. writeLineOfFields likewise ends the line holding "c" before it writes
    // its own.
    EXPECT_EQ(out, "a\n#x\n#y\nb\nc\nd,e\n");
}

TEST(CSVWriter, OtherDelimitersAndEncodingsWriteOneMarkAndQuoteTheDelimiter) {
    EXPECT_EQ(written([](CSVWriter& w) { w.writeLineOfFields({"a;b", "c,d"}); }, "UTF-8", u';'), "\"a;b\";c,d\n");
    const std::string utf16 = written([](CSVWriter& w) { w.writeLineOfFields({"a", "\u00e9"}); }, "UTF-16BE", u';');
    // Big-endian without a mark: four characters of two bytes each. The length is given because
    // the text starts with a zero byte.
    EXPECT_EQ(utf16, std::string("\0a\0;\0\xe9\0\n", 8));
    // An encoding that marks its byte order gets the mark once, at the start (this machine's
    // order: little-endian).
    const std::string marked = written([](CSVWriter& w) { w.writeLineOfFields({"a", "b"}); }, "UTF-16", u',');
    // Two bytes of mark and four characters of two bytes make 10. The literal is split after \xfe
    // because the "a" that follows would otherwise be read as another hex digit.
    EXPECT_EQ(marked, std::string("\xff\xfe" "a\0,\0b\0\n\0", 10));
}

TEST(CSVWriter, WriteFailuresAreReportedNotSwallowed) {
    // /dev/full accepts the open and fails every write with "no space left on device".
    auto full = CSVWriter::forWritingToCSVFile("/dev/full");
    // About 300 KB goes in with no result checked on the way, so the failure has to be remembered
    // until closeStream returns false and streamError gives its code.
    for (int i = 0; i < 20000; ++i) full->writeLineOfFields({"some", "text", i});
    EXPECT_FALSE(full->closeStream());
    ASSERT_TRUE(full->streamError());
    EXPECT_EQ(full->streamError()->code(), ENOSPC);

    TemporaryDirectory folder;
    // A writer comes back even though the folder does not exist, and it accepts a line. The failed
    // open shows at closeStream.
    auto missing = CSVWriter::forWritingToCSVFile(folder.string() + "/no/such/folder/out.csv");
    missing->writeLineOfFields({"a"});
    EXPECT_FALSE(missing->closeStream());
    ASSERT_TRUE(missing->streamError());
    EXPECT_EQ(missing->streamError()->code(), ENOENT);
}

TEST(CSVWriter, PythonReadsBackEveryAwkwardField) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double while
    // writing would change its last digit. The # field must come back as data.
    const std::vector<std::vector<Value>> rows = {
        {"comma,inside", "quote\"inside", "\"quoted\""},
        {"cr\rinside", "lf\ninside", "crlf\r\ninside"},
        {"line\u2028separator", " leading", "trailing ", "  both  "},
        {"", Value(), "after absent"},
        {Value(12), Value(12.5), Value(-0.25), Value(std::int64_t(9007199254740993))},
        {"caf\u00e9", "\u4e2d\u6587", "\U0001F600", "#not a comment"},
    };
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/awkward.csv";
    {
        auto writer = CSVWriter::forWritingToCSVFile(path);
        for (const auto& row : rows) writer->writeLineOfFields(Array(row.begin(), row.end()));
        ASSERT_TRUE(writer->closeStream());
    }
    const Value read = pythonReadsCSV(path);
    ASSERT_TRUE(read.isArray()) << fileContents(path);
    // A line break left unquoted would split a record, which this count catches before rows are
    // compared by index.
    ASSERT_EQ(read.count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(read[r].count(), rows[r].size()) << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string expected = rows[r][c].isNil() ? "" : rows[r][c].description();
            EXPECT_EQ(read[r][c].asString(), expected) << r << "," << c;
        }
    }
}

}  // namespace

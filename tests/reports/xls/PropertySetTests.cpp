// The two property-set streams of a workbook.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CDocSummaryInfo.h"
#include "reports/xls/CSummaryInfo.h"
#include "reports/xls/workbook_t.h"
#include "tests/reports/xls/XlsTestSupport.h"

namespace {

ByteVector SummaryStream(const CSummaryInfo& info) {
    CDataStorage storage;
    info.DumpStream(storage);
    return StreamBytes(storage);
}

ByteVector DocSummaryStream(const CDocSummaryInfo& info) {
    CDataStorage storage;
    info.DumpStream(storage);
    return StreamBytes(storage);
}

// The range from + count must lie within the bytes; nothing here checks it.
ByteVector Slice(const ByteVector& bytes, std::size_t from, std::size_t count) {
    return ByteVector(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

}  // namespace

TEST(PropertySets, SummaryInformationNamesTheApplicationAndTheCreationTime) {
    const ByteVector stream = SummaryStream(CSummaryInfo(0));
    ASSERT_EQ(stream.size(), 4096u);
    // FE FF is the byte order mark, and the last word says that one section follows.
    EXPECT_EQ(HexText(Slice(stream, 0, 28)),
              "FE FF 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00");
    // The section's 16-byte identifier is followed by its offset, 0x30 = 48, where the checks
    // below start.
    EXPECT_EQ(HexText(Slice(stream, 28, 20)), "E0 85 9F F2 F9 4F 68 10 AB 91 08 00 2B 27 B3 D9 30 00 00 00");
    const std::size_t section = 48;
    EXPECT_EQ(Read32(stream, section + 4), 5u);
    const std::uint32_t identifiers[5] = {1, 12, 13, 18, 19};
    // Each value's offset is the previous one plus the bytes it takes: the string takes 20.
    const std::uint32_t offsets[5] = {48, 56, 68, 80, 100};
    // The table of identifier and offset pairs follows the size and count words, so the first
    // value lies at 8 + 5 * 8 = 48. From there the values take 8, 12, 12, 20 and 8 bytes, which
    // ends the section at 108.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Read32(stream, section + 8 + 8 * i), identifiers[i]);
        EXPECT_EQ(Read32(stream, section + 12 + 8 * i), offsets[i]);
    }
    EXPECT_EQ(Read32(stream, section), 108u);
    // The code page is UTF-8 (65001), the encoding the strings are written in.
    EXPECT_EQ(HexText(Slice(stream, section + 48, 8)), "02 00 00 00 E9 FD 00 00");
    // A time of 0 seconds is the file time 116444736000000000.
    EXPECT_EQ(HexText(Slice(stream, section + 56, 12)), "40 00 00 00 00 80 3E D5 DE B1 9D 01");
    // The length 9 counts the terminator. The text is then filled up to 12 bytes, and with type
    // and length that makes 20.
    EXPECT_EQ(HexText(Slice(stream, section + 80, 20)),
              "1E 00 00 00 09 00 00 00 53 74 65 6C 76 61 6E 65 00 00 00 00");
    EXPECT_EQ(HexText(Slice(stream, section + 100, 8)), "03 00 00 00 00 00 00 00");
    // The rest of the 4096 bytes must be zero, not left over from memory.
    for (std::size_t i = section + 108; i < 4096; ++i) ASSERT_EQ(stream[i], 0) << i;
}

TEST(PropertySets, DocumentSummaryInformationHoldsTheCodePage) {
    const ByteVector stream = DocSummaryStream(CDocSummaryInfo());
    ASSERT_EQ(stream.size(), 4096u);
    EXPECT_EQ(HexText(Slice(stream, 28, 16)), "02 D5 CD D5 9C 2E 1B 10 93 97 08 00 2B 2C F9 AE");
    // The section takes 24 bytes: size and count, one pair, and the code page value at offset 16.
    EXPECT_EQ(HexText(Slice(stream, 48, 24)),
              "18 00 00 00 01 00 00 00 01 00 00 00 10 00 00 00 02 00 00 00 E9 FD 00 00");
}

TEST(PropertySets, StringsArePaddedToWholeWords) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "1E 00 00 00 01 00 00 00 00 00 00 00"},
        {"abc", "1E 00 00 00 04 00 00 00 61 62 63 00"},
        {"abcd", "1E 00 00 00 05 00 00 00 61 62 63 64 00 00 00 00"},
    };
    for (const auto& [text, bytes] : cases) {
        // The length word counts the terminator but not the padding: "abc" takes 4 bytes and needs
        // none, "abcd" takes 5 and is filled up to 8.
        CDocSummaryInfo info;
        ASSERT_TRUE(info.SetProperty(2, text));
        const ByteVector stream = DocSummaryStream(info);
        // The second pair starts at 8 + 8 = 16 within the section, with its offset word 4 bytes
        // further on.
        const std::uint32_t offset = Read32(stream, 48 + 20);  // identifier 2 follows identifier 1
        EXPECT_EQ(HexText(Slice(stream, 48 + offset, ByteVector(Hex(bytes)).size())), bytes) << text;
    }
}

TEST(PropertySets, WorkbookPropertyNumbersReachTheirStreams) {
    workbook_t book(0);
    EXPECT_TRUE(book.SetProperty(10, "First title"));
    // Setting a number again replaces its text, so the later title is the one found below.
    EXPECT_TRUE(book.SetProperty(10, "Title"));
    EXPECT_TRUE(book.SetProperty(4, "Company"));
    // The valid numbers are 1 to 10; both neighbours of that range are refused.
    EXPECT_FALSE(book.SetProperty(0, "nothing"));
    EXPECT_FALSE(book.SetProperty(11, "nothing"));
    EXPECT_FALSE(book.SetProperty(1, std::string(5000, 'a')));  // more than the stream holds

    const auto& summary = book.SummaryInfo().PropertySet().Properties();
    EXPECT_EQ(summary.at(2).text, "Title");
    // Number 1 is the author, which is identifier 4 in this stream. The text refused for its
    // length must leave no entry behind.
    EXPECT_EQ(summary.count(4), 0u);
    // The book's own numbers differ from the stream's identifiers: 10 is stored as 2 in the
    // summary, and 4 as 15 in the document summary.
    EXPECT_EQ(book.DocSummaryInfo().PropertySet().Properties().at(15).text, "Company");
}

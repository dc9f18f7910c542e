// Files written by the workbook, opened by independent readers: xlrd (with its log captured,
// which must stay empty), olefile, LibreOffice converting to CSV, flat OpenDocument or xlsx, and
// Gnumeric's ssconvert (whose warnings must stay empty).

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "reports/xls/XlsWorkBook.h"
#include "reports/xls/formula_t.h"
#include "tests/reports/xls/XlsTestSupport.h"
#include "tests/support/IndependentReader.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr std::int64_t CreatedAt = 1700000000;  // 2023-11-14T22:13:20

// Two sheets as the grid export makes them: bold Verdana header, widths, text and numbers.
void BuildTwoSheets(XlsWorkBook& book) {
    XlsFont font = book.font("Verdana");
    // This call is what makes the header bold; the readers are expected to report weight 700.
    font.setBoldStyle(0);
    XlsExtendedFormat header = book.extendedFormat(font);

    XlsWorkSheet grid = book.workSheetWithName("Servers");
    // Widths are in 1/256 of a character, so 2944 is 11.5 characters, 384 is 1.5 and 5120 is 20.
    grid.width(2944, 0);
    grid.width(384, 1);
    grid.width(5120, 2);
    const char* headers[3] = {"Name", "Port", "Comment"};
    for (int c = 0; c < 3; ++c) grid.label(headers[c], 0, static_cast<std::size_t>(c), header);
    for (int r = 1; r <= 30; ++r) {
        grid.label("server-" + std::to_string(r), static_cast<std::size_t>(r), 0);
        grid.number(8000 + r, static_cast<std::size_t>(r), 1);
        // Rows 3, 6 and so on up to 30 get an empty comment, so the readers meet empty labels
        // between filled ones. The other text needs more than 8 bits per character because of the
        // euro sign.
        grid.label(r % 3 ? "caf\xC3\xA9 \xE2\x82\xAC" : "", static_cast<std::size_t>(r), 2);
    }

    XlsWorkSheet totals = book.workSheetWithName("Totals");
    totals.label("Count", 0, 0, header);
    totals.number(30, 1, 0);
    totals.number(2.75, 1, 1);
}

// The answer is a reference, so `read` has to outlive its use.
const Value& Sheet(const Value& read, int index) {
    return read["sheets"][index];
}

}  // namespace

TEST(Readers, XlrdAndOlefileReadTheTwoSheetWorkbookWithoutWarnings) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/two.xls";
    XlsWorkBook book(CreatedAt);
    BuildTwoSheets(book);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    // A file can be readable and still draw warnings, so the log is checked apart from the
    // failure.
    EXPECT_EQ(read["log"].asString(), "");
    ASSERT_EQ(read["sheets"].count(), 2u);
    EXPECT_EQ(Sheet(read, 0)["name"].asString(), "Servers");
    EXPECT_EQ(Sheet(read, 1)["name"].asString(), "Totals");

    const Value& rows = Sheet(read, 0)["rows"];
    // One header row and 30 servers.
    ASSERT_EQ(rows.count(), 31u);
    EXPECT_EQ(rows[0][0].asString(), "Name");
    EXPECT_EQ(rows[0][2].asString(), "Comment");
    EXPECT_EQ(rows[7][0].asString(), "server-7");
    EXPECT_EQ(rows[7][1].asDouble(), 8007.0);
    EXPECT_EQ(rows[7][2].asString(), "caf\xC3\xA9 \xE2\x82\xAC");
    // 30 is a multiple of 3, so this is one of the empty comments.
    EXPECT_EQ(rows[30][2].asString(), "");
    EXPECT_EQ(Sheet(read, 1)["rows"][1][1].asDouble(), 2.75);

    // Each header cell is looked up on its own: all three must lead to the registered font and not
    // to a default one.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Sheet(read, 0)["headerFonts"][c]["name"].asString(), "Verdana");
        EXPECT_EQ(Sheet(read, 0)["headerFonts"][c]["weight"].asInteger(), 700);
    }
    const Value& widths = Sheet(read, 0)["columnWidths"];
    EXPECT_EQ(widths["0"].asInteger(), 2944);
    EXPECT_EQ(widths["1"].asInteger(), 384);
    EXPECT_EQ(widths["2"].asInteger(), 5120);

    // The two property streams have a fixed size, while the workbook stream grows with its content
    // and is only held to whole sectors.
    EXPECT_EQ(read["streams"]["\x05SummaryInformation"].asInteger(), 4096);
    EXPECT_EQ(read["streams"]["\x05" "DocumentSummaryInformation"].asInteger(), 4096);
    EXPECT_EQ(read["streams"]["Workbook"].asInteger() % 512, 0);
    EXPECT_EQ(read["properties"]["creating_application"].asString(), "Stelvane");
    EXPECT_EQ(read["codepage"].asInteger(), 65001);
    EXPECT_EQ(read["docCodepage"].asInteger(), 65001);
    EXPECT_EQ(read["created"].asString(), "2023-11-14T22:13:20");
}

TEST(Readers, LongTextsSurviveWhole) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/long.xls";
    std::string accented;
    // The Cyrillic letter does not fit in 8 bits, so the whole text is stored in 16-bit units. Its
    // 5000 characters take 10,000 bytes and must go on in a second record.
    for (int i = 0; i < 5000; ++i) accented += i % 2 ? "\xC3\xA9" : "\xD0\x96";
    const std::string ascii(10000, 'a');
    // A string header is 3 bytes, two for the length and one for the flags. 8221 + 3 = 8224, the
    // most data a BIFF8 record can hold.
    const std::string edge(8221, 'e');  // fills one record part exactly
    XlsWorkBook book(CreatedAt);
    XlsWorkSheet sheet = book.workSheetWithName("Long");
    sheet.label("short", 0, 0);
    sheet.label(ascii, 1, 0);
    sheet.label(accented, 2, 0);
    sheet.label(edge, 3, 0);
    // A cell holds at most 32767 characters; the rest is cut off without failing the write, as the
    // check below expects.
    sheet.label(std::string(40000, 'z'), 4, 0);
    sheet.label(std::string(255, 'y'), 5, 0);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    EXPECT_EQ(read["log"].asString(), "");
    const Value& rows = Sheet(read, 0)["rows"];
    EXPECT_EQ(rows[0][0].asString(), "short");
    EXPECT_EQ(rows[1][0].asString(), ascii);
    EXPECT_EQ(rows[2][0].asString(), accented);
    EXPECT_EQ(rows[3][0].asString(), edge);
    EXPECT_EQ(rows[4][0].asString(), std::string(32767, 'z'));
    EXPECT_EQ(rows[5][0].asString(), std::string(255, 'y'));
}

TEST(Readers, RowHeightsOnEmptyRowsKeepIndexAndDbcellPositionsRight) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/heights.xls";
    XlsWorkBook book(CreatedAt);
    XlsWorkSheet sheet = book.workSheetWithName("Heights");
    // Labels go to rows 0, 3, ... 57 and heights to rows 1, 4, ... 67. No row gets both, so the
    // rows with a height have no cells, and the last of them lie below the last label.
    for (std::size_t row = 0; row < 60; row += 3) sheet.label("row " + std::to_string(row), row, 0);
    for (std::size_t row = 1; row < 70; row += 3) sheet.height(400, row);
    // An INDEX has 4 bytes for each block of 16 rows. 2500 blocks take 10,000 bytes, more than the
    // 8224 of one record.
    XlsWorkSheet tall = book.workSheetWithName("Tall");
    // 40,000 rows: 2,500 blocks, an INDEX that needs a CONTINUE record.
    for (std::size_t row = 0; row < 40000; ++row) tall.number(static_cast<double>(row), row, 0);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    // The stored positions are checked by a script of their own, since reading the right cells
    // does not prove them right.
    const Value index = RunReader("check_index.py", path);
    ASSERT_FALSE(index["failure"]) << index["failure"].asString();
    ASSERT_EQ(index["sheets"].count(), 2u);
    for (int s = 0; s < 2; ++s) EXPECT_EQ(index["sheets"][s]["problems"].count(), 0u) << *index["sheets"][s].toJSON();
    // 20 rows with labels and 23 with only a height. A row without cells still counts.
    EXPECT_EQ(index["sheets"][0]["rows"].asInteger(), 20 + 23);
    EXPECT_EQ(index["sheets"][1]["blocks"].asInteger(), 2500);

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    EXPECT_EQ(read["log"].asString(), "");
    EXPECT_EQ(Sheet(read, 0)["rowHeights"]["4"].asInteger(), 400);
    // Row 67 lies ten rows below the last label, so its height survives only if the sheet's rows
    // reach past its cells.
    EXPECT_EQ(Sheet(read, 0)["rowHeights"]["67"].asInteger(), 400);
    EXPECT_EQ(Sheet(read, 0)["rows"][57][0].asString(), "row 57");
    EXPECT_EQ(Sheet(read, 1)["rows"].count(), 40000u);
    EXPECT_EQ(Sheet(read, 1)["rows"][39999][0].asDouble(), 39999.0);
}

TEST(Readers, ManyMergedAreasAreAllRead) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/merged.xls";
    XlsWorkBook book(CreatedAt);
    XlsWorkSheet sheet = book.workSheetWithName("Merged");
    // A MERGEDCELLS record has room for (8224 - 2) / 8 = 1027 areas, so 2100 of them need three
    // records.
    for (int i = 0; i < 2100; ++i) {
        sheet.label("m", static_cast<std::size_t>(i), 0);
        // The arguments are column, row, further columns and further rows. With 2 and 0 the area
        // covers columns 0 to 2 of a single row, which reads back as the end column 3.
        sheet.merge(0, i, 2, 0);
    }
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();
    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    EXPECT_EQ(read["log"].asString(), "");
    const Value& merged = Sheet(read, 0)["merged"];
    ASSERT_EQ(merged.count(), 2100u);
    // xlrd gives (first row, last row + 1, first column, last column + 1).
    EXPECT_EQ(*merged[2099].toJSON(), "[2099,2100,0,3]");
}

TEST(Readers, LibreOfficeConvertsTheFirstSheetToTheSameTexts) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/office.xls";
    XlsWorkBook book(CreatedAt);
    BuildTwoSheets(book);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    // The numbers are the filter's options: 44 is the comma between fields, 34 the quote character
    // and 76 UTF-8.
    const ProgramRun run = libreOfficeConverts(path, "csv:Text - txt - csv (StarCalc):44,34,76");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_FALSE(run.output.empty()) << run.errors;
    std::istringstream csv(run.output);
    std::vector<std::string> lines;
    // The newline at the end of the last line does not add an empty one, so the count equals the
    // rows.
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "Name,Port,Comment");
    EXPECT_EQ(lines[1], "server-1,8001,caf\xC3\xA9 \xE2\x82\xAC");
    // Row 3 has an empty comment, and the comma before it must still be there.
    EXPECT_EQ(lines[3], "server-3,8003,");
    EXPECT_EQ(lines[30], "server-30,8030,");
}

namespace {

// What LibreOffice and Gnumeric saw, each checked to have opened the file; Gnumeric's complaints
// must be empty.
Value ReadInOffice(const std::string& path) {
    // Both programs' results go through the same script, so the tests can look up sheets, cells
    // and properties in the same way for either.
    const Value libreOffice = ReadInLibreOffice(path, "fods", "read_office.py");
    const Value gnumeric = ReadInGnumeric(path, "read_office.py");
    // These are EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value. A caller therefore goes on with whatever was read.
    EXPECT_FALSE(libreOffice["failure"]) << "libreoffice: " << libreOffice["failure"].asString();
    EXPECT_FALSE(gnumeric["failure"]) << "gnumeric: " << gnumeric["failure"].asString();
    EXPECT_EQ(gnumeric["complaints"].description(), "");
    return Value::dictionary({{"libreoffice", libreOffice}, {"gnumeric", gnumeric}});
}

// One face is four bytes of UTF-8 but two UTF-16 units, so lengths counted in units are twice
// `count`.
std::string Faces(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    return text;
}

}  // namespace

TEST(Readers, DocumentPropertiesReadBackExactlyInEveryReader) {
    // Property number, text, and the name each reader gives it ("" where it does not show it).
    struct Case {
        std::int32_t number;
        std::string text;
        const char* olefile;
        const char* libreOffice;
        const char* gnumeric;
    };
    // Each number from 1 to 10 appears once. Most texts hold characters beyond ASCII, so a wrong
    // code page shows as a difference, and number 5 replaces the application name that is
    // otherwise written by default.
    const Case cases[] = {
        {10, "Titre \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", "title", "title", "title"},
        {9, "Sujet \xC3\xA9t\xC3\xA9", "subject", "subject", "subject"},
        {1, "Auteur \xC3\x86lfr\xC3\xAD\xC3\xB0", "author", "initial-creator", "creator"},
        {6, "mots cl\xC3\xA9s \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "keywords", "keyword", "keyword"},
        {3, "Commentaire " + Faces(2), "comments", "description", "description"},
        {8, "R\xC3\xA9vision 3", "revision_number", "", "editing-cycles"},
        {5, "Stelvane \xE2\x84\xA2", "creating_application", "", "generator"},
        {2, "Cat\xC3\xA9gorie", "category", "", "gsf:category"},
        {4, "Soci\xC3\xA9t\xC3\xA9", "company", "", "dc:publisher"},
        {7, "Directeur", "manager", "", "gsf:manager"},
    };
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/properties.xls";
    XlsWorkBook book(CreatedAt);
    // Properties are set before the write; a number the book refuses stops the test here and not
    // in a reader.
    for (const Case& c : cases) ASSERT_TRUE(book.property(c.number, c.text)) << c.number;
    book.workSheetWithName("Sheet").label("x", 0, 0);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    const Value office = ReadInOffice(path);
    for (const Case& c : cases) {
        EXPECT_EQ(read["properties"][c.olefile].asString(), c.text) << "olefile " << c.olefile;
        // Only LibreOffice has properties it does not show. The other two are compared for every
        // case.
        if (*c.libreOffice) {
            EXPECT_EQ(office["libreoffice"]["properties"][c.libreOffice].asString(), c.text) << "LibreOffice " << c.libreOffice;
        }
        EXPECT_EQ(office["gnumeric"]["properties"][c.gnumeric].asString(), c.text) << "Gnumeric " << c.gnumeric;
    }
}

TEST(Readers, LongTextsOutsideTheBasicPlaneAreNeverCutInsideACharacter) {
    // Shared strings go on in CONTINUE records, each read on its own: a character outside the
    // basic plane (two UTF-16 units) must not straddle two of them.
    struct Case {
        const char* what;
        std::vector<std::string> texts;
    };
    // The first record has 8224 - 8 - 3 = 8213 bytes for text, which is 4106 whole units. After
    // the "a", 4105 units remain: 2052 faces and a half. Without the "a", 2053 faces fit exactly,
    // but the next record loses a byte to its flags and has room for 4111 units, again an odd
    // number. In the last case 8 + 3 + 8208 = 8219 bytes are used, which leaves 5.
    const Case cases[] = {
        {"the first record ends between the halves of a pair", {"a" + Faces(3000)}},
        {"the second record ends between the halves of a pair", {Faces(6000)}},
        // The first text leaves five bytes in the first record: room for the next text's header
        // and one unit only.
        {"a text's header and first character at a record's end", {std::string(8208, 'x'), Faces(300)}},
    };
    // Every case gets a new workbook, because the cuts fall where they should only if the table of
    // shared strings starts out empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory folder;
        const std::string path = folder.string() + "/faces.xls";
        XlsWorkBook book(CreatedAt);
        XlsWorkSheet sheet = book.workSheetWithName("Faces");
        // The order counts too: the long text has to come first to leave the five bytes for the
        // next one.
        for (std::size_t row = 0; row < c.texts.size(); ++row) sheet.label(c.texts[row], row, 0);
        ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

        const Value read = RunReader("read_xls.py", path);
        // Not fatal, so that the office programs still give their view of a file xlrd cannot read.
        EXPECT_FALSE(read["failure"]) << read["failure"].asString();
        EXPECT_EQ(read["log"].description(), "");
        const Value office = ReadInOffice(path);
        // Texts of thousands of characters: report which differ, not their bytes.
        for (std::size_t row = 0; row < c.texts.size(); ++row) {
            // The office script keys its cells by "row,column", both from 0, unlike the nested
            // rows of the xlrd script.
            const std::string cell = std::to_string(row) + ",0";
            const Value text(c.texts[row]);
            EXPECT_TRUE(Sheet(read, 0)["rows"][row][0] == text) << "xlrd row " << row;
            EXPECT_TRUE(office["libreoffice"]["sheets"][0]["cells"][cell] == text) << "LibreOffice row " << row;
            EXPECT_TRUE(office["gnumeric"]["sheets"][0]["cells"][cell] == text) << "Gnumeric row " << row;
        }
    }
}

TEST(Readers, SheetNamesTheFormatForbidsAreRefusedAndTheOthersReadBackAsGiven) {
    struct Case {
        std::string name;
        std::string refusal;  // the start of lastError(), or "" when the name is taken
    };
    // The order matters: the names that are taken come first, so that the repeated ones at the end
    // have something to collide with. Length counts UTF-16 units, so 15 faces and a letter make 31
    // and pass, while 16 faces make 32 and do not. "C:\\temp" is refused for the colon, the first
    // of its two forbidden characters. Names that differ only in case collide, also for accented
    // letters.
    const Case cases[] = {
        {"Servers", ""},
        {"\xC3\x89t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 " + Faces(1), ""},
        {"Q1 (2024) - it's #1, a.b;c=d+e!", ""},
        {std::string(31, 'l'), ""},
        {Faces(15) + "f", ""},  // 31 UTF-16 units
        {"", "A sheet name cannot be empty."},
        {std::string(32, 'l'), "The sheet name \"" + std::string(32, 'l') + "\" is longer than 31 characters."},
        {Faces(16), "The sheet name \"" + Faces(16) + "\" is longer than 31 characters."},
        {"a[1]", "The sheet name \"a[1]\" holds \"[\""},
        {"b]", "The sheet name \"b]\" holds \"]\""},
        {"c:d", "The sheet name \"c:d\" holds \":\""},
        {"all*", "The sheet name \"all*\" holds \"*\""},
        {"why?", "The sheet name \"why?\" holds \"?\""},
        {"1/2", "The sheet name \"1/2\" holds \"/\""},
        {"C:\\temp", "The sheet name \"C:\\temp\" holds \":\""},
        {"back\\slash", "The sheet name \"back\\slash\" holds \"\\\""},
        {"Servers", "The workbook already has a sheet named \"Servers\"."},
        {"SERVERS", "The workbook already has a sheet named \"SERVERS\"."},
        {"\xC3\xA9T\xC3\x89 \xE4\xB8\xAD\xE6\x96\x87 " + Faces(1), "The workbook already has a sheet named"},
    };
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/names.xls";
    XlsWorkBook book(CreatedAt);
    std::vector<std::string> taken;
    for (const Case& c : cases) {
        // A refused name gives a sheet that tests false, and the reason is in lastError(). The
        // book stays usable for the next name.
        XlsWorkSheet sheet = book.workSheetWithName(c.name);
        if (c.refusal.empty()) {
            ASSERT_TRUE(sheet) << c.name << ": " << book.lastError();
            // The name is also written into the first cell, which ties each sheet's content to its
            // name when it is read back.
            sheet.label(c.name, 0, 0);
            taken.push_back(c.name);
        } else {
            EXPECT_FALSE(sheet) << c.name;
            // rfind from position 0 can only match at the very start, so this tests for a prefix.
            EXPECT_EQ(book.lastError().rfind(c.refusal, 0), 0u) << c.name << ": " << book.lastError();
        }
    }
    // Refused names must leave no sheet behind.
    ASSERT_EQ(book.workSheets().size(), taken.size());
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    EXPECT_EQ(read["log"].asString(), "");
    const Value office = ReadInOffice(path);
    // The counts are checked first because the loop below indexes the sheets by position, in the
    // order they were added.
    for (const char* reader : {"libreoffice", "gnumeric"}) ASSERT_EQ(office[reader]["sheets"].count(), taken.size()) << reader;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const int sheet = static_cast<int>(i);
        EXPECT_EQ(Sheet(read, sheet)["name"].asString(), taken[i]);
        EXPECT_EQ(office["libreoffice"]["sheets"][sheet]["name"].asString(), taken[i]);
        EXPECT_EQ(office["gnumeric"]["sheets"][sheet]["name"].asString(), taken[i]);
        EXPECT_EQ(office["gnumeric"]["sheets"][sheet]["cells"]["0,0"].asString(), taken[i]);
    }
}

TEST(Readers, HyperlinksAndValidationsReadBackInXlrdAndLibreOffice) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/links.xls";
    XlsWorkBook book(CreatedAt);
    XlsWorkSheet sheet = book.workSheetWithName("Links");
    sheet.label("Site", 0, 0);
    // The row comes before the column here. The accented letter has to come back as itself and not
    // percent-encoded.
    ASSERT_TRUE(sheet.hyperlink("https://example.org/caf\xC3\xA9?a=1", 0, 0));
    sheet.label("Mail", 1, 0);
    ASSERT_TRUE(sheet.hyperlink("mailto:ops@example.org", 1, 0));
    sheet.label("Totals", 2, 3);
    // The fourth argument is a place inside the target, kept apart from the address: the readers
    // give it as the location.
    ASSERT_TRUE(sheet.hyperlink("https://example.org/doc", 2, 3, "Totals!B2"));

    XlsValidation kind;
    // One value of options carries the type, the operator, the error style and the flags.
    // DV_EXPLICIT_LIST goes with a formula that holds the choices as text.
    kind.options = DV_TYPE_LIST | DV_EXPLICIT_LIST | DV_ALLOW_BLANK | DV_SHOW_PROMPT | DV_SHOW_ERROR;
    kind.promptTitle = "Kind";
    kind.promptText = "Pick one";
    kind.errorTitle = "Unknown kind";
    kind.errorText = "Pick one from the list \xE2\x80\x94 or leave it empty";
    kind.firstFormula = formula_t::List({u"disk", u"m\u00E9moire", u"cpu"});
    // The arguments are first row, first column, last row and last column, all from 0 and
    // inclusive: 4, 1, 9, 1 is B5:B10.
    ASSERT_TRUE(sheet.validation(kind, 4, 1, 9, 1));
    XlsValidation port;
    // "Between" needs both formulas. The warning style has to be asked for; the rules that name no
    // style read back as "stop".
    port.options = DV_TYPE_WHOLE | DV_OPERATOR_BETWEEN | DV_ERROR_WARNING | DV_SHOW_ERROR;
    port.errorText = "1 to 65535";
    port.firstFormula = formula_t::Integer(1);
    port.secondFormula = formula_t::Number(65535);
    ASSERT_TRUE(sheet.validation(port, 4, 2, 9, 2));
    XlsValidation ratio;
    // No flag is set here, so this rule shows that blanks, prompt and error message all stay off
    // unless asked for.
    ratio.options = DV_TYPE_DECIMAL | DV_OPERATOR_LESS_OR_EQUAL;
    ratio.firstFormula = formula_t::Number(0.5);
    ASSERT_TRUE(sheet.validation(ratio, 0, 5, 99, 5));
    book.workSheetWithName("Totals").number(3, 1, 1);
    ASSERT_EQ(book.writeFile(path), 0) << book.lastError();

    const Value read = RunReader("read_xls.py", path);
    ASSERT_FALSE(read["failure"]) << read["failure"].asString();
    EXPECT_EQ(read["log"].asString(), "");
    // The whole list is compared as text, so an extra link, another order or a location where none
    // was given also fails.
    EXPECT_EQ(*Sheet(read, 0)["hyperlinks"].toJSON(),
              R"([{"rows":[0,0],"cols":[0,0],"type":"url","url":"https://example.org/café?a=1","location":null},)"
              R"({"rows":[1,1],"cols":[0,0],"type":"url","url":"mailto:ops@example.org","location":null},)"
              R"({"rows":[2,2],"cols":[3,3],"type":"url","url":"https://example.org/doc","location":"Totals!B2"}])");
    // The link must not take the place of the cell's own text.
    EXPECT_EQ(Sheet(read, 0)["rows"][2][3].asString(), "Totals");
    EXPECT_EQ(Sheet(read, 1)["rows"][1][1].asDouble(), 3.0);

    // Converted to xlsx this time, so the rules can be compared by the attribute names of that
    // format.
    const Value office = ReadInLibreOffice(path, "xlsx", "read_xlsx.py");
    ASSERT_FALSE(office["failure"]) << office["failure"].asString();
    const Value& links = office["sheets"][0]["hyperlinks"];
    ASSERT_EQ(links.count(), 3u) << *office.toJSON();
    EXPECT_EQ(links[0]["target"].asString(), "https://example.org/caf\xC3\xA9?a=1");
    EXPECT_EQ(links[2]["ref"].asString(), "D3");
    EXPECT_EQ(links[2]["location"].asString(), "Totals!B2");
    const Value& rules = office["sheets"][0]["validations"];
    ASSERT_EQ(rules.count(), 3u) << *office.toJSON();
    // One line for each attribute, with the expected value of the three rules in the order they
    // were added. A null means the value is not compared. The list rule reads back as "between"
    // although no operator was given for it.
    const struct {
        const char* key;
        const char* expected[3];
    } fields[] = {
        {"sqref", {"B5:B10", "C5:C10", "F1:F100"}},
        {"type", {"list", "whole", "decimal"}},
        {"operator", {"between", "between", "lessThanOrEqual"}},
        {"formula1", {"\"disk,m\xC3\xA9moire,cpu\"", "1", "0.5"}},
        {"errorStyle", {"stop", "warning", "stop"}},
        {"allowBlank", {"true", "false", "false"}},
        {"showInputMessage", {"true", "false", "false"}},
        {"showErrorMessage", {"true", "true", "false"}},
        {"promptTitle", {"Kind", nullptr, nullptr}},
        {"prompt", {"Pick one", nullptr, nullptr}},
        {"errorTitle", {"Unknown kind", nullptr, nullptr}},
        {"error", {"Pick one from the list \xE2\x80\x94 or leave it empty", "1 to 65535", nullptr}},
    };
    for (const auto& field : fields) {
        for (int r = 0; r < 3; ++r) {
            if (field.expected[r]) {
                EXPECT_EQ(rules[r][field.key].asString(), field.expected[r]) << field.key << " " << r;
            }
        }
    }
    // Only the port rule has a second formula, so it is checked outside the table. It was given as
    // a Number and must still read back without decimals.
    EXPECT_EQ(rules[1]["formula2"].asString(), "65535");
}

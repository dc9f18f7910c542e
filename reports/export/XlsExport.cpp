/*
 * Builds a workbook in memory from a report snapshot. toExcelData() checks the size, names the
 * sheet, sets the widths, writes the header and the cells, and serializes the book last. Along the
 * way it counts the texts the sheet cannot hold unchanged, and alteredCellsMessage() words those
 * counts for the user.
 */
#include "reports/export/XlsExport.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/Strings.h"
#include "platform/foundation/UTF16.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/xls/XlsWorkBook.h"

namespace {

constexpr std::size_t maximumSheetNameLength = 31;

// Whether the sheet keeps the text whole: it takes at most maximumCellLength UTF-16 units.
bool isCut(const std::string& text) {
    // Every unit takes at least one byte.
    return text.size() > XlsExport::maximumCellLength && utf16Length(text) > XlsExport::maximumCellLength;
}

// Whether the sheet shows the text otherwise than it is: a U+0000 is written as U+FFFD.
bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

std::optional<NSError> XlsExport::refusal(std::uint64_t rowCount, std::size_t columnCount) {
    // Exactly 65,535 rows still pass, since the header takes one more. Rows are tested first, so a
    // grid too large both ways is refused for its rows.
    if (rowCount > maximumRows)
        return NSError::withDescription(errorDomain, TooLarge,
                                        LocalizedStrings::getMessageWithFormat(
                                            "This grid has %@ rows; a spreadsheet holds 65,535. Save it as CSV.", {rowCount}));
    if (columnCount > maximumColumns)
        return NSError::withDescription(errorDomain, TooLarge,
                                        LocalizedStrings::getMessageWithFormat(
                                            "This grid has %@ columns; a spreadsheet holds 256. Save it as CSV.", {columnCount}));
    return std::nullopt;
}

std::string XlsExport::alteredCellsMessage(const AlteredCells& altered) {
    std::string message;
    if (altered.cut == 1)
        message = LocalizedStrings::getLocalizedString("A cell was cut to 32,767 characters; CSV keeps it whole.");
    else if (altered.cut > 1)
        message = LocalizedStrings::getMessageWithFormat("%@ cells were cut to 32,767 characters; CSV keeps them whole.", {altered.cut});
    if (altered.withNul > 0) {
        // The line break goes in only between two messages; with both counts zero the result is
        // empty.
        if (!message.empty()) message += "\n";
        message += altered.withNul == 1
                       ? LocalizedStrings::getLocalizedString(
                             "A cell held NUL characters, which the spreadsheet shows as \"�\"; CSV keeps them.")
                       : LocalizedStrings::getMessageWithFormat(
                             "%@ cells held NUL characters, which the spreadsheet shows as \"�\"; CSV keeps them.",
                             {altered.withNul});
    }
    return message;
}

std::string XlsExport::sheetName(const std::string& title) {
    std::u16string name = utf16FromUTF8(title);
    for (char16_t& unit : name) {
        if (unit < 0x20 || std::u16string_view(u":\\/?*[]").find(unit) != std::u16string_view::npos) unit = u'_';
    }
    if (name.size() > maximumSheetNameLength) {
        // The last unit kept is at index 30; if it is the first half of a pair, the name ends at
        // 30 units instead of 31.
        std::size_t length = maximumSheetNameLength;
        // Not between the halves of a pair.
        if (name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF) --length;
        name.resize(length);
    }
    // Done after the cut, which can leave an apostrophe at the end that was inside the title
    // before.
    if (!name.empty() && name.front() == u'\'') name.front() = u'_';
    if (!name.empty() && name.back() == u'\'') name.back() = u'_';
    return name.empty() ? "Sheet1" : utf8FromUTF16(name);
}

std::uint16_t XlsExport::columnWidth(float points) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 just as a negative
    // width does.
    if (!(points >= 0)) return 0;
    // The limit works out at 2550 points. Testing it before the conversion keeps the result within
    // 16 bits: 2549 points give 65254.
    if (points >= float(maximumColumnWidth) * 10 / 256) return maximumColumnWidth;
    // Both steps round down: 64.9 points become 64, then 16384 / 10 = 1638.
    return std::uint16_t(std::int32_t(points) * 256 / 10);
}

std::optional<Bytes> XlsExport::toExcelData(const ReportSnapshot& report, NSError* error, AlteredCells* alteredCells) {
    auto fail = [&](NSError reason) -> std::optional<Bytes> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Cleared at the start and filled only on success, so a failed export leaves the caller zero
    // counts.
    if (alteredCells) *alteredCells = {};
    if (auto tooLarge = refusal(report.rowCount(), report.columnCount())) return fail(*tooLarge);

    XlsWorkBook book;
    XlsWorkSheet sheet = book.workSheetWithName(sheetName(report.title()));
    const std::size_t columns = report.columnCount();
    for (std::size_t column = 0; column < columns; ++column) sheet.width(columnWidth(report.columnWidths()[column]), column);
    XlsFont font = book.font("Verdana");
    font.setBoldStyle(0);
    const XlsExtendedFormat headerFormat = book.extendedFormat(font);

    AlteredCells altered;
    auto count = [&altered](const std::string& text) {
        // Each test adds 0 or 1, so a text both too long and holding a NUL counts once under each
        // kind. Header texts are counted too.
        altered.cut += isCut(text);
        altered.withNul += hasNul(text);
    };
    std::size_t column = 0;
    for (const auto& [key, header] : report.columns()) {
        const std::string text = Strings::getString(header);
        count(text);
        sheet.label(text, 0, column++, headerFormat);
    }
    // Owns the display text of a value that is not a string while `text` refers to it.
    std::string scratch;
    for (std::uint64_t row = 0; row < report.rowCount(); ++row) {
        for (column = 0; column < columns; ++column) {
            const Value& value = report.value(row, column);
            // Display text; a string is its own, without a copy.
            const std::string& text = value.isString() ? value.asString() : (scratch = Strings::getString(value));
            count(text);
            // Row 0 holds the header, so report row 0 goes to sheet row 1 and the last possible
            // one to 65,535.
            sheet.label(text, std::size_t(row + 1), column);
        }
    }

    std::optional<Bytes> bytes(std::in_place);
    // Any code but 0 is a failure, passed on with the book's own text under the writer's domain,
    // apart from the size refusals.
    if (const std::int32_t code = book.writeData(*bytes); code != 0)
        return fail(NSError::withDescription(writerErrorDomain, code, book.lastError()));
    if (alteredCells) *alteredCells = altered;
    return bytes;
}

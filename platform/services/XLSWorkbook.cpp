/*
 * Turns a .xls file into tables of display texts, and those into one HTML page. The bytes are
 * checked and copied to memory, FreeXL opens that copy, and the sheets are pulled from it cell by
 * cell. One allowance of cells is spent across the sheets in order, while each sheet also keeps
 * its full size. The page is built from the kept texts alone, comparing the two to tell what was
 * left out, so it needs neither the file nor the reader any more.
 */
#include "platform/services/XLSWorkbook.h"

#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/foundation/UTF16.h"
#include "platform/foundation/UTF8.h"
#include "platform/services/XLSWorkbookStream.h"
#include "platform/web/HTMLDocument.h"

namespace {

// The reader's handle, closed however reading ends.
class ReaderHandle {
public:
    ReaderHandle() = default;
    ~ReaderHandle() {
        if (handle_) freexl_close(handle_);
    }
    // A copied handle would be closed twice.
    ReaderHandle(const ReaderHandle&) = delete;
    ReaderHandle& operator=(const ReaderHandle&) = delete;

    // freexl_open stores the handle through this pointer; a second open into the same object would
    // lose the first handle unclosed.
    const void** out() { return &handle_; }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

std::string readerError(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "not enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return "not a compound document";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "no workbook in the document";
    case FREEXL_CRAFTED_FILE: return "the file is malformed on purpose";
    default: return "damaged (reader error " + std::to_string(code) + ")";
    }
}

// The file's bytes, checked and mended (see XLSWorkbookStream.h), in a file of memory the
// reader opens by name: what it reads is what was checked, whatever happens to the file
// meanwhile. The descriptor is closed with it.
class CheckedCopy {
public:
    // A failure on the way leaves the descriptor at -1 and a reason in why_, which is how path()
    // and read() tell it from success.
    explicit CheckedCopy(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            why_ = "the file cannot be opened";
            return;
        }
        Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // prepare also edits the bytes, so it has to run before they are written to the copy.
        if (!XLSWorkbookStream::prepare(bytes, &why_)) return;
        descriptor_ = memfd_create("preview.xls", MFD_CLOEXEC);
        std::size_t written = 0;
        while (descriptor_ >= 0 && written < bytes.size()) {
            // write may take fewer bytes than asked: of 10,000 it may accept 4,096, and the next
            // round goes on from there. An interrupting signal repeats the round; zero bytes count
            // as failure, so the loop cannot spin without progress.
            const ssize_t n = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(descriptor_);
                // Keeps the destructor from closing the number again, and leads to the reason set
                // after the loop.
                descriptor_ = -1;
                break;
            }
            written += std::size_t(n);
        }
        if (descriptor_ < 0) why_ = "no memory for a copy of the file";
    }
    ~CheckedCopy() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    CheckedCopy(const CheckedCopy&) = delete;
    CheckedCopy& operator=(const CheckedCopy&) = delete;

    // The copy's name; none when the check failed (why() says why).
    std::optional<std::string> path() const {
        // Opening this name gives the reader a file position of its own at the start, so it does
        // not matter that the writes left theirs at the end. The name works only while this object
        // lives.
        if (descriptor_ < 0) return std::nullopt;
        return "/proc/self/fd/" + std::to_string(descriptor_);
    }
    const std::string& why() const { return why_; }

private:
    int descriptor_ = -1;
    std::string why_;
};

// Text the reader hands over is UTF-8 as it converted it; a file may still carry bytes that
// are not, which become U+FFFD.
std::string wellFormed(const char* text) {
    if (!text) return {};
    std::string value(text);
    return isValidUTF8(value) ? value : utf8FromUTF16(utf16FromUTF8(value));
}

// 65536 -> "65,536".
std::string grouped(std::size_t count) {
    std::string digits = std::to_string(count);
    // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits or fewer start at 0 or below and get none.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

std::string XLSWorkbook::numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // The longest result, a sign, 15 digits, a point and an exponent such as e-308, takes 22
    // characters and fits. Stopping at 15 digits hides binary rounding: 0.1 + 0.2 gives 0.3. From
    // 1e15 on, %g changes to an exponent: 1e+15.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::optional<XLSWorkbook> XLSWorkbook::read(const std::string& path, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<XLSWorkbook> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Declared before the reader's handle and so destroyed after it: the reader is closed before
    // the descriptor behind its file name goes away.
    const CheckedCopy copy(path);
    if (!copy.path()) return fail(copy.why());
    ReaderHandle handle;
    if (const int code = freexl_open(copy.path()->c_str(), handle.out()); code != FREEXL_OK) return fail(readerError(code));
    // The reader answers some files it cannot read with success and no workbook.
    if (!handle.get()) return fail(readerError(FREEXL_CFBF_READ_ERROR));

    unsigned int value = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED)
        return fail("locked with a password");
    unsigned int sheetCount = 0;
    if (const int code = freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount); code != FREEXL_OK)
        return fail(readerError(code));
    if (sheetCount == 0) return fail("no sheets");

    XLSWorkbook book;
    std::size_t cellsLeft = maximumShownCells;
    // The reader numbers sheets with 16 bits.
    sheetCount = std::min(sheetCount, 65535u);
    for (unsigned short index = 0; index < sheetCount; ++index) {
        Sheet sheet;
        const char* name = nullptr;
        // A name that cannot be read leaves the heading empty; the failures after it end the whole
        // read.
        if (freexl_get_worksheet_name(handle.get(), index, &name) == FREEXL_OK) sheet.name = wellFormed(name);
        // The dimensions and cell values asked for below are those of the sheet selected here.
        if (const int code = freexl_select_active_worksheet(handle.get(), index); code != FREEXL_OK) return fail(readerError(code));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (const int code = freexl_worksheet_dimensions(handle.get(), &rows, &columns); code != FREEXL_OK)
            return fail(readerError(code));
        sheet.rowCount = rows;
        sheet.columnCount = columns;
        // What is left of the page's cells: whole rows while they fit, else part of one.
        const unsigned short shownColumns = (unsigned short)std::min<std::size_t>(columns, cellsLeft);
        // With 10,000 cells left, a sheet of 4,000 rows and 3 columns gets 3,333 rows, or 9,999
        // cells. The next sheet of 3 columns then gets 1 column and 1 row, and sheets after it get
        // nothing; the test for 0 keeps them from dividing by zero.
        const unsigned int shownRows =
            shownColumns == 0 ? 0 : unsigned(std::min<std::size_t>(rows, cellsLeft / shownColumns));
        cellsLeft -= std::size_t(shownRows) * shownColumns;
        sheet.rows.assign(shownRows, std::vector<Cell>(shownColumns));
        for (unsigned int row = 0; row < shownRows; ++row) {
            for (unsigned short column = 0; column < shownColumns; ++column) {
                FreeXL_CellValue cell;
                if (const int code = freexl_get_cell_value(handle.get(), row, column, &cell); code != FREEXL_OK)
                    return fail(readerError(code));
                Cell& shown = sheet.rows[row][column];
                switch (cell.type) {
                case FREEXL_CELL_INT: shown = {std::to_string(cell.value.int_value), true}; break;
                case FREEXL_CELL_DOUBLE: shown = {numberText(cell.value.double_value), true}; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: shown = {wellFormed(cell.value.text_value), false}; break;
                // Dates and times come as the reader writes them ("2024-03-01 12:30:00").
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: shown = {wellFormed(cell.value.text_value), true}; break;
                // Other kinds, such as an empty cell, keep the empty text the row was filled with.
                default: break;
                }
            }
        }
        // The reader gives a sheet without cells one empty cell.
        const bool blank = std::all_of(sheet.rows.begin(), sheet.rows.end(), [](const std::vector<Cell>& row) {
            return std::all_of(row.begin(), row.end(), [](const Cell& cell) { return cell.text.empty(); });
        });
        // Finding no text counts only when the whole sheet was read: a sheet reached with no cells
        // left also passes the test above, but has to keep its size for the note on the page.
        if (blank && sheet.isWhole()) {
            sheet.rows.clear();
            sheet.rowCount = sheet.columnCount = 0;
        }
        book.sheets_.push_back(std::move(sheet));
    }
    return book;
}

std::string XLSWorkbook::pageHTML(const std::string& title) const {
    std::string page =
        "<html><head><title>" + HTMLDocument::escaped(title) +
        "</title><style>"
        "body{margin:8px;font-size:14px}"
        "h2{font-size:16px;margin:16px 0 6px 0}"
        "table{border-collapse:collapse}"
        "td{border:1px solid #c0c0c0;padding:2px 6px;min-height:17px;white-space:pre-wrap;vertical-align:top}"
        "td.n{text-align:right}"
        "p.left{color:#707070;margin:4px 0}"
        "</style></head><body>";
    for (const Sheet& sheet : sheets_) {
        page += "<h2>" + HTMLDocument::escaped(sheet.name) + "</h2>";
        // Having no rows is not enough to be called empty: a sheet reached after the allowance ran
        // out has none either, and gets the "Not shown" note below.
        if (sheet.rows.empty() && sheet.isWhole()) {
            page += "<p class=\"left\">This sheet is empty.</p>";
            continue;
        }
        if (!sheet.rows.empty()) page += "<table>";
        for (const auto& row : sheet.rows) {
            page += "<tr>";
            for (const Cell& cell : row) {
                page += cell.isNumber ? "<td class=\"n\">" : "<td>";
                page += HTMLDocument::escaped(cell.text);
                page += "</td>";
            }
            page += "</tr>";
        }
        if (!sheet.rows.empty()) page += "</table>";
        if (sheet.isWhole()) continue;
        page += "<p class=\"left\">";
        if (sheet.rows.empty()) {
            page += "Not shown";
        } else {
            page += "Showing " + grouped(sheet.rows.size()) + " of " + grouped(sheet.rowCount) + " rows";
            // Columns are cut only when fewer cells were left than one row needs. Rows exist in
            // this branch, so front() does too, and its width is that of every row.
            if (const std::size_t shownColumns = sheet.rows.front().size(); shownColumns < sheet.columnCount)
                page += " and " + grouped(shownColumns) + " of " + grouped(sheet.columnCount) + " columns";
        }
        page += ": the preview shows " + grouped(maximumShownCells) + " cells at most.</p>";
    }
    return page + "</body></html>";
}

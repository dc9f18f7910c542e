#pragma once

// A spreadsheet workbook (BIFF8 records in a compound document), built in one go: add sheets,
// fonts, formats, formats of cells and cells, then writeFile. The sheets, cells, fonts and
// formats handed out belong to the workbook and are valid while it lives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/xls/XlsExtendedFormat.h"
#include "reports/xls/XlsFont.h"
#include "reports/xls/XlsFormat.h"
#include "reports/xls/XlsWorkSheet.h"

class workbook_t;

class XlsWorkBook {
public:
    // The property streams carry the time the workbook was made.
    XlsWorkBook();
    // createdAt: seconds since 1970.
    explicit XlsWorkBook(std::int64_t createdAt);
    ~XlsWorkBook();
    XlsWorkBook(const XlsWorkBook&) = delete;
    XlsWorkBook& operator=(const XlsWorkBook&) = delete;

    workbook_t* book() const { return aBook.get(); }

    // An empty XlsWorkSheet, with lastError() saying why, for a name spreadsheet programs refuse:
    // empty, longer than 31 characters, holding any of []:*?/\ or the name of another sheet
    // (in any case).
    XlsWorkSheet workSheetWithName(const std::string& name);
    std::optional<XlsWorkSheet> workSheetByOffset(std::uint64_t position) const;
    const std::vector<XlsWorkSheet>& workSheets() const { return workSheets_; }

    // A new font ("Verdana" defaults, that name); empty when the name is not ASCII.
    XlsFont font(const std::string& name);
    XlsFormat format(const std::string& text);
    XlsExtendedFormat extendedFormat();
    XlsExtendedFormat extendedFormat(const XlsFont& font);

    // Document properties 1 to 10: author, category, comments, company, application, keywords,
    // manager, revision, subject, title. False for other numbers or a text too long to store.
    bool property(std::int32_t number, const std::string& value);
    void windPosition(std::uint32_t x, std::uint32_t y);
    void windSize(std::uint32_t width, std::uint32_t height);
    void firstTab(std::uint32_t sheet);
    // Values above 1000 become 1000.
    void tabBarWidth(std::uint32_t ratio);

    // 0 on success; -100 without sheets; -1 when the file cannot be opened or written; -102 when
    // cells were refused; -103 when a hyperlink or validation was; -101 when a consistency check
    // failed; -4 without memory. lastError() says why.
    std::int32_t writeFile(const std::string& path);
    // The same document into `bytes`, replacing what they held; the codes of writeFile (but
    // -1), and `bytes` left empty on failure.
    std::int32_t writeData(std::vector<std::uint8_t>& bytes);
    const std::string& lastError() const;

private:
    std::unique_ptr<workbook_t> aBook;
    std::vector<XlsWorkSheet> workSheets_;
};

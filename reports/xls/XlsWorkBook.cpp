/*
 * Owns the workbook_t and passes it what callers add, converting sheet names and number format
 * texts from UTF-8 to UTF-16 on the way. What it hands out are thin handles around pointers from
 * the workbook_t, so they must not outlive this object. Sheets are also kept in workSheets_, in
 * the order they were added. writeFile and writeData return the workbook's own result codes
 * unchanged.
 */
#include "reports/xls/XlsWorkBook.h"

#include <chrono>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/workbook_t.h"

namespace {

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

XlsWorkBook::XlsWorkBook() : XlsWorkBook(secondsNow()) {}

XlsWorkBook::XlsWorkBook(std::int64_t createdAt) : aBook(std::make_unique<workbook_t>(createdAt)) {
    // Room for three sheets without reallocation; it is no limit, and the list grows beyond it.
    workSheets_.reserve(3);
}

// Defined here, where workbook_t is a complete type: the unique_ptr can't delete it from the
// header, which only declares it.
XlsWorkBook::~XlsWorkBook() = default;

XlsWorkSheet XlsWorkBook::workSheetWithName(const std::string& name) {
    sheetrec_t* sheet = aBook->AddSheet(Utf16FromUtf8(name));
    // A refused name adds nothing to workSheets_, so offsets count accepted sheets only: after
    // "A", a refused name and "B", offset 1 is "B".
    if (!sheet) return XlsWorkSheet();
    workSheets_.emplace_back(sheet);
    return workSheets_.back();
}

std::optional<XlsWorkSheet> XlsWorkBook::workSheetByOffset(std::uint64_t position) const {
    if (position >= workSheets_.size()) return std::nullopt;
    return workSheets_[position];
}

XlsFont XlsWorkBook::font(const std::string& name) {
    fontdef_t* font = aBook->AddFont(name);
    // Sets the message here, since a refused name leaves no font whose owner could be reached
    // through the handle.
    if (!font) aBook->GlobalRecords().SetLastError("A font name must be ASCII text of at most 255 characters.");
    return XlsFont(font);
}

XlsFormat XlsWorkBook::format(const std::string& text) {
    return XlsFormat(aBook->AddFormat(Utf16FromUtf8(text)));
}

XlsExtendedFormat XlsWorkBook::extendedFormat() {
    // The null font means that the caller chose none; the other overload passes null as well when
    // its font handle is empty.
    return XlsExtendedFormat(aBook->AddXFormat(nullptr));
}

XlsExtendedFormat XlsWorkBook::extendedFormat(const XlsFont& font) {
    return XlsExtendedFormat(aBook->AddXFormat(font.font()));
}

bool XlsWorkBook::property(std::int32_t number, const std::string& value) {
    return aBook->SetProperty(number, value);
}

void XlsWorkBook::windPosition(std::uint32_t x, std::uint32_t y) {
    aBook->SetWindowPosition(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}

void XlsWorkBook::windSize(std::uint32_t width, std::uint32_t height) {
    aBook->SetWindowSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
}

void XlsWorkBook::firstTab(std::uint32_t sheet) {
    aBook->SetFirstTab(static_cast<std::uint16_t>(sheet));
}

void XlsWorkBook::tabBarWidth(std::uint32_t ratio) {
    aBook->SetTabBarWidth(static_cast<std::uint16_t>(ratio));
}

std::int32_t XlsWorkBook::writeFile(const std::string& path) {
    return aBook->Dump(path);
}

std::int32_t XlsWorkBook::writeData(std::vector<std::uint8_t>& bytes) {
    return aBook->DumpToMemory(bytes);
}

const std::string& XlsWorkBook::lastError() const {
    return aBook->LastError();
}

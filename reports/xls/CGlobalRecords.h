#pragma once

// The part of a workbook that is not a sheet: fonts, number formats, XFs, built-in styles,
// palette, window settings, sheet entries and the shared-string list. It registers what the
// interface adds and, at dump time, hands out the records of the globals substream one at a
// time in their fixed order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/xls/BiffTypes.h"

class CDataStorage;
class CRecord;
class extformat_t;
class fontdef_t;
class labelcell_t;
class numformat_t;

class CGlobalRecords {
public:
    CGlobalRecords();
    ~CGlobalRecords();
    CGlobalRecords(const CGlobalRecords&) = delete;
    CGlobalRecords& operator=(const CGlobalRecords&) = delete;

    // Registration hands out the next index and keeps the object.
    fontdef_t* RegisterFont(std::unique_ptr<fontdef_t> font);
    numformat_t* RegisterFormat(std::unique_ptr<numformat_t> format);
    extformat_t* RegisterXF(std::unique_ptr<extformat_t> xf);

    fontdef_t* DefaultFont() const;
    extformat_t* DefaultCellXF() const { return defaultCellXF_; }

    // Called right after making and registering xf: an equal earlier user XF replaces it (xf is
    // deleted and its index given back); otherwise xf itself.
    extformat_t* FindEqualXF(extformat_t* xf);
    // Deletes xf, which must be the newest user XF, and gives its index back.
    void DropNewestXF(extformat_t* xf);

    void AddSharedLabel(labelcell_t* label);
    void RemoveSharedLabel(const labelcell_t* label);
    // The label's position in the shared-string table.
    std::uint32_t GetLabelSSTIndex(const labelcell_t* label) const;
    // Forgets every shared label at once (the workbook's teardown).
    void ClearSharedLabels();
    const std::vector<labelcell_t*>& SharedLabels() const { return sharedLabels_; }

    void AddSheetEntry(std::uint32_t streamPosition, std::uint16_t attributes, str16 name);
    sheetentry_t& SheetEntryAt(std::size_t position) { return sheetEntries_.at(position); }
    const sheetentry_t& SheetEntryAt(std::size_t position) const { return sheetEntries_.at(position); }
    std::size_t SheetEntryCount() const { return sheetEntries_.size(); }

    windowsettings_t& WindowSettings() { return window_; }
    const windowsettings_t& WindowSettings() const { return window_; }

    // The next record of the globals substream, or none at its end (the next call starts over).
    CRecord* NextGlobalRecord(CDataStorage& storage);
    std::size_t EstimateRecordCount() const;
    // Back to the start of the substream; forgets the records of the last dump.
    void ResetDump();

    std::uint16_t NextFontIndex() const { return nextFont_; }
    std::uint16_t NextFormatIndex() const { return nextFormat_; }
    std::uint16_t NextXFIndex() const { return nextXF_; }
    const std::vector<std::unique_ptr<extformat_t>>& UserXFs() const { return userXFs_; }
    const std::vector<std::unique_ptr<extformat_t>>& DefaultXFs() const { return defaultXFs_; }
    const std::vector<std::unique_ptr<fontdef_t>>& UserFonts() const { return userFonts_; }

    // The first failure a caller should hear about (refused cells, failed checks); empty when none.
    const std::string& LastError() const { return lastError_; }
    void SetLastError(std::string message) { lastError_ = std::move(message); }
    // Set when data was refused; a dump then fails with this code instead of writing less.
    std::int32_t PendingError() const { return pendingError_; }
    const std::string& PendingMessage() const { return pendingMessage_; }
    void SetPendingError(std::int32_t code, std::string message);

private:
    enum class DumpState {
        Bof, CodePage, Window1, DateMode, DefaultFonts, UserFonts, Formats, DefaultXFs, UserXFs, Styles, Palette,
        BoundSheets, Supbook, ExternSheet, SST, Eof, Done
    };

    std::vector<std::unique_ptr<fontdef_t>> userFonts_;
    std::vector<std::unique_ptr<fontdef_t>> defaultFonts_;
    std::vector<std::unique_ptr<numformat_t>> userFormats_;
    std::vector<std::unique_ptr<extformat_t>> userXFs_;
    std::vector<std::unique_ptr<extformat_t>> defaultXFs_;
    std::vector<styleentry_t> styles_;
    std::vector<sheetentry_t> sheetEntries_;
    std::vector<labelcell_t*> sharedLabels_;
    mutable std::unordered_map<const labelcell_t*, std::uint32_t> sstIndex_;
    mutable bool sstIndexValid_ = false;
    windowsettings_t window_;
    extformat_t* defaultCellXF_ = nullptr;

    DumpState state_ = DumpState::Bof;
    std::size_t cursor_ = 0;

    std::uint16_t nextFont_ = 0;
    std::uint16_t nextFormat_ = 0;
    std::uint16_t nextXF_ = 0;

    std::string lastError_;
    std::int32_t pendingError_ = NO_ERRORS;
    std::string pendingMessage_;
};

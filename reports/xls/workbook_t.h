#pragma once

// The spreadsheet writer's top object: global records, sheets and the two property sets. Dump
// pulls the records of the globals and of every sheet one at a time (NextRecord), cuts records
// longer than a record holds into CONTINUE records, writes each sheet's stream position into
// its BOUNDSHEET, and lays the three streams out in a compound document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/xls/BiffTypes.h"
#include "reports/xls/CDocSummaryInfo.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CSummaryInfo.h"

class CDataStorage;
class CRecord;
class CUnit;
class extformat_t;
class fontdef_t;
class numformat_t;
class sheetrec_t;

class workbook_t {
public:
    enum DumpState : std::int32_t { DUMP_INIT = 0, DUMP_GLOBALS = 1, DUMP_SHEETS = 2, DUMP_CONTINUE = 3, DUMP_FINISH = 4 };
    // Longer sheet names (in UTF-16 units) are refused by the readers of the format.
    static constexpr std::size_t MAX_SHEET_NAME_LENGTH = 31;

    // createdAt: seconds since 1970 (the time the property streams carry).
    explicit workbook_t(std::int64_t createdAt);
    ~workbook_t();
    workbook_t(const workbook_t&) = delete;
    workbook_t& operator=(const workbook_t&) = delete;

    // None, with LastError() saying why, for a name the format forbids: empty, longer than
    // MAX_SHEET_NAME_LENGTH, holding any of []:*?/\ or already used (in any case).
    sheetrec_t* AddSheet(const str16& name);
    // None when the name is not ASCII.
    fontdef_t* AddFont(const std::string& name);
    numformat_t* AddFormat(const str16& text);
    extformat_t* AddXFormat(fontdef_t* font);
    // Property numbers 1 to 10 (author, category, comments, company, application, keywords,
    // manager, revision, subject, title); false for others or a text the stream cannot hold.
    bool SetProperty(std::int32_t number, const std::string& text);
    void SetWindowPosition(std::uint16_t x, std::uint16_t y);
    void SetWindowSize(std::uint16_t width, std::uint16_t height);
    void SetFirstTab(std::uint16_t tab);
    void SetTabBarWidth(std::uint16_t ratio);

    // Writes the workbook file: NO_ERRORS; ERR_GENERAL without sheets; ERR_FILE when the file
    // cannot be opened or written; ERR_OUT_OF_RANGE when cells were refused; ERR_INCONSISTENT
    // when a consistency check failed; ERR_NO_MEMORY. Only a failed write leaves a file behind.
    std::int32_t Dump(const std::string& path);
    // The same document written into `bytes` (ERR_FILE cannot happen); on failure `bytes` is
    // left empty.
    std::int32_t DumpToMemory(std::vector<std::uint8_t>& bytes);
    // The next record of the workbook stream, or none at its end.
    CUnit* NextRecord(CDataStorage& storage);

    CGlobalRecords& GlobalRecords() { return globals_; }
    const CSummaryInfo& SummaryInfo() const { return summary_; }
    const CDocSummaryInfo& DocSummaryInfo() const { return docSummary_; }
    std::size_t SheetCount() const { return sheets_.size(); }
    sheetrec_t* SheetAt(std::size_t index) const { return sheets_.at(index).get(); }
    // Why the last operation failed; empty when nothing failed.
    const std::string& LastError() const { return globals_.LastError(); }

private:
    // Why a sheet cannot be named so; empty when it can.
    std::string SheetNameProblem(const str16& name) const;
    void ResetDump();
    // Dump into the file at `path`, or into `bytes` when there is no path.
    std::int32_t Dump(const std::string* path, std::vector<std::uint8_t>* bytes);

    CGlobalRecords globals_;
    CSummaryInfo summary_;
    CDocSummaryInfo docSummary_;
    std::vector<std::unique_ptr<sheetrec_t>> sheets_;
    std::int32_t m_DumpState = DUMP_INIT;
    std::int32_t m_PreviousDumpState = DUMP_FINISH;
    std::uint16_t nextSheetIndex_ = 0;
    CRecord* m_CurrentRecord = nullptr;
    std::uint32_t m_ContinueLength = 0;
    std::uint16_t m_ContinueCount = 0;
    std::uint32_t m_Offset = 0;
    std::uint32_t m_SheetBase = 0;
    std::uint16_t m_CurrentSheet = 0;
};

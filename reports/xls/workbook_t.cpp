/*
 * Collects a workbook's sheets, fonts, formats and settings and writes them as a compound document
 * with three streams. Fonts, formats and sheet entries are registered in globals_, which the
 * sheets share; sheets_ and the sheet entries run in the same order. Dump composes the streams
 * before it opens the output. For the main one it asks NextRecord for record after record, which
 * takes the global records first and then each sheet's, splits long ones and keeps the running
 * position in m_SheetBase and m_Offset.
 */
#include "reports/xls/workbook_t.h"

#include <cstdio>
#include <new>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "platform/foundation/UTF16.h"
#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/numformat_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "reports/xls/oledoc/COleDoc.h"
#include "reports/xls/sheetrec_t.h"

namespace {

// An identifier of 0 means that the property is not kept in that stream; no table row below fills
// both.
struct PropertyTarget {
    std::uint16_t summary;
    std::uint16_t documentSummary;
};

// Property number → identifier in the summary or the document summary information.
const PropertyTarget propertyTargets[11] = {
    {0, 0}, {4, 0}, {0, 2}, {6, 0}, {0, 15}, {18, 0}, {5, 0}, {0, 14}, {9, 0}, {3, 0}, {2, 0}};

}  // namespace

workbook_t::workbook_t(std::int64_t createdAt) : summary_(createdAt) {}

workbook_t::~workbook_t() {
    // Cells leaving one by one would each search the shared-string list.
    globals_.ClearSharedLabels();
    sheets_.clear();
}

// Sheet and entry are added together, so that entry i belongs to sheet i; NextRecord relies on
// this when it stores the sheet positions. A refused name changes neither list.
sheetrec_t* workbook_t::AddSheet(const str16& name) {
    const std::string problem = SheetNameProblem(name);
    if (!problem.empty()) {
        globals_.SetLastError(problem);
        return nullptr;
    }
    auto sheet = std::make_unique<sheetrec_t>(globals_, nextSheetIndex_++);
    globals_.AddSheetEntry(0, 0, wide2str16(name));
    sheets_.push_back(std::move(sheet));
    return sheets_.back().get();
}

std::string workbook_t::SheetNameProblem(const str16& name) const {
    if (name.empty()) return "A sheet name cannot be empty.";
    const std::string quoted = "\"" + utf8FromUTF16(name) + "\"";
    if (name.size() > MAX_SHEET_NAME_LENGTH) {
        return "The sheet name " + quoted + " is longer than " + std::to_string(MAX_SHEET_NAME_LENGTH) + " characters.";
    }
    const std::size_t forbidden = name.find_first_of(u"[]:*?/\\");
    if (forbidden != str16::npos) {
        return "The sheet name " + quoted + " holds \"" + static_cast<char>(name[forbidden]) +
               "\", which sheet names cannot hold ([]:*?/\\).";
    }
    for (std::size_t i = 0; i < globals_.SheetEntryCount(); ++i) {
        const str16& used = globals_.SheetEntryAt(i).name;
        UErrorCode status = U_ZERO_ERROR;
        // Names that differ only in case count as the same, as "Data" and "DATA" do.
        if (u_strCaseCompare(used.data(), static_cast<std::int32_t>(used.size()), name.data(),
                             static_cast<std::int32_t>(name.size()), U_FOLD_CASE_DEFAULT, &status) == 0) {
            return "The workbook already has a sheet named " + quoted + ".";
        }
    }
    return {};
}

// When SetName refuses the name, the font is dropped before it is registered and null is returned.
fontdef_t* workbook_t::AddFont(const std::string& name) {
    auto font = std::make_unique<fontdef_t>(globals_);
    if (!font->SetName(name)) return nullptr;
    return globals_.RegisterFont(std::move(font));
}

numformat_t* workbook_t::AddFormat(const str16& text) {
    return globals_.RegisterFormat(std::make_unique<numformat_t>(globals_, wide2str16(text)));
}

extformat_t* workbook_t::AddXFormat(fontdef_t* font) {
    extformat_t* xf = globals_.RegisterXF(std::make_unique<extformat_t>(globals_, true, true, false));
    if (font) xf->AttachFont(font);
    return xf;
}

// The table row for number 0 is {0, 0}, so 0 is refused like a number out of range. Number 4 is
// {0, 15} and goes to the document summary as 15.
bool workbook_t::SetProperty(std::int32_t number, const std::string& text) {
    if (number < 0 || number > 10) return false;
    const PropertyTarget& target = propertyTargets[number];
    if (target.summary > 0) return summary_.SetProperty(target.summary, text);
    if (target.documentSummary > 0) return docSummary_.SetProperty(target.documentSummary, text);
    return false;
}

void workbook_t::SetWindowPosition(std::uint16_t x, std::uint16_t y) {
    globals_.WindowSettings().xPosition = x;
    globals_.WindowSettings().yPosition = y;
}

void workbook_t::SetWindowSize(std::uint16_t width, std::uint16_t height) {
    globals_.WindowSettings().width = width;
    globals_.WindowSettings().height = height;
}

void workbook_t::SetFirstTab(std::uint16_t tab) {
    globals_.WindowSettings().firstVisibleTab = tab;
}

void workbook_t::SetTabBarWidth(std::uint16_t ratio) {
    globals_.WindowSettings().tabBarWidth = ratio > 1000 ? 1000 : ratio;
}

// The offsets and the current sheet are cleared by the DUMP_INIT step of NextRecord, so they are
// not touched here.
void workbook_t::ResetDump() {
    m_DumpState = DUMP_INIT;
    m_PreviousDumpState = DUMP_FINISH;
    m_CurrentRecord = nullptr;
    m_ContinueCount = 0;
    globals_.ResetDump();
    for (auto& sheet : sheets_) sheet->ResetDump();
}

std::int32_t workbook_t::Dump(const std::string& path) { return Dump(&path, nullptr); }

std::int32_t workbook_t::DumpToMemory(std::vector<std::uint8_t>& bytes) {
    // Cleared first, so that a refusal before writing also leaves the buffer empty.
    bytes.clear();
    return Dump(nullptr, &bytes);
}

// Both callers pass one null pointer, and the other one picks the target. Returns NO_ERRORS or an
// error code, with the message set as the last error.
std::int32_t workbook_t::Dump(const std::string* path, std::vector<std::uint8_t>* bytes) {
    if (sheets_.empty()) {
        globals_.SetLastError("The workbook has no sheet.");
        return ERR_GENERAL;
    }
    // An error left by an earlier call, such as a cell outside the sheet, stops the dump here,
    // before any output is opened.
    if (globals_.PendingError() != NO_ERRORS) {
        globals_.SetLastError(globals_.PendingMessage());
        return globals_.PendingError();
    }

    COleDoc document;
    std::int32_t result = NO_ERRORS;
    bool opened = false;
    try {
        ResetDump();
        std::size_t estimate = globals_.EstimateRecordCount();
        for (const auto& sheet : sheets_) estimate += sheet->EstimateRecordCount();

        // Every stream is composed before the file is touched, so a failure leaves it as it was.
        CDataStorage workbookStream(estimate + 1000);
        while (CUnit* record = NextRecord(workbookStream)) {
            workbookStream += *record;
            workbookStream.FlushLowerLevelUnits(record);
        }
        CDataStorage summaryStream;
        summary_.DumpStream(summaryStream);
        CDataStorage docSummaryStream;
        docSummary_.DumpStream(docSummaryStream);

        document.AddFile("/Workbook", workbookStream);
        document.AddFile("\x05SummaryInformation", summaryStream);
        document.AddFile("\x05" "DocumentSummaryInformation", docSummaryStream);
        // Refuses streams too large for the file format before opening.
        const COleDoc::BATCount counts = document.GetBATCount();

        if (!path) {
            // Set before OpenMemory, so that an exception thrown there also leads to the cleanup
            // at the end.
            opened = true;
            document.OpenMemory(*bytes, std::size_t(counts.total + 1) * COleDoc::BIG_BLOCK_SIZE);
            result = document.DumpOleFile();
            document.Close();
            if (result != NO_ERRORS) {
                globals_.SetLastError("Could not write the workbook.");
                bytes->clear();
            }
        } else if (document.Open(*path) != 0) {
            globals_.SetLastError("Could not open \"" + *path + "\" for writing.");
            result = ERR_FILE;
        } else {
            opened = true;
            result = document.DumpOleFile();
            document.Close();
            if (result != NO_ERRORS) globals_.SetLastError("Could not write \"" + *path + "\".");
        }
        // Sheet entries must not keep records of storages that are gone.
        ResetDump();
        return result;
    } catch (const AssertionFailure& failure) {
        globals_.SetLastError(failure.what());
        result = ERR_INCONSISTENT;
    } catch (const std::bad_alloc&) {
        globals_.SetLastError("Not enough memory to write the workbook.");
        result = ERR_NO_MEMORY;
    }
    ResetDump();
    // Reached after an exception only. The output is removed only if it had been opened, so a
    // failure while the streams were composed leaves an existing file untouched.
    if (opened) {
        document.Close();
        if (path) std::remove(path->c_str());
        else bytes->clear();
    }
    return result;
}

// Returns one record per call, or null at the end. The sum m_SheetBase + m_Offset is the stream
// position where the next record starts, so each step must add the bytes it hands out; during the
// globals the base is 0.
CUnit* workbook_t::NextRecord(CDataStorage& storage) {
    for (;;) {
        switch (m_DumpState) {
        case DUMP_INIT:
            m_Offset = 0;
            m_SheetBase = 0;
            m_CurrentSheet = 0;
            m_DumpState = DUMP_GLOBALS;
            m_PreviousDumpState = DUMP_INIT;
            break;
        case DUMP_GLOBALS: {
            CRecord* record = globals_.NextGlobalRecord(storage);
            if (!record) {
                m_SheetBase = m_Offset;
                m_Offset = 0;
                m_PreviousDumpState = DUMP_GLOBALS;
                m_DumpState = sheets_.empty() ? DUMP_FINISH : DUMP_SHEETS;
                break;
            }
            // The full size is added before any split; DUMP_CONTINUE then adds just the header of
            // each CONTINUE record.
            m_Offset += record->GetDataSize();
            m_CurrentRecord = record;
            // A record over the limit is not returned yet: the DUMP_CONTINUE step clips it first.
            // One that reports AlreadyContinued passes through unsplit.
            if (!record->AlreadyContinued() && record->GetRecordDataSize() > MAX_RECORD_DATA_SIZE) {
                m_PreviousDumpState = m_DumpState;
                m_DumpState = DUMP_CONTINUE;
                m_ContinueCount = 0;
                break;
            }
            return record;
        }
        case DUMP_SHEETS: {
            CUnit* unit = sheets_[m_CurrentSheet]->DumpData(storage, m_SheetBase, m_Offset);
            if (!unit) {
                sheetentry_t& entry = globals_.SheetEntryAt(m_CurrentSheet);
                XLS_ASSERT(entry.boundSheet != nullptr, "boundsheet != NULL");
                // The sheet's entry was written with the globals, before this position was known;
                // it is filled in now, at byte 4, just behind the record header. m_SheetBase is
                // still this sheet's start and must not move before this.
                entry.boundSheet->SetValueAt32(m_SheetBase, 4);
                if (m_CurrentSheet + 1u < sheets_.size()) {
                    m_SheetBase += m_Offset;
                    m_Offset = 0;
                    ++m_CurrentSheet;
                } else {
                    m_PreviousDumpState = DUMP_SHEETS;
                    m_DumpState = DUMP_FINISH;
                }
                break;
            }
            m_Offset += unit->GetDataSize();
            // The cast is unchecked, so each unit a sheet hands out must be a CRecord.
            auto* record = static_cast<CRecord*>(unit);
            m_CurrentRecord = record;
            if (!record->AlreadyContinued() && record->GetRecordDataSize() > MAX_RECORD_DATA_SIZE) {
                m_PreviousDumpState = m_DumpState;
                m_DumpState = DUMP_CONTINUE;
                m_ContinueCount = 0;
                break;
            }
            return record;
        }
        case DUMP_CONTINUE: {
            CRecord* record = m_CurrentRecord;
            if (m_ContinueCount == 0) {
                // The first visit cuts the record down and returns it as the first piece;
                // m_ContinueLength keeps the whole data length for the pieces that follow.
                m_ContinueLength = storage.Clip(*record);
                m_ContinueCount = 1;
                return record;
            }
            // Later pieces are read from the first record's buffer, behind the clipped part, so
            // that record must exist until the last piece is made.
            const std::uint8_t* data = record->GetBuffer() + RECORD_HEADER_SIZE;
            const std::uint32_t n = m_ContinueCount;
            // The count n is the number of pieces already out. Data of two and a half times the
            // limit goes out as the clipped record, a full CONTINUE with n = 1 and the remaining
            // half with n = 2.
            if (n < m_ContinueLength / MAX_RECORD_DATA_SIZE) {
                m_ContinueCount = static_cast<std::uint16_t>(n + 1);
                m_Offset += RECORD_HEADER_SIZE;
                return storage.MakeContinue(*record, data + MAX_RECORD_DATA_SIZE * n, MAX_RECORD_DATA_SIZE);
            }
            m_DumpState = m_PreviousDumpState;
            m_PreviousDumpState = DUMP_CONTINUE;
            m_ContinueCount = 0;
            m_CurrentRecord = nullptr;
            const std::uint32_t rest = m_ContinueLength - MAX_RECORD_DATA_SIZE * n;
            // With data of exactly twice the limit nothing is left after the second piece, and no
            // empty CONTINUE is written.
            if (rest == 0) break;
            m_Offset += RECORD_HEADER_SIZE;
            return storage.MakeContinue(*record, data + MAX_RECORD_DATA_SIZE * n, rest);
        }
        case DUMP_FINISH:
        default:
            m_CurrentRecord = nullptr;
            m_DumpState = DUMP_INIT;
            m_PreviousDumpState = DUMP_FINISH;
            return nullptr;
        }
    }
}

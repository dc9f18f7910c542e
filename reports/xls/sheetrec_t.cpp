/*
 * Holds one sheet's contents and turns them, one record per call, into its part of the workbook
 * stream. Setters check row and column first; a refusal sets the workbook's pending error, which
 * workbook_t::Dump tests before writing. Cells lie in vectors by row, sorted by column, row
 * entries in a map, and NextRow merges the two. BlockSizes and RowBlocksDump both walk with
 * NextRow, because INDEX precedes the row blocks yet holds positions inside them, so sizes
 * computed ahead must equal those of the records made later.
 */
#include "reports/xls/sheetrec_t.h"

#include <algorithm>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/blankcell_t.h"
#include "reports/xls/cellrange_t.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/labelcell_t.h"
#include "reports/xls/numbercell_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"

namespace {

constexpr std::uint16_t DEFAULT_CELL_XF_INDEX = 15;

std::uint16_t xfIndexOrDefault(const extformat_t* xf) {
    return xf ? xf->GetIndex() : DEFAULT_CELL_XF_INDEX;
}

// Size of a DBCELL record with its header: 4 header bytes, 4 for the distance back to the first
// ROW record, and 2 for each cell, so 10 cells give 20 + 8 = 28. MakeIndex adds this to step from
// block to block.
std::uint32_t dbcellBytes(std::uint32_t cells) {
    const std::uint32_t offsets = 2 * cells;
    if (offsets <= MAX_RECORD_DATA_SIZE) return offsets + 8;
    return offsets + 4 + 4 * ((offsets + MAX_RECORD_DATA_SIZE - 1) / MAX_RECORD_DATA_SIZE);
}

}  // namespace

sheetrec_t::sheetrec_t(CGlobalRecords& owner, std::uint16_t index) : owner_(&owner), index_(index) {}

// Each entry with a format holds one use of it, taken in SetColumnWidth or SetRowHeight and given
// back here. The formats must therefore outlive the sheet.
sheetrec_t::~sheetrec_t() {
    for (auto& [column, entry] : columns_) {
        if (entry.xf) entry.xf->ReleaseUse();
    }
    for (auto& [row, entry] : rows_) {
        if (entry.xf) entry.xf->ReleaseUse();
    }
}

// The 64-bit parameters let a caller's larger value be compared whole, not cut down to a valid
// one. A refusal is more than a false result: while its pending error stands, workbook_t::Dump
// returns that error instead of writing.
bool sheetrec_t::CheckCell(std::uint64_t row, std::uint64_t col) {
    if (row < SHEET_ROW_COUNT && col < SHEET_COLUMN_COUNT) return true;
    owner_->SetPendingError(ERR_OUT_OF_RANGE,
                            "Row " + std::to_string(row) + ", column " + std::to_string(col) +
                                " is outside the sheet: a sheet holds rows 0 to 65535 and columns 0 to 255.");
    return false;
}

// Keeps each row sorted by column with at most one cell per column; FindCell's binary search and
// NextRow's use of the first and last cell rest on that. The place is not checked here, so the
// caller must have passed CheckCell. The returned pointer stays good while rows grow, but dies
// when another cell takes the same place.
cell_t* sheetrec_t::AddCell(std::unique_ptr<cell_t> cell) {
    const std::uint32_t row = cell->GetRow();
    const std::uint32_t col = cell->GetCol();
    firstRow_ = std::min(firstRow_, row);
    firstCol_ = std::min(firstCol_, col);
    lastRow_ = std::max(lastRow_, row);
    lastCol_ = std::max(lastCol_, col);
    cell->SetSheet(this);
    // A new or replaced cell can change the bytes of its block, so the sizes must be worked out
    // anew before the next INDEX.
    blockSizesValid_ = false;
    if (row >= cells_.size()) cells_.resize(row + 1);
    CellRow& cells = cells_[row];
    cell_t* added = cell.get();
    // Cells usually arrive column after column: then the new one goes at the end.
    if (cells.empty() || cells.back()->GetCol() < col) {
        cells.push_back(std::move(cell));
        ++cellCount_;
        return added;
    }
    // Finds the first cell whose column is not below col. With columns 0, 2 and 5, column 3 finds
    // 5 and goes in before it, while column 2 finds its own place and replaces the cell there
    // without raising cellCount_.
    auto place = std::lower_bound(cells.begin(), cells.end(), col,
                                  [](const std::unique_ptr<cell_t>& c, std::uint32_t column) { return c->GetCol() < column; });
    if (place != cells.end() && (*place)->GetCol() == col) {
        *place = std::move(cell);  // the old cell goes
    } else {
        cells.insert(place, std::move(cell));
        ++cellCount_;
    }
    return added;
}

cell_t* sheetrec_t::FindCell(std::uint32_t row, std::uint32_t col) const {
    if (row >= cells_.size()) return nullptr;
    const CellRow& cells = cells_[row];
    auto place = std::lower_bound(cells.begin(), cells.end(), col,
                                  [](const std::unique_ptr<cell_t>& c, std::uint32_t column) { return c->GetCol() < column; });
    return place != cells.end() && (*place)->GetCol() == col ? place->get() : nullptr;
}

// A cell already there is returned as it is. Outside the sheet, FindCell finds nothing and blank()
// then sets the error and returns null.
cell_t* sheetrec_t::FindOrMakeBlank(std::uint32_t row, std::uint32_t col) {
    if (cell_t* cell = FindCell(row, col)) return cell;
    return blank(row, col, nullptr);
}

cell_t* sheetrec_t::blank(std::uint32_t row, std::uint32_t col, extformat_t* xf) {
    if (!CheckCell(row, col)) return nullptr;
    return AddCell(std::make_unique<blankcell_t>(*owner_, row, col, xf));
}

cell_t* sheetrec_t::label(std::uint32_t row, std::uint32_t col, const str16& text, extformat_t* xf) {
    if (!CheckCell(row, col)) return nullptr;
    return AddCell(std::make_unique<labelcell_t>(*owner_, row, col, text, xf));
}

cell_t* sheetrec_t::label(std::uint32_t row, std::uint32_t col, const std::string& text, extformat_t* xf) {
    if (!CheckCell(row, col)) return nullptr;
    return AddCell(std::make_unique<labelcell_t>(*owner_, row, col, text, xf));
}

cell_t* sheetrec_t::number(std::uint32_t row, std::uint32_t col, double value, extformat_t* xf) {
    if (!CheckCell(row, col)) return nullptr;
    return AddCell(std::make_unique<numbercell_t>(*owner_, row, col, value, xf));
}

cell_t* sheetrec_t::number(std::uint32_t row, std::uint32_t col, double value, int fmtval, extformat_t* xf) {
    XLS_ASSERT(fmtval >= 0 && fmtval <= FMT_TEXT, "fmtval <= FMT_TEXT");
    cell_t* cell = number(row, col, value, xf);
    if (!cell) return nullptr;
    // The option is set only where it differs from the one xf brings. Without a format, 0 needs no
    // call and any other option does; with a format, even 0 is set if the format's own option is
    // not 0.
    if ((fmtval != 0 || xf) && (!xf || fmtval != xf->BuiltinFormatOption())) cell->SetBuiltinFormat(fmtval);
    return cell;
}

bool sheetrec_t::SetColumnWidth(std::uint32_t col, std::uint16_t width, extformat_t* xf) {
    if (!CheckCell(0, col)) return false;
    columninfo_t entry;
    entry.xf = xf;
    entry.firstCol = entry.lastCol = col;
    entry.width = width;
    // The new use is taken before the old one is released, so setting the same format again never
    // drops its last use in between.
    if (xf) xf->RetainUse();
    auto found = columns_.find(col);
    if (found != columns_.end()) {
        if (found->second.xf) found->second.xf->ReleaseUse();
        found->second = entry;
    } else {
        columns_.emplace(col, entry);
    }
    return true;
}

bool sheetrec_t::SetRowHeight(std::uint32_t row, std::uint16_t height, extformat_t* xf) {
    if (!CheckCell(row, 0)) return false;
    rowinfo_t entry;
    entry.xf = xf;
    entry.row = row;
    entry.height = height;
    if (xf) xf->RetainUse();
    auto found = rows_.find(row);
    if (found != rows_.end()) {
        if (found->second.xf) found->second.xf->ReleaseUse();
        found->second = entry;
    } else {
        rows_.emplace(row, entry);
    }
    // An entry for a row without cells adds a ROW record of its own, which can move later rows
    // into another block.
    blockSizesValid_ = false;
    return true;
}

bool sheetrec_t::AddMergeArea(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t lastRow, std::uint32_t lastCol) {
    if (!CheckCell(firstRow, firstCol) || !CheckCell(lastRow, lastCol)) return false;
    // mergearea_t lists both rows and then both columns, unlike the parameters, which go corner by
    // corner.
    mergedAreas_.push_back({firstRow, lastRow, firstCol, lastCol});
    return true;
}

cellrange_t* sheetrec_t::AddRange(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t lastRow,
                                  std::uint32_t lastCol) {
    if (!CheckCell(firstRow, firstCol) || !CheckCell(lastRow, lastCol)) return nullptr;
    ranges_.push_back(std::make_unique<cellrange_t>(*this, firstRow, lastRow, firstCol, lastCol));
    return ranges_.back().get();
}

bool sheetrec_t::AddHyperlink(std::uint32_t row, std::uint32_t col, const str16& url, const str16& location) {
    if (!CheckCell(row, col)) return false;
    hlinkentry_t link{static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(col), url, location};
    if (url.empty() || link.RecordDataSize() > MAX_RECORD_DATA_SIZE) {
        owner_->SetPendingError(ERR_REFUSED, "The hyperlink of row " + std::to_string(row) + ", column " +
                                                 std::to_string(col) +
                                                 (url.empty() ? " has no URL."
                                                               : " is too long for one record: a URL and its location "
                                                                 "hold about 4,080 characters together."));
        return false;
    }
    // At most one link per cell is kept. A replacement takes the old link's place in the list, so
    // the order of the records does not change.
    auto same = std::find_if(hyperlinks_.begin(), hyperlinks_.end(),
                             [&](const hlinkentry_t& other) { return other.row == link.row && other.col == link.col; });
    if (same != hyperlinks_.end()) {
        *same = std::move(link);
    } else {
        hyperlinks_.push_back(std::move(link));
    }
    return true;
}

bool sheetrec_t::AddValidation(dventry_t validation) {
    if (!CheckCell(validation.firstRow, validation.firstCol) || !CheckCell(validation.lastRow, validation.lastCol))
        return false;
    if (validation.firstRow > validation.lastRow || validation.firstCol > validation.lastCol) {
        owner_->SetPendingError(ERR_OUT_OF_RANGE, "A validation's range must run from its first row and column to its "
                                                  "last ones.");
        return false;
    }
    // The table refers to the texts inside validation, so they must be checked before the move
    // into validations_ below. The first text over its limit is the one reported.
    const struct {
        const str16& text;
        std::size_t limit;
        const char* name;
    } texts[] = {{validation.promptTitle, dventry_t::MAX_TITLE_LENGTH, "prompt title"},
                 {validation.promptText, dventry_t::MAX_PROMPT_TEXT_LENGTH, "prompt text"},
                 {validation.errorTitle, dventry_t::MAX_TITLE_LENGTH, "error title"},
                 {validation.errorText, dventry_t::MAX_ERROR_TEXT_LENGTH, "error text"}};
    for (const auto& text : texts) {
        if (text.text.size() > text.limit) {
            owner_->SetPendingError(ERR_REFUSED, std::string("A validation's ") + text.name + " holds at most " +
                                                     std::to_string(text.limit) + " characters.");
            return false;
        }
    }
    validations_.push_back(std::move(validation));
    return true;
}

void sheetrec_t::MakeActive() {
    owner_->WindowSettings().activeSheet = index_;
}

// A rough figure for sizing the storage. The 7 stands for the records a sheet has once: BOF,
// INDEX, DEFAULTROWHEIGHT, DEFCOLWIDTH, DIMENSIONS, WINDOW2 and EOF. Rows with both cells and an
// entry count twice, and CONTINUE records are left out.
std::size_t sheetrec_t::EstimateRecordCount() const {
    std::size_t rowsWithCells = 0;
    for (const CellRow& cells : cells_) rowsWithCells += cells.empty() ? 0 : 1;
    const std::size_t blocks = (rowsWithCells + rows_.size()) / ROWS_PER_BLOCK + 1;
    return columns_.size() + rows_.size() + mergedAreas_.size() + blocks + rowsWithCells + cellCount_ + 7 +
           hyperlinks_.size() + validations_.size() + (validations_.empty() ? 0 : 1);
}

// The other cursors need no reset, because DumpData sets each one before its use: the column
// cursor with DEFAULTROWHEIGHT, the row walk with DIMENSIONS, the rest at the step before their
// own.
void sheetrec_t::ResetDump() {
    state_ = DumpState::Bof;
    phase_ = BlockPhase::Start;
}

// Merges two ascending sequences, the rows of cells_ and the keys of rows_, moving on each cursor
// that supplied the row. With cells in rows 2 and 5 and entries for 3 and 5, the calls give 2, 3,
// 5 with both parts, and then false. The span points into cells_, so no cells may be added while a
// dump holds spans.
bool sheetrec_t::NextRow(std::uint32_t& row, RowEntries::const_iterator& entry, RowSpan& span) const {
    const auto rowCount = static_cast<std::uint32_t>(cells_.size());
    while (row < rowCount && cells_[row].empty()) ++row;
    const bool haveCells = row < rowCount;
    const bool haveEntry = entry != rows_.end();
    if (!haveCells && !haveEntry) return false;
    // A fresh span has firstCol 1 and lastCol 0; for a row with an entry only, MakeRow then writes
    // 1 and 0 + 1, an empty column range.
    span = RowSpan();
    span.row = haveCells ? row : entry->first;
    if (haveEntry) span.row = std::min(span.row, entry->first);
    if (haveCells && row == span.row) {
        span.cells = &cells_[row];
        span.firstCol = span.cells->front()->GetCol();
        span.lastCol = span.cells->back()->GetCol();
        ++row;
    }
    if (haveEntry && entry->first == span.row) {
        span.entry = &entry->second;
        ++entry;
    }
    return true;
}

// Adds up ahead of time what RowBlocksDump will write. RecordSize must give the size that the
// cell's record later has, or the positions in INDEX go wrong. 40 rows make blocks of 16, 16 and
// 8; a sheet with no rows makes none.
const std::vector<sheetrec_t::BlockSize>& sheetrec_t::BlockSizes() {
    if (blockSizesValid_) return blockSizes_;
    blockSizes_.clear();
    walkFirstRow_ = 0xFFFFFFFF;
    walkLastRow_ = 0;
    std::uint32_t row = 0;
    auto entry = rows_.cbegin();
    RowSpan span;
    BlockSize block;
    while (NextRow(row, entry, span)) {
        walkFirstRow_ = std::min(walkFirstRow_, span.row);
        walkLastRow_ = span.row;
        ++block.rows;
        block.cells += span.CellCount();
        block.rowAndCellBytes += ROW_RECORD_SIZE;
        if (span.cells) {
            for (const auto& cell : *span.cells) block.rowAndCellBytes += cell->RecordSize();
        }
        if (block.rows == ROWS_PER_BLOCK) {
            block.dbcellBytes = dbcellBytes(block.cells);
            blockSizes_.push_back(block);
            block = BlockSize();
        }
    }
    if (block.rows) {
        block.dbcellBytes = dbcellBytes(block.cells);
        blockSizes_.push_back(block);
    }
    blockSizesValid_ = true;
    return blockSizes_;
}

// The argument position is where INDEX itself will start. Other positions are reckoned from it by
// adding sizes of records not yet made, so a change to the length or order of the records between
// INDEX and the row blocks must be made here as well.
CUnit* sheetrec_t::MakeIndex(CDataStorage& storage, std::uint32_t position) {
    const auto& blocks = BlockSizes();
    const auto n = static_cast<std::uint32_t>(blocks.size());
    const auto c = static_cast<std::uint32_t>(columns_.size());
    // An INDEX longer than one record goes on in CONTINUE records, each with its own header.
    const std::uint32_t indexData = 16 + 4 * n;
    const std::uint32_t continueHeaders = RECORD_HEADER_SIZE * ((indexData - 1) / MAX_RECORD_DATA_SIZE);
    // The 28 is 4 + 16 for the fixed part of INDEX and 8 for DEFAULTROWHEIGHT; each COLINFO takes
    // 16. With position 1000, 2 blocks and 3 columns this is 1000 + 8 + 48 + 28 = 1084, and the
    // first ROW record is at 1084 + 24 = 1108.
    const std::uint32_t defColWidth = position + 4 * n + 16 * c + 28 + continueHeaders;

    const std::uint32_t smallest = walkFirstRow_;
    const std::uint32_t largest = walkLastRow_;

    CRecord* record = storage.MakeRecord(RECTYPE_INDEX);
    record->SetBackpatchingLevel(LEVEL_INDEX);
    record->Inflate(RECORD_HEADER_SIZE + indexData);
    record->AddValue32(0);
    record->AddValue32(smallest);
    record->AddValue32(largest + 1);
    record->AddValue32(defColWidth);
    std::uint32_t next = defColWidth + 24;  // the first ROW record
    // Each entry is the position of a block's DBCELL, which follows the block's ROW and cell
    // records. The sum in next then steps over the DBCELL to the next block's first ROW.
    for (const BlockSize& block : blocks) {
        record->AddValue32(next + block.rowAndCellBytes);
        next += block.rowAndCellBytes + block.dbcellBytes;
    }
    record->SetLengthFromData();
    return record;
}

// Columns are written as the first and one past the last, so cells in columns 2 to 6 give 2 and 7.
// A row without an entry gets the default height and XF index.
CRecord* sheetrec_t::MakeRow(CDataStorage& storage, const RowSpan& span) const {
    const std::uint16_t height = span.entry ? span.entry->height : ROW_DEFAULT_HEIGHT;
    CRecord* record = storage.MakeRecord(RECTYPE_ROW);
    record->Inflate(ROW_RECORD_SIZE);
    record->AddValue16(static_cast<std::uint16_t>(span.row));
    record->AddValue16(static_cast<std::uint16_t>(span.firstCol));
    record->AddValue16(static_cast<std::uint16_t>(span.lastCol + 1));
    record->AddValue16(height);
    record->AddValue16(0);
    record->AddValue16(0);
    record->AddValue16(height == ROW_DEFAULT_HEIGHT ? 0x80 : 0xC0);
    record->AddValue16(xfIndexOrDefault(span.entry ? span.entry->xf : nullptr));
    record->SetLengthFromData();
    // BlockSizes and RowBlocksDump count ROW_RECORD_SIZE for each row without asking the record: 4
    // header bytes and eight 16-bit values make 20.
    XLS_ASSERT(record->GetDataSize() == ROW_RECORD_SIZE, "rb_record->GetDataSize() == ROW_RECORD_SIZE");
    return record;
}

// Returns one record per call and picks up at phase_ on the next. A phase with nothing left
// changes phase_ and loops on, so null comes back only when no rows remain.
CUnit* sheetrec_t::RowBlocksDump(CDataStorage& storage, std::uint32_t position) {
    for (;;) {
        switch (phase_) {
        case BlockPhase::Start: {
            blockRows_.clear();
            RowSpan span;
            while (blockRows_.size() < ROWS_PER_BLOCK && NextRow(walkRow_, walkEntry_, span)) blockRows_.push_back(span);
            if (blockRows_.empty()) return nullptr;
            blockStart_ = position;
            blockBytes_ = 0;
            dbcellOffsets_.clear();
            blockRowCursor_ = 0;
            blockCellRow_ = 0;
            blockCellIndex_ = 0;
            phase_ = BlockPhase::Rows;
            break;
        }
        case BlockPhase::Rows:
            if (blockRowCursor_ < blockRows_.size()) {
                blockBytes_ += ROW_RECORD_SIZE;
                return MakeRow(storage, blockRows_[blockRowCursor_++]);
            }
            phase_ = BlockPhase::Cells;
            break;
        case BlockPhase::Cells:
            // Passes over finished rows and rows with an entry only, whose cell count is 0. The
            // dereference of cells below depends on this, as such spans hold a null pointer there.
            while (blockCellRow_ < blockRows_.size() && blockCellIndex_ >= blockRows_[blockCellRow_].CellCount()) {
                ++blockCellRow_;
                blockCellIndex_ = 0;
            }
            if (blockCellRow_ < blockRows_.size()) {
                const cell_t& cell = *(*blockRows_[blockCellRow_].cells)[blockCellIndex_++];
                CUnit* record = cell.MakeRecord(storage);
                const std::uint32_t size = record->GetDataSize();
                // One entry goes in for each cell, which is the count dbcellBytes relies on; a
                // change here must be made there too.
                dbcellOffsets_.push_back(static_cast<std::uint16_t>(dbcellOffsets_.empty() ? position - blockStart_ : size));
                blockBytes_ += size;
                return record;
            }
            phase_ = BlockPhase::DBCell;
            break;
        case BlockPhase::DBCell: {
            CRecord* record = storage.MakeRecord(RECTYPE_DBCELL);
            record->SetBackpatchingLevel(LEVEL_DBCELL);
            record->Inflate(static_cast<std::uint32_t>(8 + 2 * dbcellOffsets_.size()));
            // By now blockBytes_ holds all ROW and cell bytes of the block, the distance from this
            // DBCELL back to the first ROW. Two rows with cells of 14 and 18 bytes give 40 + 32 =
            // 72.
            record->AddValue32(blockBytes_);
            for (std::uint16_t offset : dbcellOffsets_) record->AddValue16(offset);
            record->SetLengthFromData();
            phase_ = BlockPhase::Start;
            return record;
        }
        }
    }
}

// Each step that returns a record leaves state_ ready for the next call; steps with nothing to
// write loop on. The two offsets must together count the bytes of all records before this one,
// since the positions in INDEX are built from their sum.
CUnit* sheetrec_t::DumpData(CDataStorage& storage, std::uint32_t sheetBase, std::uint32_t offset) {
    const std::uint32_t position = sheetBase + offset;
    for (;;) {
        switch (state_) {
        case DumpState::Bof:
            state_ = DumpState::Index;
            return storage.MakeBOF(0x0010);
        case DumpState::Index:
            state_ = DumpState::DefaultRowHeight;
            return MakeIndex(storage, position);
        case DumpState::DefaultRowHeight: {
            state_ = DumpState::ColInfo;
            columnCursor_ = columns_.cbegin();
            CRecord* record = storage.MakeRecord(RECTYPE_DEFAULTROWHEIGHT);
            record->AddValue16(defaultRowHeight_ != 15 ? 1 : 0);
            record->AddValue16(static_cast<std::uint16_t>(defaultRowHeight_ * 20));
            record->SetLengthFromData();
            return record;
        }
        case DumpState::ColInfo:
            if (columnCursor_ != columns_.cend()) {
                const columninfo_t& entry = (columnCursor_++)->second;
                CRecord* record = storage.MakeRecord(RECTYPE_COLINFO);
                record->AddValue16(static_cast<std::uint16_t>(entry.firstCol));
                record->AddValue16(static_cast<std::uint16_t>(entry.lastCol));
                record->AddValue16(entry.width);
                record->AddValue16(xfIndexOrDefault(entry.xf));
                record->AddValue16(entry.options);
                record->AddValue16(0);
                record->SetLengthFromData();
                return record;
            }
            state_ = DumpState::DefColWidth;
            break;
        case DumpState::DefColWidth: {
            state_ = DumpState::Dimensions;
            CRecord* record = storage.MakeRecord(RECTYPE_DEFCOLWIDTH);
            record->AddValue16(defaultColumnWidth_);
            record->SetLengthFromData();
            return record;
        }
        case DumpState::Dimensions:
            state_ = DumpState::RowBlocks;
            walkRow_ = 0;
            walkEntry_ = rows_.cbegin();
            phase_ = BlockPhase::Start;
            // The bounds cover cells only, not row entries; without any cell they are still
            // 0xFFFFFFFF and 0.
            return storage.MakeDimensions(firstRow_, lastRow_, firstCol_, lastCol_);
        case DumpState::RowBlocks:
            if (CUnit* record = RowBlocksDump(storage, position)) return record;
            state_ = DumpState::MergedCells;
            mergedCursor_ = 0;
            break;
        case DumpState::MergedCells:
            if (mergedCursor_ < mergedAreas_.size()) {
                // 2000 merged areas go out as one record of 1026 and one of 974.
                const std::size_t count = std::min(MERGED_AREAS_PER_RECORD, mergedAreas_.size() - mergedCursor_);
                CRecord* record = storage.MakeRecord(RECTYPE_MERGEDCELLS);
                record->Inflate(static_cast<std::uint32_t>(RECORD_HEADER_SIZE + 2 + 8 * count));
                record->AddValue16(static_cast<std::uint16_t>(count));
                for (std::size_t i = 0; i < count; ++i) {
                    const mergearea_t& area = mergedAreas_[mergedCursor_++];
                    record->AddValue16(static_cast<std::uint16_t>(area.firstRow));
                    record->AddValue16(static_cast<std::uint16_t>(area.lastRow));
                    record->AddValue16(static_cast<std::uint16_t>(area.firstCol));
                    record->AddValue16(static_cast<std::uint16_t>(area.lastCol));
                }
                record->SetLengthFromData();
                return record;
            }
            state_ = DumpState::Window2;
            break;
        case DumpState::Window2:
            state_ = DumpState::Hyperlinks;
            hyperlinkCursor_ = 0;
            return storage.MakeWindow2(owner_->WindowSettings().activeSheet == index_);
        case DumpState::Hyperlinks:
            if (hyperlinkCursor_ < hyperlinks_.size()) return hyperlinks_[hyperlinkCursor_++].MakeRecord(storage);
            state_ = DumpState::ValidationList;
            break;
        case DumpState::ValidationList: {
            state_ = DumpState::Validations;
            validationCursor_ = 0;
            if (validations_.empty()) break;
            CRecord* record = storage.MakeRecord(RECTYPE_DVAL);
            record->AddValue16(0);
            record->AddValue32(0);
            record->AddValue32(0);
            record->AddValue32(0xFFFFFFFF);  // no drop-down object
            record->AddValue32(static_cast<std::uint32_t>(validations_.size()));
            record->SetLengthFromData();
            return record;
        }
        case DumpState::Validations:
            if (validationCursor_ < validations_.size()) return validations_[validationCursor_++].MakeRecord(storage);
            state_ = DumpState::Eof;
            break;
        case DumpState::Eof:
            state_ = DumpState::Done;
            return storage.MakeEOF();
        // Null is returned once to end the sheet, and the state is back at the start for another
        // dump.
        case DumpState::Done:
            state_ = DumpState::Bof;
            return nullptr;
        }
    }
}

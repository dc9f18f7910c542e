#pragma once

// One worksheet: its cells, column widths, row heights, merged areas, hyperlinks and data
// validations, and the state
// machine that hands out the records of its substream one at a time (DumpData), with the
// positions of the row blocks in INDEX and DBCELL.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/xls/BiffTypes.h"
#include "reports/xls/dventry_t.h"
#include "reports/xls/hlinkentry_t.h"

class CDataStorage;
class CGlobalRecords;
class CRecord;
class CUnit;
class cell_t;
class cellrange_t;
class extformat_t;

struct mergearea_t {
    std::uint32_t firstRow;
    std::uint32_t lastRow;
    std::uint32_t firstCol;
    std::uint32_t lastCol;
};

struct columninfo_t {
    extformat_t* xf = nullptr;
    std::uint32_t firstCol = 0;
    std::uint32_t lastCol = 0;
    std::uint16_t width = 0;  // 1/256 of a character
    std::uint16_t options = 0;
};

struct rowinfo_t {
    extformat_t* xf = nullptr;
    std::uint32_t row = 0;
    std::uint16_t height = 0;  // twips
};

class sheetrec_t {
public:
    // Merged areas one MERGEDCELLS record holds (2 + 8 x 1026 data bytes fit one record).
    static constexpr std::size_t MERGED_AREAS_PER_RECORD = 1026;
    static constexpr std::uint32_t ROW_RECORD_SIZE = 20;
    static constexpr std::uint16_t ROW_DEFAULT_HEIGHT = 264;
    static constexpr std::uint32_t ROWS_PER_BLOCK = 16;

    sheetrec_t(CGlobalRecords& owner, std::uint16_t index);
    ~sheetrec_t();
    sheetrec_t(const sheetrec_t&) = delete;
    sheetrec_t& operator=(const sheetrec_t&) = delete;

    std::uint16_t GetIndex() const { return index_; }
    CGlobalRecords& Owner() const { return *owner_; }

    // False, with the workbook's pending error set, for a row or column outside the sheet.
    bool CheckCell(std::uint64_t row, std::uint64_t col);

    // Adds the cell, replacing (and deleting) one at the same row and column.
    cell_t* AddCell(std::unique_ptr<cell_t> cell);
    cell_t* FindCell(std::uint32_t row, std::uint32_t col) const;
    cell_t* FindOrMakeBlank(std::uint32_t row, std::uint32_t col);

    // Cell makers; none for a row or column outside the sheet.
    cell_t* blank(std::uint32_t row, std::uint32_t col, extformat_t* xf);
    cell_t* label(std::uint32_t row, std::uint32_t col, const str16& text, extformat_t* xf);
    cell_t* label(std::uint32_t row, std::uint32_t col, const std::string& text, extformat_t* xf);
    cell_t* number(std::uint32_t row, std::uint32_t col, double value, extformat_t* xf);
    // A number cell with a built-in number format option (0 to FMT_TEXT).
    cell_t* number(std::uint32_t row, std::uint32_t col, double value, int fmtval, extformat_t* xf);

    bool SetColumnWidth(std::uint32_t col, std::uint16_t width, extformat_t* xf);
    bool SetRowHeight(std::uint32_t row, std::uint16_t height, extformat_t* xf);
    bool AddMergeArea(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t lastRow, std::uint32_t lastCol);
    // A range of this sheet, kept as long as the sheet.
    cellrange_t* AddRange(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t lastRow, std::uint32_t lastCol);
    void MakeActive();
    // A link from the cell, replacing one it had. False, with the workbook's pending error set,
    // for a cell outside the sheet, an empty URL, or a URL and location too long for one record.
    bool AddHyperlink(std::uint32_t row, std::uint32_t col, const str16& url, const str16& location);
    // False, with the workbook's pending error set, for a range outside the sheet or reversed,
    // or a text longer than spreadsheet programs keep.
    bool AddValidation(dventry_t validation);
    const std::vector<hlinkentry_t>& Hyperlinks() const { return hyperlinks_; }
    const std::vector<dventry_t>& Validations() const { return validations_; }

    // The next record of the substream, or none at its end. sheetBase + offset is the stream
    // position at which the returned record starts.
    CUnit* DumpData(CDataStorage& storage, std::uint32_t sheetBase, std::uint32_t offset);
    std::size_t EstimateRecordCount() const;
    // Back to the start of the substream (after a dump that ended early).
    void ResetDump();

    std::size_t CellCount() const { return cellCount_; }

private:
    // The cells of one row, by column.
    using CellRow = std::vector<std::unique_ptr<cell_t>>;
    using RowEntries = std::map<std::uint32_t, rowinfo_t>;

    // One ROW record's worth: a row with cells, a row entry, or both.
    struct RowSpan {
        std::uint32_t row = 0;
        const CellRow* cells = nullptr;
        std::uint32_t firstCol = 1;
        std::uint32_t lastCol = 0;
        const rowinfo_t* entry = nullptr;
        std::uint32_t CellCount() const { return cells ? static_cast<std::uint32_t>(cells->size()) : 0; }
    };
    // Sizes of one row block.
    struct BlockSize {
        std::uint32_t rows = 0;
        std::uint32_t cells = 0;
        std::uint32_t rowAndCellBytes = 0;
        std::uint32_t dbcellBytes = 0;
    };
    enum class DumpState { Bof, Index, DefaultRowHeight, ColInfo, DefColWidth, Dimensions, RowBlocks, MergedCells,
                           Window2, Hyperlinks, ValidationList, Validations,
                           Eof, Done };
    enum class BlockPhase { Start, Rows, Cells, DBCell };

    // Walks the rows that get a ROW record, in order: rows with cells and rows with an entry.
    bool NextRow(std::uint32_t& row, RowEntries::const_iterator& entry, RowSpan& span) const;
    // The blocks' sizes from the same walk RowBlocksDump makes; cached until the sheet changes.
    const std::vector<BlockSize>& BlockSizes();
    CUnit* MakeIndex(CDataStorage& storage, std::uint32_t position);
    CUnit* RowBlocksDump(CDataStorage& storage, std::uint32_t position);
    CRecord* MakeRow(CDataStorage& storage, const RowSpan& span) const;

    CGlobalRecords* owner_;
    std::uint16_t index_;
    DumpState state_ = DumpState::Bof;
    std::vector<mergearea_t> mergedAreas_;
    std::map<std::uint32_t, columninfo_t> columns_;
    RowEntries rows_;
    std::vector<std::unique_ptr<cellrange_t>> ranges_;
    std::vector<hlinkentry_t> hyperlinks_;
    std::vector<dventry_t> validations_;
    std::uint32_t firstRow_ = 0xFFFFFFFF;
    std::uint32_t firstCol_ = 0xFFFFFFFF;
    std::uint32_t lastRow_ = 0;
    std::uint32_t lastCol_ = 0;
    std::vector<CellRow> cells_;  // by row
    std::size_t cellCount_ = 0;

    // Dump cursors.
    std::map<std::uint32_t, columninfo_t>::const_iterator columnCursor_;
    std::size_t mergedCursor_ = 0;
    std::size_t hyperlinkCursor_ = 0;
    std::size_t validationCursor_ = 0;
    std::uint32_t walkRow_ = 0;
    RowEntries::const_iterator walkEntry_;
    BlockPhase phase_ = BlockPhase::Start;
    std::vector<RowSpan> blockRows_;
    std::size_t blockRowCursor_ = 0;
    std::size_t blockCellRow_ = 0;   // span of blockRows_ whose cells are being written
    std::size_t blockCellIndex_ = 0;
    std::uint32_t blockBytes_ = 0;
    std::uint32_t blockStart_ = 0;
    std::vector<std::uint16_t> dbcellOffsets_;

    std::vector<BlockSize> blockSizes_;
    std::uint32_t walkFirstRow_ = 0xFFFFFFFF;
    std::uint32_t walkLastRow_ = 0;
    bool blockSizesValid_ = false;

    static constexpr std::uint16_t defaultRowHeight_ = 15;    // points
    static constexpr std::uint16_t defaultColumnWidth_ = 10;  // characters
};

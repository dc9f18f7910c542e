#pragma once

// The spreadsheet document of a report: one sheet named after the title, the header texts in
// bold Verdana on row 0, then one row per report row of the values as the grid shows them
// (an empty text cell where a row has none). Each column is as wide as the grid's, a point
// counting as a tenth of a character. The workbook is written in memory; no file is made.
//
// A sheet holds 65,535 rows under its header and 256 columns: a larger grid is refused
// before anything is built, with the advice to save it as CSV. A cell holds 32,767
// characters; longer texts are cut. A NUL character, at which spreadsheet programs end a text,
// is written as U+FFFD. Both kinds of cell are counted so the user can be told.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class ReportSnapshot;

class XlsExport {
public:
    XlsExport() = delete;

    static constexpr const char* errorDomain = "ReportExportErrorDomain";
    // The workbook's own failures: writeFile's code, lastError's text.
    static constexpr const char* writerErrorDomain = "XlsWorkBookErrorDomain";
    // NoTemporaryFolder and Unreadable are no longer given: the workbook is never a file.
    enum ErrorCode : std::int64_t { TooLarge = 1, NoTemporaryFolder = 2, Unreadable = 3 };

    static constexpr std::uint64_t maximumRows = 65535;
    static constexpr std::size_t maximumColumns = 256;
    // 255 characters.
    static constexpr std::uint16_t maximumColumnWidth = 65280;
    static constexpr std::size_t maximumCellLength = 32767;

    // Cells the sheet shows otherwise than the grid holds them.
    struct AlteredCells {
        std::uint64_t cut = 0;      // longer than maximumCellLength
        std::uint64_t withNul = 0;  // holding U+0000
        bool any() const { return cut > 0 || withNul > 0; }
    };

    // The workbook's bytes. None when the grid does not fit a sheet or the workbook cannot be
    // written (writerErrorDomain); `error` says why. `alteredCells` counts the
    // cells the sheet does not hold as they are.
    static std::optional<Bytes> toExcelData(const ReportSnapshot& report, NSError* error = nullptr,
                                            AlteredCells* alteredCells = nullptr);

    // Why a grid of that size cannot be a sheet; none when it fits.
    static std::optional<NSError> refusal(std::uint64_t rowCount, std::size_t columnCount);
    // What the user is told of the altered cells, one line per kind: "%@ cells were cut to
    // 32,767 characters; CSV keeps them whole." and "%@ cells held NUL characters, ...".
    static std::string alteredCellsMessage(const AlteredCells& altered);
    // The title as a name spreadsheet programs accept: each of : \ / ? * [ ], a control
    // character, and an apostrophe at either end becomes "_"; cut to 31 UTF-16 units, never
    // between the halves of a pair; "Sheet1" when nothing is left.
    static std::string sheetName(const std::string& title);
    // A width in points as the sheet's unit, 1/256 of a character: the whole points x 256 / 10,
    // from 0 up to maximumColumnWidth.
    static std::uint16_t columnWidth(float points);
};

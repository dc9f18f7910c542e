#pragma once

// A spreadsheet file (.xls) read for the previewer: its sheets in the file's order, each a
// table of its cells as the file holds them (texts, numbers, dates and times as display texts;
// an empty cell as an empty text), and the page that shows them. Read with FreeXL, which
// gives every cell of a sheet up to its last used row and column.
//
// The file comes from outside: a damaged file, a file of another kind or one locked with a
// password is not a workbook (read answers none and says why), never a crash. The page holds
// maximumShownCells cells at most, the sheets' first rows in order, so that it is laid out in
// a second or two whatever size the file claims; it says what it leaves out.
//
// Any thread; one workbook is used by one thread at a time.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class XLSWorkbook {
public:
    struct Cell {
        std::string text;
        // A number, date or time: right-aligned, as spreadsheets show them.
        bool isNumber = false;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct Sheet {
        std::string name;
        // Row after row, each of the sheet's used columns: those the page shows.
        std::vector<std::vector<Cell>> rows;
        // The sheet's own size, which may be larger than what is kept.
        std::size_t rowCount = 0;
        std::size_t columnCount = 0;

        bool isWhole() const {
            return rowCount == 0 || columnCount == 0 || (rows.size() == rowCount && rows.front().size() == columnCount);
        }
    };

    // Over all sheets.
    static constexpr std::size_t maximumShownCells = 10000;

    // None when the file cannot be read as a workbook; `why` then says what the reader found.
    static std::optional<XLSWorkbook> read(const std::string& path, std::string* why = nullptr);

    const std::vector<Sheet>& sheets() const { return sheets_; }

    // The page showing every sheet: its name as a heading, then its table. Every text is
    // escaped, so a cell holding markup shows the markup. `title` is the page's title.
    std::string pageHTML(const std::string& title) const;

    // A number as the sheet shows it under its general format: an integer without a point, any
    // other with up to 15 significant digits.
    static std::string numberText(double value);

private:
    std::vector<Sheet> sheets_;
};

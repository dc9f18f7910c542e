#pragma once

// The export menu a grid's share button opens, as data: six rows, each a localized text, an
// image name and the export code it starts, under the title "Options". The screen that shows
// it makes a chooser of the rows on the registry's screen "List Image Selector"; on a tablet
// it sits in a popup of popupContentSize, on a phone it is pushed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

struct ExportMenuRow {
    std::string text;
    std::string image;
    std::uint64_t code = 0;
};

class ExportMenu {
public:
    static constexpr const char* screenId = "List Image Selector";
    static constexpr double popupWidth = 645;
    static constexpr double searchBarHeight = 44;

    // "Save CSV", "Save PDF", "Save XLS", "Mail CSV", "Mail PDF", "Mail XLS" (localized), with
    // the images "savecsv" ... "mailxls" and the codes 1001 to 1006.
    ExportMenu();

    const std::vector<ExportMenuRow>& rows() const { return rows_; }
    // The localized "Options".
    const std::string& title() const { return title_; }
    // 645 wide; 50 x (n + 1) + 15 x (n + 2) high, where n is half the rows, rounded up, and
    // the 44 points of the list's search bar.
    CGSize popupContentSize() const;
    // The code of the row at that index; 0 for no row.
    std::uint64_t codeForRow(std::size_t row) const { return row < rows_.size() ? rows_[row].code : 0; }

private:
    std::vector<ExportMenuRow> rows_;
    std::string title_;
};

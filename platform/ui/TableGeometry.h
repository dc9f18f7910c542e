#pragma once

// Where a table's sections lie in its content, top to bottom: each section's header, rows and
// footer, from the row counts and the heights the table's delegate gives. Answers the rects
// of sections, headers, footers and rows, the row under a point and the rows in a band of the
// content.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/NSIndexPath.h"

class TableGeometry {
public:
    struct Section {
        double top = 0;  // the header's top
        double header = 0, footer = 0;
        std::vector<double> rowTops;  // from the section's top
        std::vector<double> rowHeights;
        double height = 0;  // header, rows and footer
    };
    struct Heights {
        std::function<double(std::int64_t section)> header;
        std::function<double(std::int64_t section)> footer;
        std::function<double(const NSIndexPath& indexPath)> row;
    };

    // Lays the sections out from `top` (below a table header view).
    void build(const std::vector<std::int64_t>& rowCounts, double top, const Heights& heights);
    // Below the last section.
    double bottom() const { return bottom_; }
    std::int64_t numberOfSections() const { return std::int64_t(sections_.size()); }
    bool hasSection(std::int64_t section) const { return section >= 0 && section < numberOfSections(); }
    const Section& section(std::int64_t section) const { return sections_[std::size_t(section)]; }

    // CGRectZero for what is not there.
    CGRect rectForSection(std::int64_t section, double width) const;
    CGRect rectForHeader(std::int64_t section, double width) const;
    CGRect rectForFooter(std::int64_t section, double width) const;
    CGRect rectForRow(const NSIndexPath& indexPath, double width) const;
    // The row under the content's y, if any (a header or footer is no row).
    std::optional<NSIndexPath> rowAt(double y) const;
    // The rows that reach into the band from `top` to `bottom`, in order.
    std::vector<NSIndexPath> rowsBetween(double top, double bottom) const;
    // The row of the section whose place holds the y, the first or last one beyond them.
    std::int64_t rowNearest(std::int64_t section, double y) const;

private:
    std::vector<Section> sections_;
    double bottom_ = 0;
};

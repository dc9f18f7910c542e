/*
 * Turns row counts and heights into running offsets, then answers every question from those stored
 * numbers without asking for a height again. The build step has to run before the queries, and
 * again whenever a count or height changes. Rects come from indexing straight into the sections,
 * while lookups by y binary-search the row tops, which must therefore ascend.
 */
#include "platform/ui/TableGeometry.h"

#include <algorithm>

void TableGeometry::build(const std::vector<std::int64_t>& rowCounts, double top, const Heights& heights) {
    double y = top;
    sections_.assign(rowCounts.size(), Section{});
    for (std::size_t s = 0; s < rowCounts.size(); ++s) {
        Section& g = sections_[s];
        g.top = y;
        g.header = std::max(0.0, heights.header(std::int64_t(s)));
        g.footer = std::max(0.0, heights.footer(std::int64_t(s)));
        const std::int64_t rows = rowCounts[s];
        g.rowTops.resize(std::size_t(rows));
        g.rowHeights.resize(std::size_t(rows));
        // Row tops count from the section's top and start below the header: a header of 20 and two
        // rows of 44 give tops 20 and 64.
        double at = g.header;
        for (std::int64_t r = 0; r < rows; ++r) {
            double height = heights.row(NSIndexPath::indexPathForRow(r, std::int64_t(s)));
            g.rowTops[std::size_t(r)] = at;
            g.rowHeights[std::size_t(r)] = height;
            at += height;
        }
        // By now the header and rows are summed, so a footer of 10 makes that section 108 + 10 =
        // 118 high.
        g.height = at + g.footer;
        y += g.height;
    }
    bottom_ = y;
}

CGRect TableGeometry::rectForSection(std::int64_t section, double width) const {
    if (!hasSection(section)) return CGRectZero;
    const Section& g = sections_[std::size_t(section)];
    return CGRectMake(0, g.top, width, g.height);
}

CGRect TableGeometry::rectForHeader(std::int64_t section, double width) const {
    if (!hasSection(section)) return CGRectZero;
    const Section& g = sections_[std::size_t(section)];
    return CGRectMake(0, g.top, width, g.header);
}

CGRect TableGeometry::rectForFooter(std::int64_t section, double width) const {
    if (!hasSection(section)) return CGRectZero;
    const Section& g = sections_[std::size_t(section)];
    return CGRectMake(0, g.top + g.height - g.footer, width, g.footer);
}

CGRect TableGeometry::rectForRow(const NSIndexPath& p, double width) const {
    if (!hasSection(p.section())) return CGRectZero;
    const Section& g = sections_[std::size_t(p.section())];
    if (p.row() < 0 || p.row() >= std::int64_t(g.rowTops.size())) return CGRectZero;
    return CGRectMake(0, g.top + g.rowTops[std::size_t(p.row())], width, g.rowHeights[std::size_t(p.row())]);
}

std::optional<NSIndexPath> TableGeometry::rowAt(double y) const {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& g = sections_[s];
        // The bottom edge is excluded, so a y where two sections meet belongs to the lower one.
        if (y < g.top || y >= g.top + g.height) continue;
        double inSection = y - g.top;
        // Finds the first top past the y; the row before it is the candidate, and none before it
        // means the header.
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), inSection);
        if (it == g.rowTops.begin()) return std::nullopt;
        std::size_t r = std::size_t(it - g.rowTops.begin()) - 1;
        // With tops 20 and 64 and heights of 44, a y of 112 lands past row 1's end at 108, in the
        // footer.
        if (inSection >= g.rowTops[r] + g.rowHeights[r]) return std::nullopt;
        return NSIndexPath::indexPathForRow(std::int64_t(r), std::int64_t(s));
    }
    return std::nullopt;
}

std::vector<NSIndexPath> TableGeometry::rowsBetween(double top, double bottom) const {
    std::vector<NSIndexPath> rows;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& g = sections_[s];
        if (g.top + g.height <= top || g.top >= bottom) continue;
        // Steps back one row so that a row cut by the band's upper edge is kept; the loop drops
        // one that merely ends there.
        auto first = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), top - g.top);
        std::size_t r = first == g.rowTops.begin() ? 0 : std::size_t(first - g.rowTops.begin()) - 1;
        for (; r < g.rowTops.size() && g.top + g.rowTops[r] < bottom; ++r)
            if (g.top + g.rowTops[r] + g.rowHeights[r] > top) rows.push_back(NSIndexPath::indexPathForRow(std::int64_t(r), std::int64_t(s)));
    }
    return rows;
}

std::int64_t TableGeometry::rowNearest(std::int64_t section, double y) const {
    const Section& g = sections_[std::size_t(section)];
    // No row bottom is checked, so a y in the footer gives the last row, and one in the header row
    // 0.
    auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), y - g.top);
    std::int64_t row = it == g.rowTops.begin() ? 0 : std::int64_t(it - g.rowTops.begin()) - 1;
    return std::clamp<std::int64_t>(row, 0, std::int64_t(g.rowTops.size()) - 1);
}

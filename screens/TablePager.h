#pragma once

// Pages through the table a bridge screen shows one page at a time: the page a paging word
// ("First", "Next", "Previous", "Laset") leads to, the page picker's items, and the request
// that asks the bridge for a page. It reads where the shown table stands from the screen's
// data on every question and keeps nothing of it, so a reply that replaces the table moves
// it along. Owned by the data controller whose data it reads. Main queue only.

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

class BaseDataController;

class TablePager {
public:
    explicit TablePager(const BaseDataController& data) : data_(data) {}
    TablePager(const TablePager&) = delete;
    TablePager& operator=(const TablePager&) = delete;

    // The shown table's page and its number of pages; before any table, page -1 of 0.
    std::int64_t currentPage() const;
    std::int64_t totalPages() const;

    // The page the word leads to from the shown one, within the pages the table counts; any
    // other word stays on the shown page. Never below 1: an empty answer may count no pages,
    // or stand on page 0, and the bridge has no page 0 to give.
    std::int64_t pageFor(const std::string& paging) const;

    // The request for the page: "Tables" (the shown table's name, the page, the page size, the
    // filters and sorts) once a table is shown, "PageSize" always (-1: every row), and the last
    // answer's "Id" while it still holds, that is while neither the query changed nor a
    // refresh is due.
    Dictionary requestFor(std::int64_t page, std::int64_t pageSize, bool refresh) const;

    // The page picker: one item per page of the shown table, titled "page/pages".
    std::int64_t pickerItemCount() const { return totalPages(); }
    std::string pickerTitle(std::int64_t index) const;

private:
    const BaseDataController& data_;
};

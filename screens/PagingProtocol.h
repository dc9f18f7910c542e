#pragma once

// The grid screen's role for its pager: what the pager menu, the toolbar's search button and
// the filter and sort screens ask of the grid whose rows they page.

#include <string>

class PagingProtocol {
public:
    virtual ~PagingProtocol() = default;

    // Loads the page ("First", "Next", "Previous" or "Laset") with the data controller's
    // filters and sorts, clearing the selection; nothing when a one-page table would only load
    // again unchanged.
    virtual void navigatePage(const std::string& paging) = 0;
    // The pager menu: the four pages, the sort and the filter.
    virtual void showPagerPopup() = 0;
};

/*
 * Derives page numbers and page requests from the table the screen's data holds at the moment of
 * the call: pageFor keeps a paging word within that table's pages, while requestFor puts the page
 * it is given into the request as it stands.
 */
#include "screens/TablePager.h"

#include <algorithm>

#include "bridge/RequestTable.h"
#include "screens/BaseDataController.h"
#include "screens/ScreenConstants.h"

std::int64_t TablePager::currentPage() const {
    const ResponseTablePtr& shown = data_.table();
    return shown ? std::int64_t(shown->CurrentPage) : -1;
}

std::int64_t TablePager::totalPages() const {
    const ResponseTablePtr& shown = data_.table();
    return shown ? std::int64_t(shown->TotalPages) : 0;
}

std::int64_t TablePager::pageFor(const std::string& paging) const {
    const std::int64_t total = totalPages();
    std::int64_t page = paging == PAGE_FIRST ? 1 : paging == PAGE_LAST ? total : currentPage();
    // On page 3 of 3 Next stays at 3. With no table shown, Next moves from -1 to 0 and the floor
    // below makes it 1.
    if (paging == PAGE_NEXT && page < total) ++page;
    else if (paging == PAGE_PREVIOUS && page > 1) --page;
    return std::max<std::int64_t>(page, 1);
}

Dictionary TablePager::requestFor(std::int64_t page, std::int64_t pageSize, bool refresh) const {
    Dictionary request;
    // Without a table the page number is not sent at all, since it travels only inside the table
    // entry.
    if (const ResponseTablePtr& shown = data_.table()) {
        auto asked = std::make_shared<RequestTable>();
        asked->Name = shown->Name;
        asked->Page = std::int32_t(page);
        asked->PageSize = pageSize;
        asked->Filters = data_.filters();
        asked->Sorts = data_.sorts();
        request.set("Tables", Value(Array{Value(asked)}));
    }
    request.set("PageSize", Value(pageSize));
    if (MatrixResponsePtr previous = data_.matrixResponse(); previous && previous->Id && !refresh && !data_.queryChanged())
        request.set("Id", Value(*previous->Id));
    return request;
}

// The index counts from 0: index 0 of 12 pages reads "1/12".
std::string TablePager::pickerTitle(std::int64_t index) const {
    const std::uint64_t pages = data_.table() ? data_.table()->TotalPages : 0;
    return std::to_string(index + 1) + "/" + std::to_string(pages);
}

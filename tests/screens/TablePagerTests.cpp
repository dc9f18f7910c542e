// The pager on its own, over a data controller given a shown table: where each paging word
// leads from a table's place (no table, an empty one, either end) and what a page request holds.

#include <gtest/gtest.h>

#include "bridge/RequestTable.h"
#include "screens/BaseDataController.h"
#include "screens/ScreenConstants.h"
#include "screens/TablePager.h"

namespace {

ResponseTablePtr tableOnPage(std::uint64_t current, std::uint64_t total) {
    auto shown = std::make_shared<ResponseTable>();
    shown->Name = "Tables";
    shown->CurrentPage = current;
    shown->TotalPages = total;
    return shown;
}

TEST(TablePager, EachWordLeadsToAPageThereIs) {
    struct Case {
        const char* place;
        ResponseTablePtr shown;
        std::int64_t first, previous, next, last, other;
    };
    // "Next" past the last page and "Previous" before the first stay; no table, an empty
    // answer (no pages, maybe standing on page 0) and an unknown word all ask for page 1 at least.
    const std::vector<Case> cases = {
        {"page 3 of 5", tableOnPage(3, 5), 1, 2, 4, 5, 3},
        {"page 1 of 5", tableOnPage(1, 5), 1, 1, 2, 5, 1},
        {"page 5 of 5", tableOnPage(5, 5), 1, 4, 5, 5, 5},
        {"page 1 of 1", tableOnPage(1, 1), 1, 1, 1, 1, 1},
        {"page 1 of 0", tableOnPage(1, 0), 1, 1, 1, 1, 1},
        {"page 0 of 0", tableOnPage(0, 0), 1, 1, 1, 1, 1},
        {"no table", nullptr, 1, 1, 1, 1, 1},
    };
    auto data = std::make_shared<BaseDataController>();
    TablePager pager(*data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        data->setTable(c.shown);
        EXPECT_EQ(pager.pageFor(PAGE_FIRST), c.first);
        EXPECT_EQ(pager.pageFor(PAGE_PREVIOUS), c.previous);
        EXPECT_EQ(pager.pageFor(PAGE_NEXT), c.next);
        EXPECT_EQ(pager.pageFor(PAGE_LAST), c.last);
        EXPECT_EQ(pager.pageFor("Last"), c.other) << "only the misspelt word is the last page's";
    }
    // Without a table the page picker has no item to offer.
    data->setTable(nullptr);
    EXPECT_EQ(pager.currentPage(), -1);
    EXPECT_EQ(pager.pickerItemCount(), 0);
}

TEST(TablePager, ARequestCarriesTheShownTableTheQueryAndAnIdThatStillHolds) {
    auto data = std::make_shared<BaseDataController>();
    TablePager pager(*data);

    // Nothing shown yet: the page size only, whatever page is asked for.
    Dictionary first = pager.requestFor(1, 25, false);
    EXPECT_EQ(first.keys(), (std::vector<std::string>{"PageSize"}));
    EXPECT_EQ(first.get("PageSize"), Value(25));

    data->setTable(tableOnPage(2, 4));
    auto answer = std::make_shared<MatrixResponse>();
    answer->Id = "answer-7";
    data->setResponse(answer);
    auto filter = std::make_shared<Filter>();
    filter->Column = "ENGINE";
    data->filters().push_back(filter);
    auto sort = std::make_shared<Sort>();
    sort->Column = "ROWS";
    data->sorts().push_back(sort);

    const Dictionary request = pager.requestFor(3, -1, false);
    EXPECT_EQ(request.keys(), (std::vector<std::string>{"Tables", "PageSize", "Id"}));
    ASSERT_TRUE(request.get("Tables").isArray());
    ASSERT_EQ(request.get("Tables").asArray().size(), 1u);
    auto asked = request.get("Tables").asArray()[0].asObjectOf<RequestTable>();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Name, std::optional<std::string>("Tables"));
    EXPECT_EQ(asked->Page, 3);
    EXPECT_EQ(asked->PageSize, -1);
    EXPECT_EQ(asked->Filters, std::vector<FilterPtr>{filter});
    EXPECT_EQ(asked->Sorts, std::vector<SortPtr>{sort});
    EXPECT_EQ(request.get("PageSize"), Value(-1));
    EXPECT_EQ(request.get("Id"), Value("answer-7"));

    // A refresh or a changed query asks for a fresh answer.
    EXPECT_FALSE(pager.requestFor(3, -1, true).contains("Id"));
    data->setQueryChanged(true);
    EXPECT_FALSE(pager.requestFor(3, -1, false).contains("Id"));
}

}  // namespace

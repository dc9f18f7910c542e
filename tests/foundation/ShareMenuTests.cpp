// The export menu the delegate opens for a grid: the maker's data source and controller are
// held until the next menu replaces them.

#include "foundation/ExportMenuMaker.h"
#include "tests/foundation/StoreHome.h"

// Follows the objects behind an export menu from the delegate to a counting maker and back. For
// each menu the delegate has the maker build a data source around the grid's controller, then a
// report controller around that source, and then show it. These three small classes stand outside
// the unnamed namespace because the ExportMenuMaker interface names them, and inside it they would
// be different types.
class TableDataController {};
class TableReportDataSource {
public:
    explicit TableReportDataSource(std::shared_ptr<TableDataController> dataController)
        : dataController(std::move(dataController)) {}
    std::shared_ptr<TableDataController> dataController;
};
class ReportController {
public:
    explicit ReportController(std::shared_ptr<TableReportDataSource> dataSource) : dataSource(std::move(dataSource)) {}
    // A strong reference: whoever keeps a controller also keeps its data source alive.
    std::shared_ptr<TableReportDataSource> dataSource;
    int menusShown = 0;
};

namespace {

// The count is kept on the controller, not here, so each new controller starts at zero and shows
// how often it was presented itself.
class CountingMaker : public ExportMenuMaker {
public:
    std::shared_ptr<TableReportDataSource> makeDataSource(const std::shared_ptr<TableDataController>& dataController) override {
        return std::make_shared<TableReportDataSource>(dataController);
    }
    std::shared_ptr<ReportController> makeController(const std::shared_ptr<TableDataController>&,
                                                     const std::shared_ptr<TableReportDataSource>& dataSource) override {
        return std::make_shared<ReportController>(dataSource);
    }
    void showMenu(ReportController& controller) override { ++controller.menusShown; }
};

class ShareMenuTest : public StoreHome {};

TEST_F(ShareMenuTest, EachMenuReplacesTheHeldSourceAndController) {
    auto app = delegate();
    auto grid = std::make_shared<TableDataController>();
    app->showShareMenu(grid);  // no maker registered yet: nothing happens
    EXPECT_FALSE(app->reportController());

    app->setExportMenuMaker(std::make_shared<CountingMaker>());
    app->showShareMenu(grid);
    auto first = app->reportController();
    ASSERT_TRUE(first);
    // Held weakly so that the test does not itself keep the source alive and spoil the check at
    // the end.
    std::weak_ptr<TableReportDataSource> firstSource = app->reportDataSource();
    EXPECT_EQ(first->menusShown, 1);
    EXPECT_EQ(first->dataSource, app->reportDataSource());
    EXPECT_EQ(app->reportDataSource()->dataController, grid);

    auto other = std::make_shared<TableDataController>();
    app->showShareMenu(other);
    // The first controller is still held at this point, so the new one cannot have been given its
    // address and the comparison is reliable.
    EXPECT_NE(app->reportController(), first);
    EXPECT_EQ(app->reportDataSource()->dataController, other);
    // The delegate has let go by now, but this pointer still reaches the source through the
    // controller. It has to be released before the source can expire.
    first.reset();
    EXPECT_TRUE(firstSource.expired());  // the first menu's objects are let go
}

}  // namespace

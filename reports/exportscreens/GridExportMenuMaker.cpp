#include "reports/exportscreens/GridExportMenuMaker.h"

#include "reports/exportscreens/GridExportScreen.h"
#include "reports/exportscreens/ReportController.h"
#include "reports/exportscreens/TableReportDataSource.h"
#include "screens/CollectionViewController.h"
#include "screens/ColumnsRowViewController.h"
#include "screens/TableDataController.h"

std::shared_ptr<TableReportDataSource> GridExportMenuMaker::makeDataSource(const std::shared_ptr<TableDataController>& dataController) {
    std::weak_ptr<TableDataController> weak = dataController;
    // The widths the grid was laid out with; a grid of other rows gets the same rule measured
    // for the data controller.
    auto widths = [weak]() -> Dictionary {
        auto data = weak.lock();
        if (!data) return {};
        auto host = std::dynamic_pointer_cast<CollectionViewController>(data->viewController());
        auto columns = host ? std::dynamic_pointer_cast<ColumnsRowViewController>(host->rowViewContoller()) : nullptr;
        if (columns && columns->columnWidth()) return *columns->columnWidth();
        return ColumnsRowViewController::getColumnWidths(*data);
    };
    return std::make_shared<TableReportDataSource>(dataController, std::move(widths));
}

std::shared_ptr<ReportController> GridExportMenuMaker::makeController(const std::shared_ptr<TableDataController>& dataController,
                                                                      const std::shared_ptr<TableReportDataSource>& dataSource) {
    auto grid = dataController ? std::dynamic_pointer_cast<BaseViewController>(dataController->viewController()) : nullptr;
    auto screen = std::make_shared<GridExportScreen>(grid);
    return std::make_shared<ReportController>(std::move(screen), dataSource);
}

void GridExportMenuMaker::showMenu(ReportController& controller) { controller.showMenu(); }

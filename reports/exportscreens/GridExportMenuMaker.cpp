#include "reports/exportscreens/GridExportMenuMaker.h"

#include "reports/exportscreens/GridExportScreen.h"
#include "reports/exportscreens/ReportController.h"
#include "reports/exportscreens/TableReportDataSource.h"
#include "screens/ColumnsRowViewController.h"
#include "screens/DataControllerHost.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/TableDataController.h"

std::shared_ptr<TableReportDataSource> GridExportMenuMaker::makeDataSource(const std::shared_ptr<TableDataController>& dataController) {
    std::weak_ptr<TableDataController> weak = dataController;
    // The widths the grid was laid out with; a grid of other rows gets the same rule measured
    // for the data controller.
    auto widths = [weak]() -> Dictionary {
        auto data = weak.lock();
        if (!data) return {};
        auto grid = data->mainGridViewController();
        if (std::optional<Dictionary> laidOut = grid ? grid->laidOutColumnWidths() : std::nullopt) return *laidOut;
        return ColumnsRowViewController::getColumnWidths(*data);
    };
    return std::make_shared<TableReportDataSource>(dataController, std::move(widths));
}

std::shared_ptr<ReportController> GridExportMenuMaker::makeController(const std::shared_ptr<TableDataController>& dataController,
                                                                      const std::shared_ptr<TableReportDataSource>& dataSource) {
    std::shared_ptr<DataControllerHost> grid = dataController ? dataController->host() : nullptr;
    // Only a screen that hosts its data controller is exported over.
    auto screen = std::make_shared<GridExportScreen>(grid ? dataController->viewController() : nullptr, grid);
    return std::make_shared<ReportController>(std::move(screen), dataSource);
}

void GridExportMenuMaker::showMenu(ReportController& controller) { controller.showMenu(); }

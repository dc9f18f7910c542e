#pragma once

// What the application delegate uses to open the export menu of a grid: a report over the
// data controller's rows, sized like the grid's columns, and an export controller over the
// grid screen. app/ registers one at start-up.

#include <memory>

#include "foundation/ExportMenuMaker.h"

class GridExportMenuMaker final : public ExportMenuMaker {
public:
    std::shared_ptr<TableReportDataSource> makeDataSource(const std::shared_ptr<TableDataController>& dataController) override;
    std::shared_ptr<ReportController> makeController(const std::shared_ptr<TableDataController>& dataController,
                                                     const std::shared_ptr<TableReportDataSource>& dataSource) override;
    void showMenu(ReportController& controller) override;
};

#pragma once

// The reports subsystem's export menu, as the application delegate opens it for a grid
// (StelvaneAppDelegate::showShareMenu). The reports subsystem registers its maker at start-up;
// the delegate holds what the maker made until the next menu replaces it, so both outlive the
// menu while the user chooses. The subsystem's own types are only named here.

#include <memory>

class TableDataController;
class TableReportDataSource;
class ReportController;

class ExportMenuMaker {
public:
    virtual ~ExportMenuMaker() = default;
    // A report data source over the data controller's grid.
    virtual std::shared_ptr<TableReportDataSource> makeDataSource(const std::shared_ptr<TableDataController>& dataController) = 0;
    // An export controller over the data controller's grid screen (its mainGridViewController),
    // taking the report from the data source.
    virtual std::shared_ptr<ReportController> makeController(const std::shared_ptr<TableDataController>& dataController,
                                                             const std::shared_ptr<TableReportDataSource>& dataSource) = 0;
    // Shows the controller's menu over its grid.
    virtual void showMenu(ReportController& controller) = 0;
};

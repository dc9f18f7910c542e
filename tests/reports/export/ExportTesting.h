#pragma once

// Shared by the export tests: a grid as the share button finds it (a data controller holding
// a bridge answer, under a titled screen), a grid screen that records what the export
// controller asks of it, and the independent readers of the documents.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ResponseTable.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UINavigationController.h"
#include "reports/exportscreens/ExportGridScreen.h"
#include "reports/exportscreens/TableReportDataSource.h"
#include "screens/BaseDataController.h"

struct GridColumn {
    std::string name;
    std::string header;
    std::uint64_t order = 0;
};

// Cells by column position; Nil leaves the cell out.
using GridRows = std::vector<std::vector<Value>>;

// A response table: the columns, and rows whose cells name their column's Order.
ResponseTablePtr makeTable(const std::vector<GridColumn>& columns, const GridRows& rows);

class ExportGrid {
public:
    ExportGrid(const std::vector<GridColumn>& columns, const GridRows& rows, std::string title = "Orders",
               Dictionary widths = {});

    // "Name" and "Size" (Order 1 and 2), 115 and 15.5 points wide (100 and 0.5 laid out).
    static std::unique_ptr<ExportGrid> orders(const GridRows& rows);

    ExportGrid(const ExportGrid&) = delete;
    ExportGrid& operator=(const ExportGrid&) = delete;

    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<BaseDataController> dataController = std::make_shared<BaseDataController>();
    std::shared_ptr<TableReportDataSource> source;
    Dictionary widths;
};

// The grid screen, recording. A local save is written to its path and then announced with the
// saved-file alert, or its error shown, as the grid does; a cloud save is kept for the test to
// finish. The busy indicator is a counter.
class RecordingGridScreen final : public ExportGridScreen {
public:
    struct Browse {
        bool cloud = false;
        std::string defaultFileName, type, title;
        std::function<void(const FileInfoPtr&)> completed;
    };
    struct Save {
        std::string name;
        Bytes data;
        bool iCloud = false;
        std::weak_ptr<UIAlertViewDelegate> delegate;
        std::function<void()> completionHandler;
        int hudsWhenSaved = 0;
    };

    explicit RecordingGridScreen(std::shared_ptr<UIViewController> screen) : screen_(std::move(screen)) {}

    UIViewControllerPtr exportViewController() override { return screen_; }
    void showExportMenu(const ExportMenu& menu, std::function<void(std::size_t)> chosen) override;
    void dismissPopup() override { ++popupsDismissed; }
    void showFileBrowser(bool cloud, const std::string& defaultFileName, const std::string& type, const std::string& title,
                         std::function<void(const FileInfoPtr&)> completed) override;
    void saveFile(const std::string& name, const Bytes& data, bool iCloud, std::weak_ptr<UIAlertViewDelegate> delegate,
                  std::function<void()> completionHandler) override;
    std::function<void()> showHud() override;

    // The user picks a file in the last dialog: a local path or a cloud name.
    void choose(const std::string& name, const std::string& fullName);

    std::vector<std::string> menuRows;
    std::function<void(std::size_t)> menuChoice;
    int popupsDismissed = 0;
    std::vector<Browse> browses;
    std::vector<Save> saves;
    int hudsShown = 0;
    int huds = 0;  // showing now

private:
    std::shared_ptr<UIViewController> screen_;
};

std::string text(const Bytes& bytes);
std::string fileText(const std::string& path);
// Entries of the home's temporary folder.
std::vector<std::string> temporaryEntries();

// What Python's csv module reads from the text, as rows of strings.
Value pythonReadsCSV(const std::string& csv);
// tests/reports/xls/read_xls.py (xlrd, olefile) on the bytes; its JSON.
Value readXls(const Bytes& xls);
// The first sheet of the bytes as LibreOffice converts it to CSV, line by line.
std::vector<std::string> libreOfficeLines(const Bytes& xls);

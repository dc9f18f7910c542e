/*
 * Builds the grids that the export tests feed to the exporters, stands in for the grid screen, and
 * reads finished documents back through outside programs. ExportGrid joins a table, a data
 * controller and a screen into one data source. RecordingGridScreen stores each request together
 * with its callback, which a test calls later as the user's choice would. The readers write the
 * bytes to a temporary folder, run Python or LibreOffice on that file and return what it printed.
 */
#include "tests/reports/export/ExportTesting.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "reports/exportscreens/ExportMenu.h"
#include "tests/support/IndependentReader.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

// Cells are matched to columns by position but stored under the column's Order, so in the grid
// from orders the cell at position 0 goes in under 1. Cells beyond the last column are dropped.
ResponseTablePtr makeTable(const std::vector<GridColumn>& columns, const GridRows& rows) {
    auto table = std::make_shared<ResponseTable>();
    for (const GridColumn& spec : columns) {
        auto column = std::make_shared<ResponseColumn>();
        column->Name = spec.name;
        column->Header = spec.header;
        column->Order = spec.order;
        column->Hide = "N";
        table->Columns.push_back(column);
    }
    std::uint64_t order = 0;
    for (const auto& cells : rows) {
        auto row = std::make_shared<ResponseRow>();
        row->Order = order++;
        for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
            if (!cells[i].isNil()) row->Columns.push_back(ResponseRowColumn{columns[i].order, cells[i]});
        table->Rows.push_back(row);
    }
    return table;
}

ExportGrid::ExportGrid(const std::vector<GridColumn>& columns, const GridRows& rows, std::string title, Dictionary widths)
    : widths(std::move(widths)) {
    screen->setTitle(std::move(title));
    dataController->setTable(makeTable(columns, rows));
    dataController->setViewController(screen);
    // Reads the member, since the parameter of the same name has been moved from. The widths are
    // looked up on each call, so a later change to them is seen. The captured this ties the source
    // to the grid, which must outlive its use and cannot be copied.
    source = std::make_shared<TableReportDataSource>(dataController, [this] { return this->widths; });
}

std::unique_ptr<ExportGrid> ExportGrid::orders(const GridRows& rows) {
    return std::make_unique<ExportGrid>(std::vector<GridColumn>{{"Name", "Name", 1}, {"Size", "Size", 2}}, rows, "Orders",
                                        Dictionary{{"Name", Value(100.0)}, {"Size", Value(0.5)}});
}

// Keeps only the latest menu: the old row texts are cleared and the old callback is replaced.
void RecordingGridScreen::showExportMenu(const ExportMenu& menu, std::function<void(std::size_t)> chosen) {
    menuRows.clear();
    for (const ExportMenuRow& row : menu.rows()) menuRows.push_back(row.text);
    menuChoice = std::move(chosen);
}

void RecordingGridScreen::showFileBrowser(bool cloud, const std::string& defaultFileName, const std::string& type,
                                          const std::string& title, std::function<void(const FileInfoPtr&)> completed) {
    browses.push_back(Browse{cloud, defaultFileName, type, title, std::move(completed)});
}

void RecordingGridScreen::saveFile(const std::string& name, const Bytes& data, bool iCloud,
                                   std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) {
    // Recorded before the cloud and local paths part, with the number of busy indicators showing
    // at that moment. The completion handler is only stored; neither path below calls it.
    saves.push_back(Save{name, data, iCloud, delegate, std::move(completionHandler), huds});
    // A cloud save is the test's to finish.
    if (iCloud) return;
    NSError error;
    // A failed write shows its error and returns, so the success alert and its delegate are not
    // involved.
    if (!NSFileManager::defaultManager().writeData(name, data, true, &error)) {
        MessageHelper::ShowMessage(error.localizedDescription(), true);
        return;
    }
    auto alert = UIAlertView::initWithTitle("Information", "Successfully Saved.", delegate, "Close", {"Open"});
    alert->setTag(1000);
    alert->show();
}

// huds counts the indicators showing now and hudsShown those ever shown. The returned function
// takes one down, so it must be called once per showHud and while this screen still exists.
std::function<void()> RecordingGridScreen::showHud() {
    ++hudsShown;
    ++huds;
    return [this] { --huds; };
}

// Answers the most recent file dialog, so showFileBrowser must have been called before; back() on
// an empty vector is undefined.
void RecordingGridScreen::choose(const std::string& name, const std::string& fullName) {
    auto file = std::make_shared<FileInfo>(name, false, nullptr, fullName);
    browses.back().completed(file);
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> temporaryEntries() {
    std::vector<std::string> entries;
    std::error_code ignored;
    // With the error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(NSTemporaryDirectory(), ignored))
        entries.push_back(entry.path().filename().string());
    return entries;
}

namespace {

std::string writeScratch(const TemporaryDirectory& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder.string() + "/" + name;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

Value pythonReadsCSV(const std::string& csv) {
    TemporaryDirectory folder;
    const std::string path = writeScratch(folder, "read.csv", csv);
    // newline='' passes line ends to the csv module untouched, so a CR or CRLF inside quotes
    // survives.
    const PythonRun run = runPythonReader({"-c",
                                     "import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f: print(json.dumps(list(csv.reader(f))))",
                                     path});
    return Value::fromJSON(run.output);
}

Value readXls(const Bytes& xls) {
    TemporaryDirectory folder;
    const std::string path = writeScratch(folder, "read.xls", text(xls));
    const PythonRun run = runPythonReader({(sourceDirectory() / "tests/reports/xls/read_xls.py").string(), path});
    return run.status == 0 ? Value::fromJSON(run.output) : Value();
}

std::vector<std::string> libreOfficeLines(const Bytes& xls) {
    TemporaryDirectory folder;
    const std::string path = writeScratch(folder, "office.xls", text(xls));
    const ProgramRun run = libreOfficeConverts(path, "csv:Text - txt - csv (StarCalc):44,34,76");
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines;
    std::istringstream csv(run.output);
    // Splits at each line feed, so a quoted cell with a line break would take up two entries. The
    // final line feed adds no empty one.
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    return lines;
}

#pragma once

// What the user meets on pressing a grid's share button: the export menu, the save dialog
// where a file name is needed, the export itself off the main queue behind the grid's busy
// indicator, and the result saved (locally or to the cloud) or handed to the mail composer.
// One controller serves one opening of the menu.
//
// The road of one export: the menu's row gives the code (lastClickedButton, ExportCode); a
// save asks for a file name; then, on the main queue, the report is read whole: the CSV
// document is written from it there and then (which costs about what copying every cell into
// a snapshot would), the others read it into a snapshot (count, columns, widths, title, rows).
// XLS is made from the snapshot on the global high-priority queue; both come back to the main
// queue to be saved or mailed. The PDF is rendered page by page on the main queue. The grid
// may load other rows meanwhile: the document is the grid as it was when the user chose.
//
// A document that could not be made is never saved or mailed: its error is shown instead,
// and the busy indicator goes away whatever happened. A grid too large for a spreadsheet is
// refused before the save dialog opens.
//
// Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileInfo.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIAlertView.h"
#include "reports/export/ExportCode.h"
#include "reports/exportprotocol/ReportProtocol.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/export/XlsExport.h"
#include "reports/exportscreens/ExportGridScreen.h"
#include "reports/pdf/PdfReportGeneratorDelegate.h"

class PdfExport;
class PdfReportGenerator;

class ReportController final : public UIAlertViewDelegate,
                               public PdfReportGeneratorDelegate,
                               public std::enable_shared_from_this<ReportController> {
public:
    // The recipient the mail composer opens with, for the user to replace.
    static constexpr const char* mailRecipient = "recipient@example.com";

    // `parent` is the grid screen as the export sees it: an adapter that holds the screen
    // itself without owning it, kept here.
    ReportController(std::shared_ptr<ExportGridScreen> parent, ReportProtocolPtr datasource);
    ~ReportController() override;

    // ----- The menu -----

    void showMenu();
    // The menu's choice: closes the menu's popup on a tablet, then starts the export of the
    // row's code.
    void menuRowChosen(std::size_t row);

    // ----- One export -----

    // Starts the export of lastClickedButton: the saves open the save dialog (local or cloud)
    // offering the title with the document's extension; the mails go straight on; any other
    // code does nothing.
    void shareHandler();
    // The save dialog's answer.
    void fileBrowseCompleted(const FileInfoPtr& file);
    // Takes the snapshot and runs the export of lastClickedButton with the chosen file (none
    // for a mail).
    void shareButtonHandler(const FileInfoPtr& file);

    // The busy indicator of the screen on top of the grid's navigation stack; each show is
    // matched by at most one hide.
    void showHud();
    void hideHud();

    // ----- Answers -----

    // "Open" (index 1) of the saved-file alert previews the file saved last, from the cloud
    // when the alert's tag says so (1001).
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // The saved-file alert coming up: the spreadsheet was written, and the cells it altered
    // are told after it.
    void willPresentAlertView(UIAlertView& alertView) override;
    // The finished PDF: saved or mailed as the code says.
    void reportsGenerator(PdfReportGenerator& generator, const Bytes& didFinishRenderingWithData) override;
    // A PDF whose rendering failed (a section that never loaded, no room for the rows): why,
    // in words; the debug log keeps the whole error.
    void reportsGenerator(PdfReportGenerator& generator, const NSError& didFailWithError) override;
    // A PDF that never started: the whole error, which a person can quote.
    void reportsGeneratorDidFailToStartWithError(PdfReportGenerator& generator, const NSError& error) override;

    // ----- State -----

    std::uint64_t lastClickedButton() const { return lastClickedButton_; }
    void setLastClickedButton(std::uint64_t code) { lastClickedButton_ = code; }
    const std::shared_ptr<ExportGridScreen>& mainGridViewController() const { return mainGridViewController_; }
    void setMainGridViewController(std::shared_ptr<ExportGridScreen> screen) { mainGridViewController_ = std::move(screen); }
    // The path (or cloud name) of the latest save.
    const std::string& lastSelectedFileName() const { return lastSelectedFileName_; }
    void setLastSelectedFileName(std::string name) { lastSelectedFileName_ = std::move(name); }
    const ReportProtocolPtr& reportDataSource() const { return reportDataSource_; }
    // The snapshot of the running (or last) spreadsheet or PDF export: its rowCount, columns,
    // columnWidths and title as read from the data source. None for a CSV export.
    const ReportSnapshotPtr& report() const { return report_; }
    // The generator the PDF exports start; the shared one unless replaced.
    void setPdfGenerator(std::shared_ptr<PdfReportGenerator> generator) { pdfGenerator_ = std::move(generator); }

private:
    // A document made on the global queue: its bytes, or the error that kept it from being
    // made, and the cells the spreadsheet does not hold as they are.
    struct Document {
        std::optional<Bytes> bytes;
        std::optional<NSError> error;
        XlsExport::AlteredCells alteredCells;
    };
    using Work = std::function<Document()>;

    // The CSV document, written now from the data source; the work hands it over.
    Work csvWork();
    // The spreadsheet, built by the work from the snapshot.
    Work xlsWork() const;
    void saveCSV(const std::string& name, bool iCloud) { save(csvWork(), name, iCloud); }
    void saveXLS(const std::string& name, bool iCloud) { save(xlsWork(), name, iCloud); }
    void mailCSV();
    void mailXLS();
    void save(Work work, const std::string& name, bool iCloud);
    void mail(Work work, ExportCode::Document document, std::string title);
    void generatePDF();
    // Shows the busy indicator, runs the work on the global high-priority queue, then `done`
    // with its document on the main queue.
    void executeBlock(Work work, std::function<void(Document)> done);

    // Saves through the grid screen; a cloud save hides the busy indicator when it is done.
    void saveFile(const std::string& name, const Bytes& data, bool iCloud);
    // Attached as the title with the document's extension, the title as the subject. Whether
    // the composer opened with it.
    bool mailDocument(const Bytes& data, ExportCode::Document document, const std::string& title);
    // What the user is told after a spreadsheet altered cells.
    static void tellAlteredCells(const XlsExport::AlteredCells& alteredCells);

    std::shared_ptr<ExportGridScreen> mainGridViewController_;
    ReportProtocolPtr reportDataSource_;
    ReportSnapshotPtr report_;
    std::uint64_t lastClickedButton_ = 0;
    std::string lastSelectedFileName_;
    // The cells the spreadsheet being saved altered, told once its saved-file alert comes up:
    // a save that fails says only why.
    XlsExport::AlteredCells alteredCellsOfSave_;
    // What hides each busy indicator this controller showed and has not hidden yet.
    std::vector<std::function<void()>> shownHuds_;
    // Kept while its PDF renders: the generator only knows it weakly.
    std::shared_ptr<PdfExport> pdfExport_;
    std::shared_ptr<PdfReportGenerator> pdfGenerator_;
};

using ReportControllerPtr = std::shared_ptr<ReportController>;

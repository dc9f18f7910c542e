/*
 * Carries an export from the chosen menu row to a saved file or a mail. The code in
 * lastClickedButton_ steers it and is read again after the save dialog and when a PDF is finished.
 * CSV and XLS become a Work that executeBlock runs on the global queue, ending in save or mail; a
 * PDF goes to the generator, which answers through the delegate methods. Each showHud adds an
 * entry to shownHuds_ and each hideHud takes one out, so the two have to be paired on every path.
 * The controller must be owned by a shared_ptr, because the callbacks are built on
 * shared_from_this and weak_from_this.
 */
#include "reports/exportscreens/ReportController.h"

#include "foundation/DeviceHelper.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/OrietnationViewController.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/RaisedError.h"
#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "reports/export/CsvExport.h"
#include "reports/export/ExportFileName.h"
#include "reports/export/XlsExport.h"
#include "reports/exportscreens/ExportMenu.h"
#include "reports/pdf/PdfExport.h"
#include "toolkit/QuorPreviewController.h"

namespace {

// The tags of the grid's saved-file alert.
constexpr std::int64_t savedLocallyAlertTag = 1000;
constexpr std::int64_t savedToCloudAlertTag = 1001;

// Why a document could not be made, in the user's words: the error's text alone.
void showFailure(const std::optional<NSError>& error) {
    if (error) MessageHelper::ShowMessage(error->localizedDescription(), true);
}

// The theme of the grid screen, else the application's.
ThemePtr themeOf(const UIViewControllerPtr& screen) {
    if (auto styled = std::dynamic_pointer_cast<OrietnationViewController>(screen))
        if (auto theme = styled->currentStyle()) return theme;
    if (auto theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) return theme;
    return Theme::getDefaultTheme();
}

}  // namespace

ReportController::ReportController(std::shared_ptr<ExportGridScreen> parent, ReportProtocolPtr datasource)
    : mainGridViewController_(std::move(parent)), reportDataSource_(std::move(datasource)) {}

ReportController::~ReportController() = default;

void ReportController::showMenu() {
    auto grid = mainGridViewController();
    if (!grid) return;
    std::weak_ptr<ReportController> weakSelf = weak_from_this();
    grid->showExportMenu(ExportMenu(), [weakSelf](std::size_t row) {
        if (auto self = weakSelf.lock()) self->menuRowChosen(row);
    });
}

void ReportController::menuRowChosen(std::size_t row) {
    // The popup is closed before the export starts, because on a tablet the save dialog sits in
    // the screen's popup too: a later dismissPopup would close the dialog.
    if (DeviceHelper::isIPAD())
        if (auto grid = mainGridViewController()) grid->dismissPopup();
    // Row 4 gives ExportCode::MailPDF; a row past the end, such as 6, gives 0.
    lastClickedButton_ = ExportMenu().codeForRow(row);
    shareHandler();
}

void ReportController::shareHandler() {
    const std::uint64_t code = lastClickedButton_;
    if (!ExportCode::isExport(code) || !reportDataSource_) return;
    const ExportCode::Document document = ExportCode::document(code);
    // A spreadsheet that cannot hold the grid is refused before the user picks a name.
    if (document == ExportCode::Document::XLS) {
        // Checked ahead of the split by destination, so a mailed spreadsheet is refused as well.
        if (auto tooLarge = XlsExport::refusal(reportDataSource_->reportRowsCount(), reportDataSource_->reportColumns().size())) {
            showFailure(tooLarge);
            return;
        }
    }
    if (ExportCode::destination(code) == ExportCode::Destination::Mail) {
        shareButtonHandler(nullptr);
        return;
    }
    auto grid = mainGridViewController();
    if (!grid) return;
    std::weak_ptr<ReportController> weakSelf = weak_from_this();
    grid->showFileBrowser(ExportCode::destination(code) == ExportCode::Destination::Cloud,
                          ExportFileName::forTitle(reportDataSource_->reportTitle(), ExportCode::extension(document)),
                          ExportCode::extension(document), ExportCode::saveTitle(document), [weakSelf](const FileInfoPtr& file) {
                              if (auto self = weakSelf.lock()) self->fileBrowseCompleted(file);
                          });
}

void ReportController::fileBrowseCompleted(const FileInfoPtr& file) { shareButtonHandler(file); }

void ReportController::shareButtonHandler(const FileInfoPtr& file) {
    const std::uint64_t code = lastClickedButton_;
    if (!ExportCode::isExport(code) || !reportDataSource_) return;
    const ExportCode::Destination destination = ExportCode::destination(code);
    // A mail comes with a null file and goes on; a save without one stops here, which lets the
    // next statement read file->fullName() for a local save without a check.
    if (destination != ExportCode::Destination::Mail && !file) return;
    const std::string name =
        destination == ExportCode::Destination::Local ? file->fullName() : file ? file->name() : std::string();
    // The generator's answer brings only the bytes, so the name of a PDF waits in this member
    // until reportsGenerator needs it.
    if (ExportCode::document(code) == ExportCode::Document::PDF) lastSelectedFileName_ = name;

    // The whole report, now, on the main queue: the grid may replace its rows while the
    // document is made. A CSV document is written from it at once (saveCSV, mailCSV).
    const bool csv = ExportCode::document(code) == ExportCode::Document::CSV;
    report_ = csv ? nullptr : ReportSnapshot::take(*reportDataSource_);
    // Otherwise the cells altered by an earlier spreadsheet could be told at this export's
    // saved-file alert.
    alteredCellsOfSave_ = {};

    switch (code) {
    case ExportCode::SaveCSV: saveCSV(name, false); break;
    case ExportCode::CloudCSV: saveCSV(name, true); break;
    case ExportCode::SaveXLS: saveXLS(name, false); break;
    case ExportCode::CloudXLS: saveXLS(name, true); break;
    case ExportCode::MailCSV: mailCSV(); break;
    case ExportCode::MailXLS: mailXLS(); break;
    default: generatePDF(); break;
    }
}

ReportController::Work ReportController::csvWork() {
    // std::function needs a copyable target, so the document sits behind a shared_ptr that copies
    // of the work share. The work moves the document out and is therefore good for one run.
    auto document = std::make_shared<Document>(Document{CsvExport::toCSVData(*reportDataSource_), std::nullopt, {}});
    return [document] { return std::move(*document); };
}

ReportController::Work ReportController::xlsWork() const {
    // Captures the snapshot pointer by value and not the controller, so the work reads no member
    // on the global queue, and a later export that replaces report_ leaves this snapshot alive.
    return [report = report_] {
        Document document;
        NSError error;
        document.bytes = XlsExport::toExcelData(*report, &error, &document.alteredCells);
        if (!document.bytes) document.error = error;
        return document;
    };
}

void ReportController::mailCSV() {
    // Read before the document: the title as the grid shows it when the user chose.
    std::string title = reportDataSource_->reportTitle();
    mail(csvWork(), ExportCode::Document::CSV, std::move(title));
}

void ReportController::mailXLS() { mail(xlsWork(), ExportCode::Document::XLS, report_->title()); }

void ReportController::executeBlock(Work work, std::function<void(Document)> done) {
    showHud();
    // `done` holds the controller: it is let go on the main queue, where the controller lives.
    DispatchQueue::global(DispatchQueue::Priority::High)
        ->async([work = std::move(work), done = std::move(done)]() mutable {
            // The lambdas are mutable so that done is really moved: in a const lambda std::move
            // would copy it, and the copy left behind could release the controller on the global
            // queue.
            Document document = work();
            DispatchQueue::main()->async([document = std::move(document), done = std::move(done)]() mutable {
                done(std::move(document));
            });
        });
}

void ReportController::save(Work work, const std::string& name, bool iCloud) {
    // Holds the controller strongly, so it lives until the document has come back even if its
    // owner lets go of it.
    executeBlock(std::move(work), [self = shared_from_this(), name, iCloud](Document document) {
        // A cloud save hides the indicator once the container has the document.
        if (!iCloud || !document.bytes) self->hideHud();
        if (!document.bytes) {
            showFailure(document.error);
            return;
        }
        // Set before the save starts, since willPresentAlertView takes the cells from here; for a
        // CSV they are the empty default.
        self->alteredCellsOfSave_ = document.alteredCells;
        self->saveFile(name, *document.bytes, iCloud);
    });
}

void ReportController::mail(Work work, ExportCode::Document kind, std::string title) {
    executeBlock(std::move(work), [self = shared_from_this(), kind, title = std::move(title)](Document document) {
        self->hideHud();
        if (!document.bytes) {
            showFailure(document.error);
            return;
        }
        // The altered cells are told only if the composer opened; without it there is no mail they
        // would concern.
        if (self->mailDocument(*document.bytes, kind, title)) tellAlteredCells(document.alteredCells);
    });
}

void ReportController::generatePDF() {
    auto grid = mainGridViewController();
    // The PDF reads the snapshot too, not the grid.
    const ReportSnapshotPtr& report = report_;
    pdfExport_ = std::make_shared<PdfExport>(report, report->columns(), report->columnWidths(), report->rowCount(), report->title());
    // Shown before the generator starts: should it answer during the call, hideHud would find no
    // entry to take, and an indicator shown afterwards would stay.
    showHud();
    const ThemePtr theme = themeOf(grid ? grid->exportViewController() : nullptr);
    pdfExport_->generatePDF(*theme, weak_from_this(), pdfGenerator_ ? pdfGenerator_ : PdfReportGenerator::sharedGenerator());
}

void ReportController::reportsGenerator(PdfReportGenerator&, const Bytes& didFinishRenderingWithData) {
    pdfExport_.reset();
    switch (lastClickedButton_) {
    case ExportCode::MailPDF:
        hideHud();
        mailDocument(didFinishRenderingWithData, ExportCode::Document::PDF, report_ ? report_->title() : std::string());
        break;
    case ExportCode::SavePDF:
        hideHud();
        saveFile(lastSelectedFileName_, didFinishRenderingWithData, false);
        break;
    // No hideHud here: the completion handler made by saveFile hides the indicator once the cloud
    // save is done.
    case ExportCode::CloudPDF: saveFile(lastSelectedFileName_, didFinishRenderingWithData, true); break;
    default: hideHud(); break;
    }
}

void ReportController::reportsGenerator(PdfReportGenerator&, const NSError& didFailWithError) {
    pdfExport_.reset();
    hideHud();
    showRaisedError(didFailWithError);
}

void ReportController::reportsGeneratorDidFailToStartWithError(PdfReportGenerator&, const NSError& error) {
    pdfExport_.reset();
    hideHud();
    MessageHelper::ShowError(error);
}

void ReportController::saveFile(const std::string& name, const Bytes& data, bool iCloud) {
    std::function<void()> completionHandler;
    if (iCloud) {
        completionHandler = [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) self->hideHud();
        };
    }
    // The alert's "Open" previews this name. For a PDF, name refers to this same member and the
    // assignment changes nothing.
    lastSelectedFileName_ = name;
    auto grid = mainGridViewController();
    if (!grid) {
        // With no grid to run it, the handler is called here, or the entry of a cloud save would
        // stay in shownHuds_.
        if (completionHandler) completionHandler();
        return;
    }
    grid->saveFile(name, data, iCloud, weak_from_this(), std::move(completionHandler));
}

bool ReportController::mailDocument(const Bytes& data, ExportCode::Document document, const std::string& title) {
    auto grid = mainGridViewController();
    return MailHelper::sendEmailToWithFile(mailRecipient, title, data, ExportCode::mimeType(document),
                                           ExportFileName::forTitle(title, ExportCode::extension(document)),
                                           grid ? grid->exportViewController() : nullptr);
}

void ReportController::tellAlteredCells(const XlsExport::AlteredCells& alteredCells) {
    if (alteredCells.any()) MessageHelper::ShowMessage(XlsExport::alteredCellsMessage(alteredCells), false);
}

void ReportController::showHud() {
    auto grid = mainGridViewController();
    // Kept even when empty, so that the matching hide takes it and no other.
    shownHuds_.push_back(grid ? grid->showHud() : nullptr);
}

void ReportController::hideHud() {
    if (shownHuds_.empty()) return;
    // Oldest first: after two shows, the first hide ends the first indicator and the second hide
    // the other. The entry is removed before it is called, and is empty if the screen had no
    // indicator.
    auto hide = std::move(shownHuds_.front());
    shownHuds_.erase(shownHuds_.begin());
    if (hide) hide();
}

void ReportController::willPresentAlertView(UIAlertView& alertView) {
    if (alertView.tag() != savedLocallyAlertTag && alertView.tag() != savedToCloudAlertTag) return;
    const XlsExport::AlteredCells altered = alteredCellsOfSave_;
    // Cleared before telling, so the cells of one save are told at most once.
    alteredCellsOfSave_ = {};
    tellAlteredCells(altered);
}

void ReportController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    if (buttonIndex != 1) return;
    auto grid = mainGridViewController();
    // Tag 1001 makes the name a cloud document's; with any other tag it is taken as a local path.
    QuorPreviewController::createPreviewController(lastSelectedFileName_, alertView.tag() == savedToCloudAlertTag,
                                                   grid ? grid->exportViewController() : nullptr);
}

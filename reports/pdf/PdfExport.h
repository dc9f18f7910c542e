#pragma once

// The PDF document of the export road: fills the report page template with the grid's header
// and row cells, builds the template's values from the theme and the grid, starts the shared
// report generator and answers its requests for values and rows. The export controller reads
// the data source (count, columns, widths, title) on the main thread, keeps this object while
// the report renders, and hears of the result as the generator's delegate: the PDF bytes, or
// the error that stopped it (an unreadable or broken template, a busy generator, a page that
// could not be laid out), always on the main thread.
//
// Header texts are written into the template escaped for the page, and so that no template
// tag can be made of them. Each row's cells reach the template as markup (ReportCellMarkup):
// escaped, their white space kept (the template's cells wrap it, and words too wide for them,
// inside their columns); every second row of the grid carries "alternate" for its shade.
// Columns wider together than the page's printable width are scaled down in proportion, with
// the type, so that no column is cut off. A grid without rows still gets one page, with its
// title and header row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Theme.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/exportprotocol/ReportProtocol.h"
#include "reports/pdf/PdfReportGenerator.h"

class PdfExport final : public PdfReportGeneratorDataSource, public std::enable_shared_from_this<PdfExport> {
public:
    static constexpr std::uint64_t kItemsPerPage = 100;
    // The page's margins (20 points each side) and what the template's cells add to each
    // column's width (padding and borders).
    static constexpr double kPageMargins = 40;
    static constexpr double kCellAllowance = 10;
    static constexpr double kFontSize = 12;
    // The row key that says a row is shaded.
    static constexpr const char* kAlternateKey = "alternate";

    // What the controller read from the data source, in that order.
    PdfExport(ReportProtocolPtr reportDataSource, Dictionary columns, std::vector<float> columnWidths, std::uint64_t rowCount,
              std::string title);

    // The resource "report.mustache" with header and row cells filled in; none, with the read
    // error, when it cannot be read.
    std::optional<std::string> htmlTemplate(NSError* error) const;
    // The given page template with "{{{Header}}}" and "{{{Content}}}" filled in.
    std::string htmlTemplate(const std::string& pageTemplate) const;

    // The template's values: "htmlColorHex", "headerColorHex", "rowalternateColorHex",
    // "tableWidth", "title", "currentDate" and "fontSize".
    const Dictionary& reportParameters() const { return reportParameters_; }
    void makeReportParameters(const Theme& theme);

    // Builds the template and values (on any thread), then starts the generator on the main
    // queue. Every outcome reaches the delegate on the main thread.
    void generatePDF(const Theme& theme, std::weak_ptr<PdfReportGeneratorDelegate> delegate,
                     std::shared_ptr<PdfReportGenerator> generator = PdfReportGenerator::sharedGenerator());

    // "items": the display texts of the rows from offset, at most itemsCount of them and none
    // past the last row; any other tag: its template value.
    Value reportsGenerator(PdfReportGenerator& generator, const std::string& dataForReport, const std::string& withTag,
                           std::uint64_t forPage, std::uint64_t offset, std::uint64_t itemsCount) override;

    // The width of the pages: 1000, or the columns' width up to 2000 when it is wider.
    double pageWidth() const { return pageWidth_; }
    // The widths the page uses: the grid's, scaled down when they do not fit.
    const std::vector<double>& pageColumnWidths() const { return pageColumnWidths_; }
    // The cells' font size: 12 points, scaled down with the columns (4 at least).
    double fontSize() const;

private:
    ReportProtocolPtr reportDataSource_;
    Dictionary columns_;
    std::vector<float> columnWidths_;
    std::uint64_t rowCount_;
    std::string title_;
    double pageWidth_ = 1000;
    double scale_ = 1;
    std::vector<double> pageColumnWidths_;
    std::vector<std::string> keys_;
    Dictionary reportParameters_;
};

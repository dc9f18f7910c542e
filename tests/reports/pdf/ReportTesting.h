#pragma once

// Shared by the report tests: a grid as a report data source, a delegate that keeps what the
// generator finished with, a fresh home, and the independent PDF readers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "reports/exportprotocol/ReportProtocol.h"
#include "reports/pdf/PdfReportGeneratorDelegate.h"
#include "tests/support/TemporaryDirectory.h"

// Columns Column1... with the given headers and widths; rows of display texts.
class GridReport final : public ReportProtocol {
public:
    GridReport(std::vector<std::string> headers, std::vector<float> widths, std::vector<std::vector<std::string>> rows,
               std::string title = "Orders");
    // `count` rows of `columns` cells "r<row>c<column>", headers "Header <n>", each 80 wide.
    static std::shared_ptr<GridReport> numbered(int count, int columns);

    std::uint64_t reportRowsCount() override { return rows_.size(); }
    Dictionary reportColumns() override;
    std::vector<float> reportColumnWidths() override { return widths_; }
    Dictionary reportRow(std::uint64_t index) override { return reportRowFormatted(index); }
    Dictionary reportRowFormatted(std::uint64_t index) override;
    std::string reportTitle() override { return title_; }

    std::vector<std::string> headers_;
    std::vector<float> widths_;
    std::vector<std::vector<std::string>> rows_;
    std::string title_;
};

class FinishedReport final : public PdfReportGeneratorDelegate {
public:
    void reportsGenerator(PdfReportGenerator&, const Bytes& data) override { pdf = data; }
    void reportsGenerator(PdfReportGenerator&, const NSError& error) override { this->error = error; }
    bool done() const { return pdf.has_value() || error.has_value(); }
    std::optional<Bytes> pdf;
    std::optional<NSError> error;
};

// A fresh home (its Documents folder made) for the length of a test.
class FreshReportHome {
public:
    FreshReportHome();
    ~FreshReportHome();
    std::string documents() const;
    const TemporaryDirectory& directory() const { return directory_; }

private:
    TemporaryDirectory directory_;
};

// The PDF written to a file of the folder; answers the path.
std::string writePDF(const Bytes& pdf, const TemporaryDirectory& folder, const std::string& name = "report.pdf");
// pdftotext's text of the file (with -layout), page by page.
std::vector<std::string> pdfPages(const std::string& path);
// Occurrences of the text in another.
int occurrences(const std::string& text, const std::string& part);

// A word as pdftotext -bbox places it on its page (from 1), in points from the page's top left.
struct PageWord {
    int page;
    double left, top, right, bottom;
    std::string text;
};
std::vector<PageWord> pageWords(const std::string& path);

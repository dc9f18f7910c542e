// Grid headers and cells from outside (the bridge) written into the report's page template:
// whatever they hold, the filled template compiles, and every header and cell reaches the
// rendered page as text (escaped), never as markup or as a template tag.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reports/export/ReportProtocol.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/pdf/PdfExport.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class FuzzGrid final : public ReportProtocol {
public:
    std::vector<std::string> headers, cells;
    std::uint64_t reportRowsCount() override { return 1; }
    Dictionary reportColumns() override {
        Dictionary columns;
        for (std::size_t i = 0; i < headers.size(); ++i) columns.set("Column" + std::to_string(i + 1), Value(headers[i]));
        return columns;
    }
    std::vector<float> reportColumnWidths() override { return std::vector<float>(headers.size(), 100); }
    Dictionary reportRow(std::uint64_t) override { return reportRowFormatted(0); }
    Dictionary reportRowFormatted(std::uint64_t) override {
        Dictionary row;
        for (std::size_t i = 0; i < cells.size(); ++i) row.set("Column" + std::to_string(i + 1), Value(cells[i]));
        return row;
    }
    std::string reportTitle() override { return "Fuzz"; }
};

std::string asPageText(const std::string& text) {
    std::string out;
    for (char c : Mustache::escapeHTML(text)) {
        if (c == '{') out += "&#123;";
        else if (c == '}') out += "&#125;";
        else out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Texts are separated by NUL; the first half are headers, the rest cells.
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) texts.emplace_back();
        else texts.back() += char(bytes[i]);
    }
    if (texts.size() > 64) texts.resize(64);
    auto grid = std::make_shared<FuzzGrid>();
    const std::size_t columns = (texts.size() + 1) / 2;
    grid->headers.assign(texts.begin(), texts.begin() + columns);
    grid->cells.assign(texts.begin() + columns, texts.end());
    grid->cells.resize(columns);

    PdfExport pdf(grid, grid->reportColumns(), grid->reportColumnWidths(), 1, "Fuzz");
    const std::string page = pdf.htmlTemplate("<table><tr>{{{Header}}}</tr>{{#items}}<tr>{{{Content}}}</tr>{{/items}}</table>");
    NSError error;
    auto compiled = MustacheTemplate::templateFromString(page, &error);
    if (!compiled) std::abort();
    const auto rendered = compiled->renderObject(Value::dictionary({{"items", Value::array({Value(grid->reportRowFormatted(0))})}}), &error);
    if (!rendered) std::abort();
    for (const std::string& header : grid->headers)
        if (rendered->find(asPageText(header) + " \r\n</th>") == std::string::npos) std::abort();
    for (const std::string& cell : grid->cells)
        if (rendered->find(Mustache::escapeHTML(cell) + "\r\n</td>") == std::string::npos) std::abort();
    return 0;
}
